// What the player refuses before the machine loads a file, and what it reads from the header.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "player/ModuleFile.h"

namespace virdanix::play {
namespace {

constexpr size_t kPattern4 = 64 * 4 * 4;

std::vector<uint8_t> LongHeader(const char* signature, uint8_t songLength, uint8_t firstPattern) {
  std::vector<uint8_t> bytes(1084, 0);
  std::memcpy(bytes.data(), "a title", 7);
  bytes[20 + 22 + 1] = 10;  // instrument 1: 20 bytes of data
  bytes[950] = songLength;
  bytes[952] = firstPattern;
  std::memcpy(bytes.data() + 1080, signature, 4);
  return bytes;
}

std::vector<uint8_t> ShortHeader(uint8_t volume) {
  std::vector<uint8_t> bytes(600, 0);
  bytes[20 + 25] = volume;
  bytes[470] = 1;
  return bytes;
}

struct CheckCase {
  const char* name;
  std::vector<uint8_t> head;
  uint64_t fileSize;
  const char* why;  // empty: playable
};

TEST(ModuleFile, WhatIsPlayable) {
  const CheckCase cases[] = {
      {"four channels with one pattern", LongHeader("M.K.", 1, 0), 1084 + kPattern4, ""},
      {"eight channels need longer patterns", LongHeader("8CHN", 1, 0), 1084 + kPattern4, "no order position"},
      {"a song of no positions", LongHeader("M.K.", 0, 0), 1084 + kPattern4, "no order positions"},
      {"orders only beyond the file", LongHeader("M.K.", 1, 3), 1084 + 2 * kPattern4, "no order position"},
      {"a 15-instrument file", ShortHeader(64), 600 + kPattern4, ""},
      {"a volume no module has", ShortHeader(65), 600 + kPattern4, "not a module"},
      {"text", std::vector<uint8_t>(700, 'x'), 700, "not a module"},
      {"shorter than any header", std::vector<uint8_t>(100, 0), 100, "too short"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleHeader header;
    const std::string why = WhyNotPlayable(c.head.data(), c.head.size(), c.fileSize, header);
    if (*c.why == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(ModuleFile, HeaderFacts) {
  const std::vector<uint8_t> head = LongHeader("6CHN", 5, 0);
  ModuleHeader header;
  ASSERT_EQ(WhyNotPlayable(head.data(), head.size(), 1084 + 64 * 4 * 6, header), "");
  EXPECT_EQ(header.title, "a title");
  EXPECT_EQ(header.format, "6CHN");
  EXPECT_EQ(header.channels, 6u);
  EXPECT_EQ(header.instrumentsWithData, 1u);
  EXPECT_EQ(header.songLength, 5u);
}

// A FIFO with no writer must not hold the player in open(); a folder is no module either.
TEST(ModuleFile, OnlyRegularFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("virdanix-module-file-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "fifo.mod").c_str(), 0600), 0);
  for (const char* name : {"fifo.mod", "."}) {
    try {
      CheckModuleFile(folder / name);
      ADD_FAILURE() << name << " was taken";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("cannot play"), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace virdanix::play
