#include "machine/Dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <system_error>

#include "machine/Bios.h"
#include "platform/Files.h"
#include "machine/Memory.h"
#include "platform/Utf8Names.h"

namespace virdanix::machine {
namespace {

constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;
constexpr uint16_t kFirstFileHandle = 5;  // 0-4 are the standard devices

// Besides letters and digits, the characters DOS accepts in a file name.
constexpr std::string_view kNameSymbols = "!#$%&'()-@^_`{}~";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kNameSymbols.find(c) != std::string_view::npos;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                             [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<std::filesystem::path> FindDosFile(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  std::optional<std::filesystem::path> found;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    const std::string fileName = platform::Utf8Text(path.filename());
    if (!SameDosName(fileName, name) || !it->is_regular_file(error)) continue;
    if (!found || fileName < platform::Utf8Text(found->filename())) found = path;
  }
  return found;
}

Dos::Dos(Pc& pc, Bios& bios, std::filesystem::path currentDirectory)
    : pc_(pc), bios_(bios), directory_(std::move(currentDirectory)) {}

Dos::~Dos() = default;

void Dos::ToConsole(uint8_t byte) {
  bios_.Teletype(byte);
  consoleLog_.push_back(byte);
}

void Dos::PrintString(std::string_view dollarTerminated) {
  // A text without its `$` ends at the end of what was passed, not somewhere beyond it.
  for (const char c : dollarTerminated.substr(0, dollarTerminated.find('$'))) {
    ToConsole(static_cast<uint8_t>(c));
  }
}

DosResult Dos::Write(uint16_t handle, std::span<const uint8_t> bytes) {
  if (handle == kStdout || handle == kStderr) {
    for (const uint8_t byte : bytes) ToConsole(byte);
    if (handle == kStderr) {
      std::string line;
      for (const uint8_t byte : bytes) {
        if (byte != '\r') line.push_back(static_cast<char>(byte));
      }
      while (!line.empty() && line.back() == '\n') line.pop_back();
      std::cerr << line << '\n' << std::flush;
    }
    return {false, static_cast<uint16_t>(std::min<size_t>(bytes.size(), 0xFFFF))};
  }
  if (Find(handle) != nullptr) return {true, kAccessDenied};  // every file is open for reading only
  return {true, kInvalidHandle};
}

bool Dos::IsPlainFileName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsNameChar) &&
         std::all_of(extension.begin(), extension.end(), IsNameChar);
}

DosResult Dos::Open(std::string_view name, uint8_t accessMode) {
  name = name.substr(0, name.find('\0'));
  if ((accessMode & 0x07) > 2) return {true, kInvalidAccess};
  if ((accessMode & 0x07) != 0) return {true, kAccessDenied};
  if (!IsPlainFileName(name)) return {true, kFileNotFound};
  const std::optional<std::filesystem::path> path = FindDosFile(directory_, name);
  if (!path) return {true, kFileNotFound};
  if (files_.size() >= kMaxOpenFiles) return {true, kTooManyOpenFiles};
  // The name was a regular file when it was looked up; what is opened is checked again, without
  // waiting, in case it has since become a FIFO or a device.
  const int fd = platform::OpenToRead(*path);
  if (fd < 0) return {true, kAccessDenied};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return {true, kAccessDenied};
  }
  OpenFile file{{::fdopen(fd, "rb"), &std::fclose}, 0};
  if (!file.stream) {
    ::close(fd);
    return {true, kAccessDenied};
  }
  uint16_t handle = kFirstFileHandle;
  while (files_.contains(handle)) ++handle;
  files_.emplace(handle, std::move(file));
  return {false, handle};
}

Dos::OpenFile* Dos::Find(uint16_t handle) {
  const auto it = files_.find(handle);
  return it == files_.end() ? nullptr : &it->second;
}

DosResult Dos::Read(uint16_t handle, uint16_t count, std::span<uint8_t> destination) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return {true, kInvalidHandle};
  const size_t wanted = std::min<size_t>(count, destination.size());
  if (std::fseek(file->stream.get(), static_cast<long>(file->position), SEEK_SET) != 0) {
    return {true, kAccessDenied};
  }
  const size_t got = std::fread(destination.data(), 1, wanted, file->stream.get());
  if (got < wanted && std::ferror(file->stream.get()) != 0) {
    std::clearerr(file->stream.get());
    return {true, kAccessDenied};
  }
  file->position += static_cast<uint32_t>(got);
  return {false, static_cast<uint16_t>(got)};
}

DosResult Dos::Read(uint16_t handle, uint16_t count, SegOff destination) {
  transfer_.resize(count);
  const DosResult result = Read(handle, count, transfer_);
  if (result.carry) return result;
  const uint32_t start = Memory::Linear(destination);
  pc_.memory().Write(start, std::span(transfer_).first(result.ax));
  return result;
}

DosResult Dos::Close(uint16_t handle) {
  return files_.erase(handle) != 0 ? DosResult{false, 0} : DosResult{true, kInvalidHandle};
}

DosResult Dos::Seek(uint16_t handle, uint8_t origin, uint32_t offset) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return {true, kInvalidHandle};
  int64_t base = 0;
  if (origin == 1) {
    base = file->position;
  } else if (origin == 2) {
    std::FILE* stream = file->stream.get();
    if (std::fseek(stream, 0, SEEK_END) != 0) return {true, kAccessDenied};
    base = std::ftell(stream);
  } else if (origin != 0) {
    return {true, kInvalidFunction};
  }
  // From the start the offset is unsigned; from the current position or the end it is signed.
  const int64_t position = origin == 0 ? int64_t{offset} : base + static_cast<int32_t>(offset);
  if (position < 0 || position > std::numeric_limits<uint32_t>::max()) {
    return {true, kInvalidFunction};  // a place before the start of the file is refused, not taken
  }
  file->position = static_cast<uint32_t>(position);
  return {false, static_cast<uint16_t>(position), static_cast<uint16_t>(position >> 16)};
}

DosResult Dos::Allocate(uint16_t paragraphs) {
  // Each block has its one-paragraph header below it, as DOS's memory control blocks have.
  uint32_t header = kArenaFirst;
  for (const auto& [segment, size] : blocks_) {
    if (header + 1 + paragraphs <= uint32_t{segment} - 1) break;
    header = uint32_t{segment} + size;
  }
  if (header + 1 + paragraphs > kArenaEnd) return {true, kNotEnoughMemory};
  const uint16_t segment = static_cast<uint16_t>(header + 1);
  blocks_.emplace(segment, paragraphs);
  return {false, segment};
}

DosResult Dos::Free(uint16_t segment) {
  return blocks_.erase(segment) != 0 ? DosResult{false, 0} : DosResult{true, kInvalidBlock};
}

}  // namespace virdanix::machine
