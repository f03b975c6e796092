#pragma once
// The DOS services the program calls through int 21h: console output, files of one host folder (the
// DOS current directory, read-only), the conventional-memory arena, and the console log a host
// shows or prints.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Pc.h"

namespace virdanix::machine {

// DOS matches file names ignoring case (A-Z only, as DOS folds them).
bool SameDosName(std::string_view a, std::string_view b);

// The regular file of `folder` that DOS opens for `name`. Of names that differ only in case the
// smallest is taken, so that every run takes the same one; a host that looks at the file before the
// run asks here, so that it looks at the one the program will read.
std::optional<std::filesystem::path> FindDosFile(const std::filesystem::path& folder, std::string_view name);

class Bios;

class Dos {
 public:
  // DOS error codes in AX when the carry is set.
  static constexpr uint16_t kInvalidFunction = 1;
  static constexpr uint16_t kFileNotFound = 2;
  static constexpr uint16_t kTooManyOpenFiles = 4;
  static constexpr uint16_t kAccessDenied = 5;
  static constexpr uint16_t kInvalidHandle = 6;
  static constexpr uint16_t kNotEnoughMemory = 8;
  static constexpr uint16_t kInvalidBlock = 9;
  static constexpr uint16_t kInvalidAccess = 12;

  // Free conventional memory: paragraphs from 1800h up to the video memory at A000h (544 KiB).
  static constexpr uint16_t kArenaFirst = 0x1800;
  static constexpr uint16_t kArenaEnd = 0xA000;
  static constexpr size_t kMaxOpenFiles = 15;  // 20 handles less the five DOS opens for a program

  Dos(Pc& pc, Bios& bios, std::filesystem::path currentDirectory);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  void PrintString(std::string_view dollarTerminated);
  DosResult Write(uint16_t handle, std::span<const uint8_t> bytes);
  DosResult Open(std::string_view name, uint8_t accessMode);
  DosResult Read(uint16_t handle, uint16_t count, std::span<uint8_t> destination);
  DosResult Read(uint16_t handle, uint16_t count, SegOff destination);
  DosResult Close(uint16_t handle);
  DosResult Seek(uint16_t handle, uint8_t origin, uint32_t offset);
  DosResult Allocate(uint16_t paragraphs);
  DosResult Free(uint16_t segment);

  // Every byte written to the console, in order.
  const std::vector<uint8_t>& ConsoleLog() const { return consoleLog_; }

  // True for a name DOS would take as a file of the current directory: one 8.3 name, no drive, no
  // path, no wildcard. Exposed for the tests of the refusal.
  static bool IsPlainFileName(std::string_view name);

 private:
  struct OpenFile {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream;
    uint32_t position = 0;
  };

  void ToConsole(uint8_t byte);
  OpenFile* Find(uint16_t handle);

  Pc& pc_;
  Bios& bios_;
  std::filesystem::path directory_;
  std::map<uint16_t, OpenFile> files_;
  std::map<uint16_t, uint16_t> blocks_;  // segment -> paragraphs, each with its arena header below
  std::vector<uint8_t> consoleLog_;
  std::vector<uint8_t> transfer_;  // a read's bytes on their way into emulated memory, kept for the next
};

}  // namespace virdanix::machine
