#pragma once
// Opening files as every program here does: in binary (Windows would otherwise turn CR LF into LF in
// a module and LF into CR LF in a WAV), by the path's own characters (wide ones on Windows), and never
// inherited by a program this one starts.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace virdanix::platform {

// For reading, without waiting where the name has become a FIFO with no writer, and never becoming
// the controlling terminal. -1 and errno when not.
int OpenToRead(const std::filesystem::path& path);

// A new file for reading and writing (0666 less the umask), made only where the name is free: never
// through a symbolic link, never an existing file. -1 and errno (EEXIST, ELOOP) when not.
int CreateNewFile(const std::filesystem::path& path);

// Something that is not a regular file (a device, a FIFO), for writing, blocking as usual once open.
// A FIFO that no program reads fails at once with ENXIO instead of waiting. -1 and errno when not.
int OpenDeviceToWrite(const std::filesystem::path& path);

// A file for reading and writing that has no name and goes when closed. -1 and errno when not.
int OpenNamelessFile();

// The device that takes any write and keeps nothing, for writing. -1 and errno when not.
int OpenNullDevice();

// read(2) and write(2), whose count is an unsigned int on Windows: a larger count moves less at once.
ssize_t ReadSome(int descriptor, void* bytes, size_t count);
ssize_t WriteSome(int descriptor, const void* bytes, size_t count);

// lseek(2) with a 64-bit position on Windows too (its lseek has a 32-bit one). -1 and errno when not.
int64_t Seek(int descriptor, int64_t offset, int whence);

// Waits at most `milliseconds` for bytes (or the end) to read: above 0 when there are, 0 when the
// time ran out, below 0 and errno on an error. Windows has no FIFO to wait for: always ready there.
int WaitToRead(int descriptor, int milliseconds);

// A copy of an open descriptor for the program's own use. -1 and errno when not.
int Duplicate(int descriptor);

// Whether every write to the descriptor lands at the end of the file (`>>`), wherever it points.
bool OpenedForAppending(int descriptor);

// A new folder only this user can enter (0700; on Windows inside the user's own temporary folder),
// named from `prefix`. Throws std::system_error when it cannot be made.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

}  // namespace virdanix::platform
