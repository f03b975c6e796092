// The card's port and register interface: decoding, the data ports, read-back, DRAM, global registers.
#include <gtest/gtest.h>

#include <array>

#include "machine/GusCard.h"
#include "test_gus_ports.h"

namespace virdanix::machine {
namespace {

using testing::GusPorts;

// Each true case is a base from 210h to 260h plus either +0 to +6 (210h, 216h, 266h) or +102h to
// +107h (312h, 317h, 367h). The false cases sit just outside those offsets: +1 (211h), +101h
// (311h), +108h (318h). They also include ports past the last base (270h) or unrelated to any
// base.
TEST(GusPorts, DecodesTheCardsPortsAtEveryBase) {
  struct Case {
    uint16_t port;
    bool ours;
  };
  const std::array<Case, 16> cases = {{
      {0x210, true}, {0x216, true}, {0x260, true}, {0x266, true}, {0x312, true}, {0x317, true},
      {0x362, true}, {0x367, true}, {0x200, false}, {0x270, false}, {0x211, false}, {0x311, false},
      {0x318, false}, {0x3C4, false}, {0x040, false}, {0x302, false},
  }};
  // std::hex prints the failing port in hex in the message.
  for (const Case& c : cases) EXPECT_EQ(GusCard::Decodes(c.port), c.ours) << std::hex << c.port;
}

TEST(GusPorts, EveryBaseReachesTheSameCard) {
  GusCard card;
  // 362h is base 260h plus 102h (voice select), 363h is +103h (register index) and 365h is +105h
  // (data high byte). The read at 315h through base 210h must find the 9 written through 260h.
  card.Out8(0x362, 5);     // voice select at base 260h
  card.Out8(0x363, 0x0C);  // pan
  card.Out8(0x365, 9);
  card.Out8(0x312, 5);     // the same voice through base 210h
  card.Out8(0x313, 0x8C);
  EXPECT_EQ(card.In8(0x315), 9);
}

// At base 220h, 322h selects the voice, 323h the register, and 324h and 325h carry the low and
// high data bytes. Each register reads back at its write index with 80h set, such as 01h and 81h.
TEST(GusPorts, DataPortsComposeAndKeepTheRegisterWidths) {
  struct Case {
    const char* what;
    void (*write)(GusCard&);
    uint8_t readIndex;
    uint16_t expected;
  };
  const std::array<Case, 8> cases = {{
      {"low byte then high byte of a word register",
       [](GusCard& c) { c.Out8(0x323, 0x01); c.Out8(0x324, 0x34); c.Out8(0x325, 0x12); }, 0x81, 0x1234},
      {"a word write to an 8-bit register keeps its high byte",
       [](GusCard& c) { c.Out8(0x323, 0x07); c.Out16(0x324, 0x4E20); }, 0x87, 0x4E00},
      {"a byte to +104h leaves an 8-bit register alone",
       [](GusCard& c) { c.Out8(0x323, 0x08); c.Out8(0x325, 0xDF); c.Out8(0x324, 0x11); }, 0x88, 0xDF00},
      {"start keeps four fraction bits",
       [](GusCard& c) { c.Out8(0x323, 0x03); c.Out16(0x324, 0xFFFF); }, 0x83, 0xFFE0},
      {"position keeps all nine fraction bits",
       [](GusCard& c) { c.Out8(0x323, 0x0B); c.Out16(0x324, 0xFFFF); }, 0x8B, 0xFFFF},
      {"the high word holds 13 address bits",
       [](GusCard& c) { c.Out8(0x323, 0x04); c.Out16(0x324, 0xFFFF); }, 0x84, 0x1FFF},
      {"volume drops its low nibble",
       [](GusCard& c) { c.Out8(0x323, 0x09); c.Out16(0x324, 0x4E2F); }, 0x89, 0x4E20},
      {"a word to +102h selects voice and register",
       [](GusCard& c) { c.Out16(0x322, 0x0C03); c.Out8(0x325, 0x0F); c.Out8(0x323, 0x8C); }, 0x8C, 0x0F00},
  }};
  for (const Case& c : cases) {
    GusCard card;
    card.Out8(0x322, 3);
    c.write(card);
    // The voice is selected again so the read-back addresses voice 3 whatever the case wrote to
    // +102h.
    card.Out8(0x322, 3);
    card.Out8(0x323, c.readIndex);
    // Worked case: start written as FFFFh keeps four of its nine fraction bits, so the low five
    // clear and it reads FFE0h. Eight-bit registers read back in the high byte, as 0Fh reads
    // 0F00h.
    EXPECT_EQ(card.In16(0x324), c.expected) << c.what;
  }
}

TEST(GusPorts, VoicesKeepTheirOwnRegisters) {
  GusCard card;
  GusPorts ports(card);
  for (uint8_t voice = 0; voice < 32; ++voice) {
    ports.Voice(voice);
    // Distinct values per voice, such as 3101 for voice 31, show that no two voices share a
    // register.
    ports.Write16(0x01, static_cast<uint16_t>(voice * 100 + 1));
  }
  for (uint8_t voice = 0; voice < 32; ++voice) {
    ports.Voice(voice);
    EXPECT_EQ(ports.Read16(0x81), voice * 100 + 1);
  }
}

TEST(GusPorts, ActiveVoicesSetTheSampleLength) {
  struct Case {
    uint8_t value;
    unsigned voices;
  };
  // The count is the low five bits plus one, but never below 14. So D3h gives 13h + 1 = 20, CDh
  // gives 0Dh + 1 = 14, 00h gives 14, and 3Fh gives 32.
  const std::array<Case, 6> cases = {{{0xD3, 20}, {0x0D, 14}, {0x00, 14}, {0x1F, 32}, {0x3F, 32}, {0xCD, 14}}};
  for (const Case& c : cases) {
    GusCard card;
    GusPorts ports(card);
    ports.Write8(0x0E, c.value);
    EXPECT_EQ(card.ActiveVoices(), c.voices);
    EXPECT_EQ(card.SampleTicks(), c.voices * kPitHz);
    EXPECT_EQ(ports.Read8(0x8E), c.value);
  }
  GusCard card;
  EXPECT_EQ(card.OutputRate(), 44100.0);  // 14 voices at power-on
  GusPorts(card).Write8(0x0E, 0xD3);
  // The rate is 617400 divided by the active voices: 617400 / 14 = 44100 and 617400 / 20 = 30870.
  EXPECT_EQ(card.OutputRate(), 30870.0);
}

TEST(GusPorts, DramHoldsBytesAndWrapsAtOneMegabyte) {
  GusCard card;
  GusPorts ports(card);
  const std::array<int8_t, 3> bytes = {1, -2, 3};
  // Upload puts the low 16 address bits in register 43h and the rest in 44h before each byte at
  // +107h. 0xFFFFE + 2 wraps to 0, and -2 reads back as FEh.
  ports.Upload(0xFFFFE, bytes);  // the third byte lands at 0
  EXPECT_EQ(ports.Peek(0xFFFFE), 1);
  EXPECT_EQ(ports.Peek(0xFFFFF), 0xFE);
  EXPECT_EQ(ports.Peek(0x00000), 3);
  // Register 44h may carry bits 20 to 23; they fall outside the memory.
  EXPECT_EQ(ports.Peek(0xF00000), 3);
}

TEST(GusPorts, GlobalRegistersReadBackAndNoInterruptIsPending) {
  GusCard card;
  GusPorts ports(card);
  ports.Write8(0x41, 0x00);
  ports.Write8(0x49, 0x00);
  EXPECT_EQ(ports.Read8(0x41), 0x00);
  EXPECT_EQ(ports.Read8(0x49), 0x00);
  // The top two bits of 8Fh read set. Port base+6 reads 0 on a fresh card, the test's sign that no
  // interrupt is pending.
  EXPECT_EQ(ports.Read8(0x8F) & 0xC0, 0xC0);
  EXPECT_EQ(card.In8(GusPorts::kBase + 6), 0x00);
}

struct RecordingObserver : GusObserver {
  std::vector<GusRegisterAccess> accesses;
  std::vector<uint8_t> mixWrites;
  void OnRegisterAccess(const GusRegisterAccess& access) override { accesses.push_back(access); }
  void OnMixControlWrite(uint8_t value) override { mixWrites.push_back(value); }
};

TEST(GusPorts, TheObserverSeesEachAccessAsTheProgramMadeIt) {
  GusCard card;
  RecordingObserver observer;
  card.SetObserver(&observer);
  GusPorts ports(card);
  ports.Voice(4);
  ports.Write16(0x07, 0x4E20);
  ports.Write8(0x0C, 3);
  ports.Read16(0x8A);
  ports.MixControl(1);
  card.Out8(GusPorts::kBase + 0x103, 0x01);
  card.Out8(GusPorts::kBase + 0x104, 0x34);
  // Voice and index selections through +102h and +103h make no record of their own, and the mix
  // control write goes to mixWrites. That leaves four accesses from the seven port operations
  // above.
  ASSERT_EQ(observer.accesses.size(), 4u);
  const auto is = [](const GusRegisterAccess& a, uint8_t index, uint16_t value, bool word, bool read) {
    return a.voice == 4 && a.index == index && a.value == value && a.word == word && a.read == read;
  };
  EXPECT_TRUE(is(observer.accesses[0], 0x07, 0x4E20, true, false));
  EXPECT_TRUE(is(observer.accesses[1], 0x0C, 0x03, false, false));
  // The read records the value returned, 0 on a fresh card.
  EXPECT_TRUE(is(observer.accesses[2], 0x8A, 0x0000, true, true));
  // The raw byte at +104h after index 01h is recorded as a byte write of 34h, as the program made
  // it.
  EXPECT_TRUE(is(observer.accesses[3], 0x01, 0x34, false, false));
  EXPECT_EQ(observer.mixWrites, std::vector<uint8_t>{1});
}

}  // namespace
}  // namespace virdanix::machine
