// What the player refuses before the machine loads a file, and what it reads from the header.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "player/ModuleFile.h"
#include "tests/common/ModuleBuilder.h"

namespace virdanix::player {
namespace {

constexpr size_t kPattern4 = 64 * 4 * 4;

// The header of a 31-instrument module whose first instrument has 20 bytes of data.
std::vector<uint8_t> LongHeader(const char* signature, uint8_t songLength, uint8_t firstPattern) {
  tests::ModuleBuilder module;
  module.title = "a title";
  module.signature = signature;
  module.songLength = songLength;
  module.orders = {firstPattern};
  module.samples = {tests::ModuleBuilder::Sample{}};
  module.samples[0].words = 10;
  module.samples[0].volume = 0;
  std::vector<uint8_t> bytes = module.Bytes();
  bytes.resize(1084);
  return bytes;
}

// The start of a 15-instrument module whose first instrument has the volume.
std::vector<uint8_t> ShortHeader(uint8_t volume) {
  tests::ModuleBuilder module;
  module.signature = "";
  module.samples = {tests::ModuleBuilder::Sample{}};
  module.samples[0].volume = volume;
  std::vector<uint8_t> bytes = module.Bytes();
  bytes.resize(600);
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
    const std::string why = WhyNotPlayable(c.head.data(), c.head.size(), c.fileSize, header, music::ReplayRules::kTracker);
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
  ASSERT_EQ(WhyNotPlayable(head.data(), head.size(), 1084 + 64 * 4 * 6, header, music::ReplayRules::kTracker), "");
  EXPECT_EQ(header.title, "a title");
  EXPECT_EQ(header.format, "6CHN");
  EXPECT_EQ(header.channels, 6u);
  EXPECT_EQ(header.instrumentsWithData, 1u);
  EXPECT_EQ(header.songLength, 5u);
  ASSERT_EQ(header.sampleNames.size(), 31u);
  EXPECT_EQ(header.sampleNames[0], "");
}

// A file of another format: its signature at its place in an otherwise empty head of `size` bytes.
std::vector<uint8_t> Signed(size_t offset, std::string_view signature, size_t size = 1084) {
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data() + offset, signature.data(), signature.size());
  return bytes;
}

// A 669 file has only "if" or "JN" to go by, and a header that fits: 8 samples, 2 patterns, orders 0 1.
std::vector<uint8_t> Head669(const char* marker) {
  std::vector<uint8_t> bytes = Signed(0, marker, 600);
  bytes[110] = 8;
  bytes[111] = 2;
  std::fill(bytes.begin() + 113, bytes.begin() + 241, 0xFF);
  bytes[113] = 0;
  bytes[114] = 1;
  return bytes;
}

TEST(ModuleFile, OtherFormatsAreNamed) {
  struct Case {
    std::vector<uint8_t> head;
    const char* format;
  };
  std::vector<uint8_t> stm = Signed(20, "!Scream!\x1a\x02", 600);
  const Case cases[] = {
      {Signed(0, "Extended Module: ", 336), "an XM module; this player plays MOD modules"},
      {Signed(0, "IMPM", 192), "an IT module"},
      {Signed(44, "SCRM", 96), "an S3M module"},
      {Signed(0, std::string_view("MTM\x10", 4), 66), "an MTM module"},
      {Head669("if"), "a 669 module"},
      {Head669("JN"), "a 669 module"},
      {Signed(0, "MMD1"), "a MED module"},
      {Signed(0, "OKTASONG"), "an Oktalyzer module"},
      {Signed(0, "FAR\xfe"), "a FAR module"},
      {Signed(0, "MAS_UTrack_V004"), "an ULT module"},
      {stm, "an STM module"},
      {Signed(44, "PTMF"), "a PTM module"},
      {Signed(0, "DBM0"), "a DBM module"},
      {Signed(0, "AMF\x0e"), "an AMF module"},
      {Signed(0, "ASYLUM Music Format V1.0"), "an AMF module"},
      {Signed(0, std::string_view("PSM \0\0\0\0FILE", 12)), "a PSM module"},
      {Signed(0, "MT20"), "an MT2 module"},
      {Signed(0, "DMDL"), "an MDL module"},
      {Signed(60, "IM10"), "an IMF module"},
      {Signed(0, "AMShdr\x1a"), "an AMS module"},
      {Signed(0, std::string_view("RIFF\0\0\0\0DSMF", 12)), "a DSM module"},
      {Signed(0, "DIGI Booster module"), "a DIGI module"},
      {Signed(0, "\xc1\x83\x2a\x9e"), "a UMX package"},
      {Signed(0, "\x1f\x8b\x08", 40), "a gzip-compressed file"},
      {Signed(0, "PK\x03\x04", 40), "a ZIP archive"},
      {Signed(0, std::string_view("\xfd" "7zXZ\0", 6), 40), "an xz-compressed file"},
      {Signed(0, "BZh91AY&SY", 40), "a bzip2-compressed file"},
      {Signed(0, "PP20", 40), "a PowerPacker-compressed file"},
      {Signed(1080, "40CH"), "a 40-channel MOD module (40CH); this player plays MOD modules of up to 32 channels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ModuleHeader header;
    const std::string why =
        WhyNotPlayable(c.head.data(), c.head.size(), c.head.size() + 100000, header, music::ReplayRules::kTracker);
    EXPECT_EQ(why.find(c.format), 0u) << why;
    EXPECT_NE(why.find("this player plays MOD modules"), std::string::npos) << why;
  }
}

// The layouts the trackers wrote beside the intro's five: read by tracker rules, named and refused by
// the intro's.
TEST(ModuleFile, ModVariantsByRules) {
  struct Case {
    const char* signature;
    unsigned channels;
    const char* introWhy;
  };
  const Case cases[] = {
      {"12CH", 12, "a 12-channel MOD module (12CH); by the intro's rules this player plays MOD modules signed M.K."},
      {"2CHN", 2, "a 2-channel MOD module (2CHN)"},
      {"FLT8", 8, "an 8-channel MOD module (FLT8)"},
      {"CD81", 8, "an 8-channel MOD module (CD81)"},
      {"TDZ3", 3, "a 3-channel MOD module (TDZ3)"},
      {"M!K!", 4, "a MOD module of more than 64 patterns (M!K!)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    const std::vector<uint8_t> head = LongHeader(c.signature, 1, 0);
    ModuleHeader header;
    const uint64_t size = 1084 + 64 * 4 * c.channels;
    EXPECT_EQ(WhyNotPlayable(head.data(), head.size(), size, header, music::ReplayRules::kTracker), "");
    EXPECT_EQ(header.channels, c.channels);
    EXPECT_EQ(WhyNotPlayable(head.data(), head.size(), size, header, music::ReplayRules::kIntro).find(c.introWhy), 0u);
  }
}

// A 15-instrument title may begin like another format's signature; where that format's signature
// does not hold beyond the title, and the 15-instrument layout adds up to the file's size, it is a
// module. A layout that does not add up is still taken for the other format.
TEST(ModuleFile, FifteenInstrumentTitlesLikeSignatures) {
  for (const std::string_view title : {std::string_view("Extreme tune"), std::string_view("PSM song"),
                                       std::string_view("BZh of bees"), std::string_view("song\0\0\0\0DSMF", 12)}) {
    SCOPED_TRACE(title);
    std::vector<uint8_t> head = ShortHeader(64);
    std::memcpy(head.data(), title.data(), title.size());
    ModuleHeader header;
    EXPECT_EQ(WhyNotPlayable(head.data(), head.size(), 600 + kPattern4, header, music::ReplayRules::kTracker), "");
  }
  std::vector<uint8_t> head = ShortHeader(64);
  std::memcpy(head.data(), "Extreme", 7);
  ModuleHeader header;
  EXPECT_EQ(WhyNotPlayable(head.data(), head.size(), 600 + 40 * kPattern4, header, music::ReplayRules::kTracker)
                .find("an AMS module"),
            0u);
}

// What 669's two letters could be in a MOD: the title of a 15-instrument file. Its header is not a 669
// one, so it stays a module to play.
TEST(ModuleFile, ModuleTitledLike669) {
  std::vector<uint8_t> head = ShortHeader(64);
  std::memcpy(head.data(), "if only", 7);
  ModuleHeader header;
  EXPECT_EQ(WhyNotPlayable(head.data(), head.size(), 600 + kPattern4, header, music::ReplayRules::kTracker), "");
  EXPECT_EQ(header.title, "if only");
}

#ifndef _WIN32  // Windows has no FIFO in a folder, and opens no folder as a file
// A FIFO with no writer must not hold the player in open(); a folder is no module either.
TEST(ModuleFile, OnlyRegularFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("virdanix-module-file-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "fifo.mod").c_str(), 0600), 0);
  for (const char* name : {"fifo.mod", "."}) {
    try {
      CheckModuleFile(folder / name, music::ReplayRules::kTracker);
      ADD_FAILURE() << name << " was taken";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("cannot play"), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace virdanix::player
