// Loading modules: header forms, patterns, samples in card memory, and damaged files.
#include <gtest/gtest.h>

#include "MusicMachineFixture.h"

namespace virdanix::music {
namespace {

using testing::ModuleBuilder;
using testing::RegisterLog;
using Loader = testing::MusicMachine;

// Each case loads into its own Music, so one signature's result cannot carry into the next. Of
// these cases, only the first five signatures give a 31-instrument module. Lower-case "m.k.",
// "FLT8" and the empty signature all fall back to four channels, 15 instruments and volume scale
// 64, and only "6CHN" gets the scale of 48.
TEST_F(Loader, SignaturesPickTheForm) {
  struct Case {
    std::string signature;
    uint16_t channels;
    uint16_t volumeScale;
    uint8_t thirtyOne;
  };
  const Case cases[] = {{"M.K.", 4, 64, 1}, {"FLT4", 4, 64, 1}, {"6CHN", 6, 48, 1}, {"8CHN", 8, 64, 1},
                        {"OCTA", 8, 64, 1}, {"FLT8", 4, 64, 0}, {"m.k.", 4, 64, 0}, {"", 4, 64, 0}};
  for (const Case& k : cases) {
    ModuleBuilder module;
    module.signature = k.signature;
    module.channels = k.channels;
    // The case's index, taken by pointer difference, gives each case a file of its own, e.g.
    // "s2.mod" for "6CHN".
    const std::string name = "s" + std::to_string(&k - cases) + ".mod";
    WriteFile(name, module.Bytes());
    // It is built on the fixture's machine and port, so the card and the files are shared while
    // the loader state starts afresh.
    Music fresh(pc, gusBasePort);
    fresh.LoadModule(name);
    const ModuleInfo& info = fresh.State().module;
    EXPECT_EQ(fresh.LoaderStatus(), LoaderLoaded) << k.signature;
    EXPECT_EQ(info.ChannelCount, k.channels) << k.signature;
    EXPECT_EQ(info.VolumeScale, k.volumeScale) << k.signature;
    EXPECT_EQ(info.ThirtyOneInstruments, k.thirtyOne) << k.signature;
  }
}

// Sample 0 takes 10 bytes at DRAM 0 to 9 and copies its last byte to 10. Sample 1, at 2 words, is
// skipped and keeps address 0 and length 0. Sample 2 starts at 11, fills 11 to 30 and copies its
// last byte to 31, so byte 32 stays 0. The expected bytes show the builder's default sample data
// counting up from 1.
TEST_F(Loader, SamplesLieBackToBackEachWithACopyOfItsLastByte) {
  ModuleBuilder module;
  module.songLength = 1;
  module.orders = {0, 0, 0, 2};  // position 3 lies beyond the song but still counts: 3 patterns
  module.samples = {{.words = 5}, {.words = 2}, {.words = 10, .finetune = 0x1F, .volume = 70}};
  module.SetCell(2, 63, 3, {0x12, 0x34, 0x56, 0x78});
  Load(module);
  const ModuleInfo& info = music.State().module;
  ASSERT_EQ(music.LoaderStatus(), LoaderLoaded);
  EXPECT_EQ(info.SongLength, 1);
  EXPECT_EQ(info.Instruments[0].DramAddress, 0u);
  EXPECT_EQ(info.Instruments[0].SampleLength, 10);
  EXPECT_EQ(info.Instruments[1].DramAddress, 0u) << "2 words or less is no sample";
  EXPECT_EQ(info.Instruments[1].SampleLength, 0);
  EXPECT_EQ(info.Instruments[2].DramAddress, 11u);
  EXPECT_EQ(info.Instruments[2].SampleLength, 20);
  EXPECT_EQ(info.Instruments[2].Finetune, 0x1F) << "kept as the file has it";
  EXPECT_EQ(info.Instruments[2].DefaultVolume, 70);
  const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                         11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20, 0};
  std::vector<uint8_t> dram;
  for (uint32_t a = 0; a < expected.size(); ++a) dram.push_back(DramByte(a));
  EXPECT_EQ(dram, expected);
  // A four-channel pattern takes 1024 bytes, 64 rows of 16, so pattern 2, row 63, channel 3 starts
  // at 2048 + 1008 + 12 = 3068.
  const uint32_t lastCell = 2 * 1024 + 63 * 16 + 12;
  std::vector<uint8_t> cell;
  for (uint32_t b = 0; b < 4; ++b) {
    // Pattern memory is read as segment and offset: linear byte 3068 becomes segment PatternMemory
    // + 191, offset 12.
    cell.push_back(pc.Read8({static_cast<uint16_t>(*info.PatternMemory + ((lastCell + b) >> 4)),
                             static_cast<uint16_t>((lastCell + b) & 15)}));
  }
  EXPECT_EQ(cell, (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
}

// An eight-channel pattern takes 2048 bytes. The cell at pattern 31, row 63, channel 7 covers
// bytes 65532 to 65535, the cell at pattern 32, row 0, channel 0 starts at 65536, and the last
// cell ends at 81919, so these checks span the 64 KiB mark.
TEST_F(Loader, PatternDataOver64KiBIsReadWhole) {
  ModuleBuilder module;
  module.signature = "8CHN";
  module.channels = 8;
  module.orders = {39};  // 40 patterns of 8 channels: 81920 bytes
  module.SetCell(39, 63, 7, {0xAB, 0xCD, 0xEF, 0x01});
  module.SetCell(31, 63, 7, {0x10, 0x20, 0x30, 0x40});  // the bytes around 65535
  module.SetCell(32, 0, 0, {0x50, 0x60, 0x70, 0x80});
  module.samples = {{.words = 4, .data = {9, 8, 7, 6, 5, 4, 3, 2}}};
  Load(module);
  const ModuleInfo& info = music.State().module;
  // With the same segment and offset mapping, an address past 65535 moves the segment on rather
  // than the offset.
  auto byteAt = [&](uint32_t at) {
    return pc.Read8({static_cast<uint16_t>(*info.PatternMemory + (at >> 4)), static_cast<uint16_t>(at & 15)});
  };
  EXPECT_EQ(byteAt(65535), 0x40);
  EXPECT_EQ(byteAt(65536), 0x50);
  EXPECT_EQ(byteAt(81919), 0x01);
  // The sample's bytes 9 down to 2 sit at DRAM 0 to 7, which places them in the file after all
  // 81920 pattern bytes.
  EXPECT_EQ(DramByte(0), 9) << "the samples follow the patterns";
  EXPECT_EQ(DramByte(8), 2);
}

TEST_F(Loader, LoopsAreCutToTheSample) {
  struct Case {
    const char* what;
    std::string signature;
    uint16_t words;
    uint16_t loopStart;
    uint16_t loopLength;
    uint16_t start;
    uint16_t length;
  };
  // Loop values are in words and are doubled for a 31-instrument module. 125 words give 250 bytes,
  // so a loop at 50 words of length 100 would end at 300 bytes and is cut to 150. A start past the
  // end, 400 bytes here, moves to 250 with length 0. With 15 instruments the start stays at 100,
  // taken as bytes, and the length is still cut to 150. In the last case 0xFE00 plus 0x400 bytes
  // passes 16 bits, so the length becomes 0xFFFE - 0xFE00 = 0x1FE.
  const Case cases[] = {
      {"loop inside", "M.K.", 125, 10, 20, 20, 40},
      {"loop cut at the end", "M.K.", 125, 50, 100, 100, 150},
      {"loop ending at the end", "M.K.", 125, 50, 75, 100, 150},
      {"no sample: cut against 0", "M.K.", 2, 0, 1, 0, 0},
      {"15 instruments: bytes as given", "", 125, 100, 200, 100, 150},
      {"loop start beyond the end: no loop", "M.K.", 125, 200, 10, 250, 0},
      {"no sample, loop beyond it: no loop", "M.K.", 0, 50, 10, 0, 0},
      {"loop end past 16 bits", "M.K.", 0x7FFF, 0x7F00, 0x0200, 0xFE00, 0x01FE},
  };
  for (const Case& k : cases) {
    ModuleBuilder module;
    module.signature = k.signature;
    // Each case has one sample, so Instruments[0] is the one under test.
    module.samples = {{.words = k.words, .loopStart = k.loopStart, .loopLength = k.loopLength}};
    const std::string name = "l" + std::to_string(&k - cases) + ".mod";
    WriteFile(name, module.Bytes());
    Music fresh(pc, gusBasePort);
    fresh.LoadModule(name);
    const Instrument& instrument = fresh.State().module.Instruments[0];
    EXPECT_EQ(instrument.LoopStart, k.start) << k.what;
    EXPECT_EQ(instrument.LoopLength, k.length) << k.what;
  }
}

TEST_F(Loader, OversizeSamplesKeep16BitsAndTheNextSampleItsPlace) {
  ModuleBuilder module;
  // 0x9000 words are 0x12000 bytes, more than a 16-bit length holds, so only 0xFFFF bytes are
  // kept.
  std::vector<uint8_t> big(2u * 0x9000);
  // Stepping by 7 makes neighbouring bytes differ: big[0xFFFE] is 242 and big[0xFFFF] is 249. The
  // byte at DRAM 0xFFFF therefore shows whether it repeats the last kept byte or takes the next
  // file byte.
  for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<uint8_t>(k * 7);
  module.samples = {{.words = 0x9000, .data = big}, {.words = 3, .data = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}}};
  Load(module);
  const ModuleInfo& info = music.State().module;
  EXPECT_EQ(info.Instruments[0].SampleLength, 0xFFFF);
  EXPECT_EQ(DramByte(0xFFFE), big[0xFFFE]);
  EXPECT_EQ(DramByte(0xFFFF), big[0xFFFE]) << "the copy of the last kept byte";
  // The next sample starts right after 0xFFFF kept bytes and one copied byte.
  EXPECT_EQ(info.Instruments[1].DramAddress, 0x10000u);
  EXPECT_EQ(DramByte(0x10000), 0x11) << "read from its own place in the file";
  EXPECT_EQ(DramByte(0x10005), 0x66);
  // The first sample's remaining 0x2001 bytes are passed over in the file, which counts as a cut
  // sample but not as a short file.
  EXPECT_TRUE(music.Warnings().samplesCut);
  EXPECT_FALSE(music.Warnings().fileEndedEarly);
}

TEST_F(Loader, SamplesBeyondTheCardsMemoryAreLeftOut) {
  ModuleBuilder module;
  // 18 samples of 65534 bytes, each taking 65535 with its copied byte: 16 fit, the 17th fits in part,
  // the 18th and the small one after it find the card full.
  for (int i = 0; i < 18; ++i) module.samples.push_back({.words = 0x7FFF});
  module.samples.push_back({.words = 4, .data = {1, 2, 3, 4, 5, 6, 7, 8}});
  Load(module);
  const ModuleInfo& info = music.State().module;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(info.Instruments[i].SampleLength, 0xFFFE) << i;
  // Sixteen samples of 0xFFFF bytes each end at 0xFFFF0, 16 bytes below the 1 MiB of card memory.
  const uint32_t seventeenth = 16u * 0xFFFF;
  EXPECT_EQ(info.Instruments[16].DramAddress, seventeenth);
  // Of those 16 bytes, 15 hold sample data and the last holds the copied byte.
  EXPECT_EQ(info.Instruments[16].SampleLength, (1u << 20) - seventeenth - 1);
  for (int i = 17; i < 19; ++i) {
    EXPECT_EQ(info.Instruments[i].SampleLength, 0) << i;
    EXPECT_EQ(info.Instruments[i].DramAddress, 0u) << i;
  }
  for (const Instrument& instrument : info.Instruments) {
    // Every sample, plus its copied byte when it has data, must end within the 1 MiB.
    EXPECT_LE(instrument.DramAddress + instrument.SampleLength + (instrument.SampleLength ? 1u : 0u), 1u << 20);
  }
  EXPECT_TRUE(music.Warnings().samplesCut);
}

TEST_F(Loader, OrderEntry255AsksForAll256Patterns) {
  ModuleBuilder module;
  module.orders = {0, 255};
  module.samples = {{.words = 4}};
  Load(module);
  const ModuleInfo& info = music.State().module;
  ASSERT_EQ(music.LoaderStatus(), LoaderLoaded);
  ASSERT_TRUE(info.PatternMemory.has_value());
  // Order entry 255 makes 256 patterns of 1024 bytes, 262144 in all. The sample is only found
  // after them, and byte 7 holding 8 shows all 8 of its bytes arrived.
  EXPECT_EQ(info.Instruments[0].SampleLength, 8) << "the samples come after 256 patterns";
  EXPECT_EQ(DramByte(7), 8);
}

TEST_F(Loader, OpenFailureTouchesNothing) {
  RegisterLog log;
  pc.gus().SetObserver(&log);
  music.LoadModule("missing.mod");
  EXPECT_EQ(music.LoaderStatus(), LoaderOpenFailed);
  EXPECT_FALSE(music.State().module.PatternMemory.has_value());
  // When the file cannot be opened, the channel count keeps its default of 4.
  EXPECT_EQ(music.State().module.ChannelCount, 4);
  EXPECT_TRUE(log.accesses.empty()) << "no pans either";
}

TEST_F(Loader, NoPatternMemoryStillSetsThePans) {
  ModuleBuilder module;
  module.signature = "8CHN";
  module.channels = 8;
  // Order entry 200 asks for 201 eight-channel patterns, 411648 bytes.
  module.orders = {0, 200};
  WriteFile("big.mod", module.Bytes());
  // Blocks are taken until the allocator reports failure through carry, so the pattern allocation
  // has no room left.
  while (!pc.DosAllocate(0x1000).carry) {
  }
  RegisterLog log;
  pc.gus().SetObserver(&log);
  music.LoadModule("big.mod");
  EXPECT_EQ(music.LoaderStatus(), LoaderNoPatternMemory);
  EXPECT_EQ(music.State().module.ChannelCount, 8);
  EXPECT_EQ(music.State().module.OrderTable[1], 200);
  std::vector<uint16_t> pans;
  for (const auto& access : log.accesses) {
    // Each pan write is packed as the voice in the high byte and the value in the low byte, e.g.
    // 0x107 is voice 1 set to 7.
    if (access.index == 0x0C) pans.push_back(static_cast<uint16_t>(access.voice << 8 | access.value));
  }
  // The header is read and the pans are written before the allocation fails. Status reports no
  // pattern memory, yet the channel count, the order table and all eight pans are set.
  EXPECT_EQ(pans, (std::vector<uint16_t>{0x002, 0x107, 0x20D, 0x30D, 0x40D, 0x506, 0x602, 0x702}));
}

TEST_F(Loader, PansFollowTheChannelCount) {
  struct Case {
    std::string signature;
    std::vector<uint8_t> pans;
  };
  const Case cases[] = {{"M.K.", {2, 13, 13, 2}}, {"6CHN", {2, 13, 13, 13, 2, 2}}, {"OCTA", {2, 7, 13, 13, 13, 6, 2, 2}}};
  for (const Case& k : cases) {
    ModuleBuilder module;
    module.signature = k.signature;
    module.channels = static_cast<uint16_t>(k.pans.size());
    // Files are named by the signature's first character: "M.mod", "6.mod" and "O.mod".
    const std::string name = k.signature.substr(0, 1) + ".mod";
    WriteFile(name, module.Bytes());
    RegisterLog log;
    pc.gus().SetObserver(&log);
    Music fresh(pc, gusBasePort);
    fresh.LoadModule(name);
    // The observer is cleared while log is still alive, since log ends with the iteration.
    pc.gus().SetObserver(nullptr);
    // Voices start at 0xFF, so a voice never panned stands out. A later write to a voice
    // overwrites an earlier one.
    std::vector<uint8_t> pans(k.pans.size(), 0xFF);
    for (const auto& access : log.accesses) {
      if (access.index == 0x0C && access.voice < pans.size()) pans[access.voice] = static_cast<uint8_t>(access.value);
    }
    EXPECT_EQ(pans, k.pans) << k.signature;
  }
}

// Each cut copy goes to a fresh Music set up with InitSoundCard and SetSongDefaults, then runs 400
// timer ticks. Every cut, down to an empty file, must report LoaderLoaded and flag a short file
// only when bytes are missing. Each channel must also keep its volume at most 63 and its sample
// offset within the sample.
TEST_F(Loader, TruncatedFilesLoadWhatIsThereAndPlaySafely) {
  ModuleBuilder module;
  module.songLength = 2;
  module.orders = {0, 1};
  module.samples = {{.words = 40, .volume = 50, .loopStart = 4, .loopLength = 30}, {.words = 20, .volume = 30}};
  for (unsigned row = 0; row < 64; row += 4) {
    module.SetCell(row % 2, row, row % 4, {0x00, 0xD6, static_cast<uint8_t>(0x10 * (1 + row % 2) | 0x9), 0x01});
  }
  const std::vector<uint8_t> whole = module.Bytes();
  // Every cut in the header, then a spread of cuts through the patterns and the samples.
  std::vector<size_t> cuts;
  for (size_t n = 0; n <= 1084; n += 7) cuts.push_back(n);
  // If a step lands on whole.size(), that cut is the complete file, for which fileEndedEarly must
  // be false.
  for (size_t n = 1084; n <= whole.size(); n += 61) cuts.push_back(n);
  // Cutting only the last byte checks that one missing sample byte still sets fileEndedEarly.
  cuts.push_back(whole.size() - 1);
  for (const size_t n : cuts) {
    WriteFile("cut.mod", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n)));
    Music fresh(pc, gusBasePort);
    fresh.InitSoundCard();
    fresh.SetSongDefaults();
    fresh.LoadModule("cut.mod");
    EXPECT_EQ(fresh.LoaderStatus(), LoaderLoaded) << n;
    EXPECT_EQ(fresh.Warnings().fileEndedEarly, n < whole.size()) << n;
    for (unsigned k = 0; k < 400; ++k) fresh.TimerHandler();
    for (const ChannelState& c : fresh.State().channels) {
      EXPECT_LE(c.volume, 63) << n;
      EXPECT_LE(c.sampleOffset, c.sampleEnd) << n;
    }
  }
}

}  // namespace
}  // namespace virdanix::music
