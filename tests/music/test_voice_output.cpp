// The two voice stages: what reaches the card's registers for notes, switches, offsets and volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "MusicMachineFixture.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "music/VolumeTables.h"

namespace virdanix::music {
namespace {

using testing::ModuleBuilder;
using testing::RegisterLog;
using VoiceStages = testing::MusicMachine;

// "v:RR=VALUE" for a write (two hex digits for a byte, four for a word), "v:RR?" for a read.
std::vector<std::string> Written(const RegisterLog& log) {
  std::vector<std::string> out;
  for (const auto& a : log.accesses) {
    char text[24];
    // Reads keep the index as sent, so reading the position appears as 8A and 8B.
    if (a.read) {
      std::snprintf(text, sizeof text, "%u:%02X?", unsigned{a.voice}, unsigned{a.index});
    } else if (a.word) {
      std::snprintf(text, sizeof text, "%u:%02X=%04X", unsigned{a.voice}, unsigned{a.index}, unsigned{a.value});
    } else {
      std::snprintf(text, sizeof text, "%u:%02X=%02X", unsigned{a.voice}, unsigned{a.index}, unsigned{a.value});
    }
    out.emplace_back(text);
  }
  return out;
}

// Channels 1 to 3 stay idle in every case: at volume 0 they get their volume and frequency only.
const std::vector<std::string> kIdleVoices = {"1:0D=03", "1:09=4E20", "1:01=0000", "2:0D=03", "2:09=4E20",
                                              "2:01=0000", "3:0D=03", "3:09=4E20", "3:01=0000"};

// silence is the whole silence stage; firstPass is channel 0's writes before the kIdleVoices
// writes, and secondPass is whatever follows them.
struct Case {
  const char* what;
  std::function<void(ReplayState&)> arrange;
  std::vector<std::string> silence;
  std::vector<std::string> firstPass;  // channel 0 of the update stage's first pass
  std::vector<std::string> secondPass;
};

// A channel held steady on instrument 1 at period 428, with sampleEnd 2000 counted from
// sampleStart 1000, frequency 0x114, and volume equal to lastVolume so that no ramp is due.
ChannelState Playing(uint16_t volume) {
  return {.sampleStart = 1000, .frequency = 0x114, .volume = volume, .lastVolume = volume, .sampleEnd = 2000,
          .period = 428, .instrument = 1, .prevInstrument = 1};
}

TEST_F(VoiceStages, RegisterWritesByCase) {
  // Addresses go in as addr >> 7 to 0A/04/02 and (addr & 0x7F) << 9 to 0B/05/03: start 1000 is
  // 0007/D000, end 1000 + 2000 = 3000 is 0017/7000, and loop 1000 + 0 is 0007/D000. 0D=40 ramps
  // downward and 0D=00 upward, between 07 as the lower bound and 08 as the upper. In the note
  // cases the second pass writes voiceMode to register 00.
  const Case cases[] = {
      {"a new note on a silent voice, first instrument",
       [](ReplayState& s) {
         s.channels[0] = Playing(40);
         // With lastVolume 0 the silence ramp runs from 4E20 to 4E20, and prevInstrument 0 makes
         // the note place end and loop as well as start.
         s.channels[0].lastVolume = 0;
         s.channels[0].prevInstrument = 0;
         s.channels[0].trigger = TriggerNote;
       },
       {"0:0D=03", "0:07=4E20", "0:08=4E20", "0:0D=40"},
       {"0:00=03", "0:0A=0007", "0:0B=D000", "0:04=0017", "0:05=7000", "0:02=0007", "0:03=D000", "0:00=03",
        "0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=00", "0:01=0114"},
       {"0:00=00"}},
      {"a note again with the same instrument, at an offset, looping",
       [](ReplayState& s) {
         s.channels[0] = Playing(40);
         s.channels[0].trigger = TriggerNote;
         // 1000 + 512 = 1512 = 11 × 128 + 104 gives 0A=000B and 0B=D000; with the same instrument
         // only the start is placed.
         s.channels[0].sampleOffset = 512;
         s.channels[0].voiceMode = 0x08;
       },
       {"0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=40"},
       {"0:00=03", "0:0A=000B", "0:0B=D000", "0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=00", "0:01=0114"},
       {"0:00=08"}},
      {"an instrument switch without a note keeps the distance into the sample",
       [](ReplayState& s) {
         s.channels[0] = Playing(40);
         s.channels[0].trigger = TriggerInstrument;
         s.channels[0].instrument = 2;
         // The position read back as 1300, 300 into the old sample at 1000, is kept: 3001 + 300 =
         // 3301 is 0019/CA00, end 3001 + 1000 = 4001 is 001F/4200, and loop 3001 + 100 = 3101 is
         // 0018/3A00.
         s.channels[0].sampleStart = 3001;
         s.channels[0].sampleEnd = 1000;
         s.channels[0].loopStart = 100;
         s.channels[0].voiceMode = 0x08;
         // The update ramp rises from D550, the card volume of 40, to D9D0.
         s.channels[0].volume = 50;
       },
       {"0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=40"},
       {"0:8A?", "0:8B?", "0:0A=0019", "0:0B=CA00", "0:04=001F", "0:05=4200", "0:02=0018", "0:03=3A00",
        "0:00=08", "0:0D=03", "0:07=4E20", "0:08=D9D0", "0:0D=00", "0:01=0114"},
       {}},
      {"the same instrument again without a note places nothing, not even an offset",
       [](ReplayState& s) {
         s.channels[0] = Playing(40);
         s.channels[0].trigger = TriggerInstrument;
         // Without a note the offset of 256 is dropped, and the change from 40 to 63 ramps upward
         // from D550 to DF80.
         s.channels[0].sampleOffset = 256;
         s.channels[0].volume = 63;
       },
       {},
       {"0:0D=03", "0:07=D550", "0:08=DF80", "0:0D=00", "0:01=0114"},
       {}},
      {"a sample offset alone moves the running voice",
       [](ReplayState& s) {
         s.channels[0] = Playing(40);
         // There is no trigger, yet the pending offset still rewrites the start position, 1000 +
         // 512.
         s.channels[0].sampleOffset = 512;
       },
       {"0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=40"},
       {"0:0A=000B", "0:0B=D000", "0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=00", "0:01=0114"},
       {}},
      {"a small volume change is written directly",
       [](ReplayState& s) {
         s.channels[0] = Playing(41);
         // A change from 40 to 41 goes straight to register 09.
         s.channels[0].lastVolume = 40;
       },
       {},
       {"0:0D=03", "0:09=D5C0", "0:01=0114"},
       {}},
      {"the same volume twice is written again",
       [](ReplayState& s) { s.channels[0] = Playing(40); },
       {},
       {"0:0D=03", "0:09=D550", "0:01=0114"},
       {}},
      {"volume 0 to 63 ramps up",
       [](ReplayState& s) {
         s.channels[0] = Playing(63);
         s.channels[0].lastVolume = 0;
       },
       {},
       {"0:0D=03", "0:07=4E20", "0:08=DF80", "0:0D=00", "0:01=0114"},
       {}},
      {"volume 63 to 0 ramps down",
       [](ReplayState& s) {
         s.channels[0] = Playing(0);
         s.channels[0].lastVolume = 63;
       },
       {},
       {"0:0D=03", "0:07=4E20", "0:08=DF80", "0:0D=40", "0:01=0114"},
       {}},
      {"at three quarters, volumes 2 and 3 are one card volume",
       [](ReplayState& s) {
         // VolumeScale 48 is three quarters; both volumes land on card volume A1A0, so a direct
         // write takes the place of a ramp.
         s.module.VolumeScale = 48;
         s.channels[0] = Playing(3);
         s.channels[0].lastVolume = 2;
       },
       {},
       {"0:0D=03", "0:09=A1A0", "0:01=0114"},
       {}},
      {"an instrument without sample data stays silent",
       [](ReplayState& s) {
         s.channels[0] = Playing(40);
         // With sampleEnd 0, volume 40 still ramps downward to 4E20.
         s.channels[0].sampleEnd = 0;
       },
       {},
       {"0:0D=03", "0:07=4E20", "0:08=D550", "0:0D=40", "0:01=0114"},
       {}},
  };
  for (const Case& k : cases) {
    // Each case gets a new Music, so no channel state carries over from an earlier case.
    Music fresh(pc, gusBasePort);
    fresh.InitSoundCard();
    // The voice plays the previous instrument (at 1000) 300 bytes in.
    pc.Out8(0x322, 0);
    pc.Out8(0x323, 0x0A);
    pc.Out16(0x324, 1300 >> 7);
    pc.Out8(0x323, 0x0B);
    pc.Out16(0x324, static_cast<uint16_t>((1300 & 0x7F) << 9));
    ReplayState& state = fresh.State();
    state.module.Instruments[0].DramAddress = 1000;
    k.arrange(state);
    RegisterLog log;
    pc.gus().SetObserver(&log);
    fresh.SilenceStage();
    EXPECT_EQ(Written(log), k.silence) << k.what;
    log.accesses.clear();
    fresh.UpdateStage();
    std::vector<std::string> update = k.firstPass;
    update.insert(update.end(), kIdleVoices.begin(), kIdleVoices.end());
    update.insert(update.end(), k.secondPass.begin(), k.secondPass.end());
    EXPECT_EQ(Written(log), update) << k.what;
    // Detached before the log goes out of scope at the end of the iteration.
    pc.gus().SetObserver(nullptr);
    // Both stages together leave the trigger and the offset cleared.
    EXPECT_EQ(state.channels[0].trigger, TriggerNone) << k.what;
    EXPECT_EQ(state.channels[0].sampleOffset, 0) << k.what;
  }
}


// Tracker rules: the frequency register counts whole 1/512ths of a sample per output frame, so a
// period's nearest value alone plays C-2 (428) 0.33% flat at 20 voices, 27 samples short in a second.
// Four notes whose pitches fall at different places between two register values travel as far as
// the exact pitch takes them, give or take what a tick's frames at half a unit make (0.6 samples) at
// either end, each voice's register only ever holding the two values around its pitch.
TEST_F(VoiceStages, TrackerRulesAlternateTheFrequencySoThatEveryPitchIsExact) {
  constexpr std::array<uint16_t, 4> kPeriods = {856, 428, 214, 113};
  ModuleBuilder module;
  module.samples = {{.words = 32000, .volume = 64}};
  for (unsigned n = 0; n < kPeriods.size(); ++n) {
    // The period is split over bytes 0 and 1, and 0x10 selects instrument 1; each of channels 0 to
    // 3 gets one note in row 0.
    module.SetCell(0, 0, n, {static_cast<uint8_t>(kPeriods[n] >> 8), static_cast<uint8_t>(kPeriods[n]), 0x10, 0x00});
  }
  WriteFile("song.mod", module.Bytes());
  Music tracker(pc, gusBasePort, ReplayRules::kTracker);
  tracker.InitSoundCard();
  tracker.SetSongDefaults();
  tracker.LoadModule("song.mod");
  RegisterLog log;
  pc.gus().SetObserver(&log);
  tracker.StartReplay();

  machine::Timeline& timeline = pc.timeline();
  const auto positions = [&] {
    timeline.RenderDue();
    std::array<uint32_t, 4> at{};  // in 1/512ths of a sample
    for (unsigned n = 0; n < at.size(); ++n) {
      const machine::gus::GusVoice& voice = pc.gus().Voice(n);
      at[n] = (uint32_t{voice.Read(machine::gus::kPositionHigh)} << 16) | voice.Read(machine::gus::kPositionLow);
    }
    return at;
  };
  // A fifth of a second in, well after row 0 reaches the card, so all four notes are playing
  // before the measurement starts.
  timeline.AdvanceTo(timeline.Now() + machine::kTicksPerSecond / 5);
  const std::array<uint32_t, 4> from = positions();
  const machine::Ticks fromFrame = timeline.NextSampleStart();
  timeline.AdvanceTo(timeline.Now() + machine::kTicksPerSecond);
  const std::array<uint32_t, 4> to = positions();
  // The span between the frame starts after the two reads, in card samples at 20 voices, gives the
  // frames played.
  const double frames = static_cast<double>(timeline.NextSampleStart() - fromFrame) / machine::TicksPerGusSample(20);

  for (unsigned n = 0; n < kPeriods.size(); ++n) {
    SCOPED_TRACE(kPeriods[n]);
    // The exact step a frame in 1/512ths of a sample: the Paula rate over the period, divided by
    // the card's frame rate at 20 voices.
    const double units = 512.0 * kPalPaulaHz / kPeriods[n] / (machine::kGusClockHz / 20.0);
    // Compared in samples within 1.5, wider than the 0.6 at each end that the comment above
    // allows.
    EXPECT_NEAR((to[n] - from[n]) / 512.0, frames * units / 512.0, 1.5) << "samples travelled";
    std::set<uint16_t> written;
    for (const auto& a : log.accesses) {
      if (!a.read && a.voice == n && a.index == gus::kFrequency) written.insert(a.value);
    }
    // The lower expected register value is the integer step shifted left once, and the upper one
    // is 2 above it.
    const auto below = static_cast<uint16_t>(static_cast<unsigned>(units) << 1);
    EXPECT_EQ(written, (std::set<uint16_t>{below, static_cast<uint16_t>(below + 2)}));
  }
  // Detached before the log goes out of scope.
  pc.gus().SetObserver(nullptr);
  tracker.StopReplay();
}

}  // namespace
}  // namespace virdanix::music
