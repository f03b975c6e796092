#pragma once
// Opening files as every program here does: in binary (Windows would otherwise turn CR LF into LF in
// a module and LF into CR LF in a WAV), by the path's own characters (wide ones on Windows), and never
// inherited by a program this one starts.
#include <sys/types.h>

#include <cstdio>
#include <filesystem>

namespace virdanix::platform {

// For reading, without waiting where the name has become a FIFO with no writer. -1 and errno when not.
int OpenToRead(const std::filesystem::path& path);

// For writing from the start, created when missing (0644). -1 and errno when not.
int OpenToWrite(const std::filesystem::path& path);

// A stdio stream; `mode` as fopen's, "b" included. Null and errno when not.
std::FILE* OpenStream(const std::filesystem::path& path, const char* mode);

// A file for reading and writing that has no name and goes when closed. -1 and errno when not.
int OpenNamelessFile();

// The device that takes any write and keeps nothing, for writing. -1 and errno when not.
int OpenNullDevice();

// read(2) and write(2), whose count is an unsigned int on Windows: a larger count moves less at once.
ssize_t ReadSome(int descriptor, void* bytes, size_t count);
ssize_t WriteSome(int descriptor, const void* bytes, size_t count);

// A copy of standard output's descriptor for the program's own use. -1 and errno when not.
int DuplicateStdout();

// A new folder only this user can enter (0700; on Windows inside the user's own temporary folder),
// named from `prefix`. Throws std::system_error when it cannot be made.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

}  // namespace virdanix::platform
