// The inspector's snapshot against what the card trace and frames.tsv of the same run say: at chosen
// frames of a run with music, and for every line of inspector.tsv.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/inspect/Inspector.h"
#include "host/inspect/InspectorTable.h"
#include "host/output/CardTrace.h"
#include "host/output/Crc32.h"
#include "host/record/RecordedRun.h"
#include "host/run/FrameLine.h"
#include "host/keys/KeyScript.h"
#include "host/run/ScriptedRun.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "machine/VirtualTimeHost.h"

namespace virdanix::host::record {
namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The card as the trace's writes leave it, played up to a T.
class TracedCard {
 public:
  explicit TracedCard(const std::filesystem::path& trace) : lines_(FileLines(trace)) {}

  void PlayTo(uint64_t t) {
    for (; next_ < lines_.size(); ++next_) {
      const std::vector<std::string> f = Split(lines_[next_], ' ');
      if (std::stoull(f[0]) > t) return;
      if (f[1] == "-" || f[3].starts_with('<')) continue;  // reads and global registers
      const auto voice = static_cast<unsigned>(std::stoul(f[1]));
      const auto index = static_cast<unsigned>(std::stoul(f[2], nullptr, 16));
      const auto value = static_cast<unsigned>(std::stoul(f[3], nullptr, 16));
      if (index == 0x01 && f[3].size() == 4) frequency[voice] = value;
      if (index == 0x0C) pan[voice] = value & 0x0F;
      if (index == 0x0E) activeVoices = std::clamp((value & 0x3Fu) + 1, 14u, 32u);
    }
  }

  std::array<unsigned, 32> frequency{};
  std::array<unsigned, 32> pan = [] {
    std::array<unsigned, 32> centred{};
    centred.fill(7);
    return centred;
  }();
  unsigned activeVoices = 14;

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

class InspectorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("inspector_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// "Y 2": the dialogue answered at once, the text fading, the picture, then the pages in turn, each
// typed on the hidden page, flipped to, faded in, held and faded out, with the music playing.
TEST_F(InspectorRun, TheSnapshotAtChosenFramesHoldsWhatTheCardTraceAndTheFramesSay) {
  struct Chosen {
    uint32_t frame;
    inspect::Phase phase;
    uint8_t page;
  };
  const std::array<Chosen, 9> chosen = {{
      {1, inspect::Phase::kDialogue, 0},
      {100, inspect::Phase::kTextFade, 0},
      {300, inspect::Phase::kPictureFadeIn, 1},
      {400, inspect::Phase::kPageFadeIn, 1},
      {500, inspect::Phase::kPageHold, 1},
      {800, inspect::Phase::kPageFadeOut, 1},
      {1100, inspect::Phase::kPageWrite, 2},
      {1300, inspect::Phase::kPageHold, 2},
      {2000, inspect::Phase::kPageHold, 3},
  }};
  std::map<uint32_t, inspect::Snapshot> snapshots;
  std::map<uint32_t, run::FrameFacts> frames;
  {
    machine::VirtualTimeHost host;
    machine::Pc pc(host, VIRDANIX_DATA_DIR);
    host.Attach(pc);
    output::CardTrace trace(pc, dir_ / "card.trace");
    inspect::Inspector inspector(pc);
    std::vector<uint8_t> picture;
    run::RunScripted(
        pc, host, keys::ReadKeyScript("Y 2").events, chosen.back().frame,
        [&](uint32_t frame) {
          const inspect::Snapshot& snapshot = inspector.Take(frame);
          for (const Chosen& c : chosen) {
            if (c.frame != frame) continue;
            snapshots[frame] = snapshot;
            frames[frame] = run::FactsOf(pc.vga(), frame, picture, output::Crc32);
          }
        },
        inspector.Watch());
    trace.Finish();
  }

  TracedCard card(dir_ / "card.trace");
  for (const Chosen& c : chosen) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    const inspect::Snapshot& s = snapshots.at(c.frame);
    const run::FrameFacts& f = frames.at(c.frame);
    EXPECT_EQ(s.frame, c.frame);
    EXPECT_EQ(s.phase, c.phase) << inspect::PhaseName(s.phase);
    EXPECT_EQ(s.fade.textPage, c.page);

    EXPECT_EQ(s.vga.textMode, f.textMode);
    EXPECT_EQ(s.vga.startAddress, f.startAddress);
    EXPECT_EQ(s.vga.shownPage, f.startAddress == 0 ? 0 : 1);
    EXPECT_EQ(output::Crc32(s.vga.dac), f.dacCrc);

    // The trace places an access by the timer interrupts before it, which count from the fast rate
    // on: what the card was given before that is all at T 0, in no frame of its own.
    if (s.timer.irq0Count == 0) continue;
    card.PlayTo(s.timer.irq0Count);
    EXPECT_EQ(s.activeVoices, card.activeVoices);
    EXPECT_EQ(s.mixRate, 617400 / card.activeVoices);
    for (unsigned n = 0; n < 32; ++n) {
      EXPECT_EQ(s.voices[n].frequency, card.frequency[n]) << "voice " << n;
      EXPECT_EQ(s.voices[n].pan, card.pan[n]) << "voice " << n;
    }
    // The replay takes every one of the timer's 1000 interrupts a second, the BIOS every 55th.
    const bool playing = c.frame >= 400;
    EXPECT_EQ(s.replay.running, c.frame >= 300);
    if (playing) {
      EXPECT_NEAR(s.timer.pitHz, 1000.15, 0.01);
      EXPECT_NEAR(s.timer.replayPerSecond, 1000, 1);
      EXPECT_NEAR(s.timer.biosPerSecond, 18, 1);
      EXPECT_TRUE(s.replay.rowPlayed);
      EXPECT_EQ(s.replay.speed, 6);
      EXPECT_EQ(s.replay.channels, 8);
    }
  }
  // A note the replay gave voice 0 by the third page, as the trace's frequency puts it.
  const inspect::VoiceFacts& voice = snapshots.at(2000).voices[0];
  EXPECT_TRUE(voice.moving);
  EXPECT_EQ(inspect::NoteText(voice.note), "B-3");
}

TEST_F(InspectorRun, EveryLineOfInspectorTsvAgreesWithTheCardTraceAndFramesTsvAndChangesNoOtherFile) {
  run::ShowOptions options;
  options.recordDir = dir_ / "run";
  options.cardTrace = dir_ / "card.trace";
  options.keys = keys::ReadKeyScript("Y 2 @1500 Esc");
  options.inspector = true;
  std::ostringstream out, err;
  ASSERT_EQ(RunRecorded(options, VIRDANIX_DATA_DIR, out, err), 0) << err.str();

  // The inspector only reads: without it, the same files to the byte.
  options.recordDir = dir_ / "without";
  options.cardTrace = dir_ / "without.trace";
  options.inspector = false;
  ASSERT_EQ(RunRecorded(options, VIRDANIX_DATA_DIR, out, err), 0) << err.str();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "without" / "inspector.tsv"));
  EXPECT_EQ(FileLines(dir_ / "without.trace"), FileLines(dir_ / "card.trace"));
  for (const char* file : {"frames.tsv", "audio.wav", "console.txt"}) {
    EXPECT_EQ(FileLines(dir_ / "without" / file), FileLines(dir_ / "run" / file)) << file;
  }

  const std::vector<std::string> table = FileLines(dir_ / "run" / "inspector.tsv");
  const std::vector<std::string> frames = FileLines(dir_ / "run" / "frames.tsv");
  ASSERT_EQ(table.size(), frames.size() + 1);
  EXPECT_EQ(table[0] + "\n", inspect::TableHeader());
  const std::vector<std::string> columns = Split(table[0], '\t');
  const auto column = [&](const char* name) {
    return static_cast<size_t>(std::find(columns.begin(), columns.end(), name) - columns.begin());
  };
  TracedCard card(dir_ / "card.trace");
  for (size_t i = 1; i < table.size(); ++i) {
    const std::vector<std::string> line = Split(table[i], '\t');
    const std::vector<std::string> frame = Split(frames[i - 1], '\t');
    ASSERT_EQ(line.size(), columns.size()) << table[i];
    ASSERT_EQ(line[column("frame")], frame[0]);
    ASSERT_EQ(line[column("mode")], frame[1]) << table[i];
    ASSERT_EQ(std::stoul(line[column("start")], nullptr, 16), std::stoul(frame[2], nullptr, 16)) << table[i];

    const uint64_t t = std::stoull(line[column("T")]);
    if (t == 0) continue;  // before the fast timer: the trace cannot say which frame an access fell in
    card.PlayTo(t);
    ASSERT_EQ(line[column("voices")], std::to_string(card.activeVoices)) << table[i];
    for (unsigned n = 0; n < inspect::kTableVoices; ++n) {
      const std::vector<std::string> voice = Split(line[column("v0") + n], '|');
      ASSERT_EQ(voice.size(), 5u) << table[i];
      ASSERT_EQ(std::stoul(voice[1], nullptr, 16), card.frequency[n]) << table[i] << " voice " << n;
      ASSERT_EQ(std::stoul(voice[3], nullptr, 16), card.pan[n]) << table[i] << " voice " << n;
    }
  }
}

// The pitch a frequency plays at the card's rate, named as the tracker names the note.
TEST(InspectorPitch, FrequenciesAsNotesAndCents) {
  struct Case {
    uint16_t frequency;
    uint32_t mixRate;
    const char* note;
    int cents;
  };
  const std::array<Case, 5> cases = {{
      {0x0228, 30870, "C-3", -9},   // the replay's C-3 at 20 voices
      {0x0114, 30870, "C-2", -9},
      {0x0184, 44100, "C-3", -2},   // at 14 voices
      {0x0001, 30870, "---", 0},    // a step of 0: the voice does not move
      {0xFFFF, 30870, "B-3", 0},    // beyond the scale: its top note, far off
  }};
  for (const Case& c : cases) {
    const inspect::NotePitch pitch = inspect::PitchOf(c.frequency, c.mixRate);
    EXPECT_EQ(inspect::NoteText(pitch.note), c.note) << c.frequency;
    if (c.frequency != 0xFFFF) {
      EXPECT_EQ(pitch.cents, c.cents) << c.frequency;
    }
  }
  EXPECT_GT(inspect::PitchOf(0xFFFF, 30870).cents, 1200);
}

}  // namespace
}  // namespace virdanix::host::record
