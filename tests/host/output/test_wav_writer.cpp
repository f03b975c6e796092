// The recorded sound: a tone played through the card's ports, written, read back and measured.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/output/WavWriter.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "tests/host/AudioFixture.h"

namespace virdanix::host::output {
namespace {

using namespace testing;

// Dir creates the per-test folder under the system temp directory each time it is called; TearDown
// removes it.
class WavWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(Dir()); }

  std::filesystem::path Dir() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("virdanix-wav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    return dir;
  }

  struct Read {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<int16_t> samples;
  };
  // Fills Read from libsndfile, with samples interleaved by channel.
  static Read ReadBack(const std::filesystem::path& file) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.string().c_str(), SFM_READ, &info);
    // sf_strerror(nullptr) reports the last open failure; EXPECT lets the caller go on with an
    // empty Read.
    EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
    Read read;
    if (sound == nullptr) return read;
    read.rate = info.samplerate;
    read.channels = info.channels;
    read.format = info.format;
    // Read as float (16-bit samples as n / 32768) so that float files come back at their own level.
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(sound, samples.data(), info.frames);
    for (const float v : samples) {
      // The clamp keeps loud float samples within int16: 1.2 becomes 39322, which is held to
      // 32767.
      read.samples.push_back(static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L)));
    }
    sf_close(sound);
    return read;
  }

  // 0.1 s of the card held in reset, then a second of the tone, all written to `file`.
  static void RecordTone(const std::filesystem::path& file, WavFormat format = {}) {
    StillHost host;
    machine::Pc pc(host, std::filesystem::temp_directory_path());
    WavWriter writer(file, pc.gus(), format);
    // The timeline hands the writer its sound as it advances, until SetSink(nullptr) detaches it
    // before Finish.
    pc.timeline().SetSink(&writer);
    pc.timeline().AdvanceTo(machine::kTicksPerSecond / 10);
    PlayTone(pc, 7);
    // From 0.1 s to 1.1 s: one second of tone after the held 0.1 s.
    pc.timeline().AdvanceTo(machine::kTicksPerSecond * 11 / 10);
    pc.timeline().SetSink(nullptr);
    writer.Finish();
  }
};

TEST_F(WavWriterTest, ToneComesBackAtItsFrequencyAndLevelAfterTheHeldCardsSilence) {
  const std::filesystem::path file = Dir() / "audio.wav";
  RecordTone(file);
  const Read read = ReadBack(file);
  EXPECT_EQ(read.rate, 30870) << "the rate the card first ran at, not the 44100 Hz it was held at";
  EXPECT_EQ(read.channels, 2);
  const size_t frames = read.samples.size() / 2;
  EXPECT_NEAR(static_cast<double>(frames), 1.1 * 30870, 2.0);
  size_t firstSound = 0;
  while (firstSound < frames && read.samples[2 * firstSound] == 0) ++firstSound;
  // 0.1 × 30870 is 3087 silent frames at the start.
  EXPECT_NEAR(static_cast<double>(firstSound), 0.1 * 30870, 2.0) << "the held card's 0.1 s of silence";

  for (size_t channel = 0; channel < 2; ++channel) {
    // Starting 100 frames after the first sound skips the onset.
    const std::vector<double> tone = Channel(read.samples, channel, firstSound + 100);
    EXPECT_NEAR(CyclesPerSample(tone) * 30870, ToneHz(30870), ToneHz(30870) * 2e-3) << channel;
    // Full-scale sine at volume F000h (gain 1/2), pan 7: cos or sin of 42 degrees.
    const double panGain = channel == 0 ? 24351.0 / 32768 : 21926.0 / 32768;
    // 127×256/2 is a 16256 peak; the left channel gives 16256 × 0.743 / √2 ≈ 8542 RMS.
    const double expectedRms = 127.0 * 256 / 2 * panGain / std::sqrt(2.0);
    EXPECT_NEAR(Rms(tone), expectedRms, expectedRms * 0.02) << channel;
  }
}

// Asked for another rate, a gain or float samples, the tone keeps its pitch and takes the gain; a
// file begun as RF64 because its expected length passes 4 GiB becomes plain WAV again when it ends
// up small.
TEST_F(WavWriterTest, FormatsAsAsked) {
  struct Case {
    const char* name;
    WavFormat format;
    int rate;
    int type;
    int subtype;
    double level;  // of the plain file's
  };
  // −6.0206 dB is half the amplitude and +6.0206 dB double; as the expected rates show, a rate of
  // 0 keeps the card's 30870.
  const Case cases[] = {
      {"resampled", {44100, 0, false, 0}, 44100, SF_FORMAT_WAV, SF_FORMAT_PCM_16, 1.0},
      {"quieter", {0, -6.0206, false, 0}, 30870, SF_FORMAT_WAV, SF_FORMAT_PCM_16, 0.5},
      {"float, louder", {0, 6.0206, true, 0}, 30870, SF_FORMAT_WAV, SF_FORMAT_FLOAT, 2.0},
      // What libsndfile's RF64 writer turns into a plain WAV keeps its extensible format header.
      {"expected past 4 GiB", {0, 0, false, 40000}, 30870, SF_FORMAT_WAVEX, SF_FORMAT_PCM_16, 1.0},
  };
  const std::filesystem::path plainFile = Dir() / "plain.wav";
  RecordTone(plainFile);
  const std::vector<double> plain = Channel(ReadBack(plainFile).samples, 0, 30870 / 10 + 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = Dir() / (std::string(c.name) + ".wav");
    RecordTone(file, c.format);
    const Read read = ReadBack(file);
    EXPECT_EQ(read.rate, c.rate);
    EXPECT_EQ(read.format & SF_FORMAT_TYPEMASK, c.type);
    EXPECT_EQ(read.format & SF_FORMAT_SUBMASK, c.subtype);
    // About 1.1 s of frames at the chosen rate: 48510 ± 88 at 44100.
    EXPECT_NEAR(static_cast<double>(read.samples.size() / 2), 1.1 * c.rate, 0.002 * c.rate);
    const std::vector<double> tone = Channel(read.samples, 0, static_cast<size_t>(c.rate / 10 + 100));
    // Cycles per sample times the file's rate gives the tone's frequency in Hz, which must match
    // the card's tone whatever the rate.
    EXPECT_NEAR(CyclesPerSample(tone) * c.rate, ToneHz(30870), ToneHz(30870) * 2e-3);
    EXPECT_NEAR(Rms(tone), Rms(plain) * c.level, Rms(plain) * c.level * 0.01);
  }
}

TEST_F(WavWriterTest, SameRunWritesTheSameBytes) {
  const std::filesystem::path first = Dir() / "first.wav";
  const std::filesystem::path second = Dir() / "second.wav";
  RecordTone(first);
  RecordTone(second);
  std::ifstream a(first, std::ios::binary);
  std::ifstream b(second, std::ios::binary);
  const std::string bytesA{std::istreambuf_iterator<char>(a), {}};
  const std::string bytesB{std::istreambuf_iterator<char>(b), {}};
  // 1.1 s × 30870 frames × 2 channels × 2 bytes is about 135828 bytes.
  EXPECT_GT(bytesA.size(), 100000u);
  // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print both files.
  EXPECT_TRUE(bytesA == bytesB);
}

TEST_F(WavWriterTest, CardThatNeverRunsGivesSilenceAtItsRate) {
  const std::filesystem::path file = Dir() / "quiet.wav";
  {
    StillHost host;
    machine::Pc pc(host, std::filesystem::temp_directory_path());
    WavWriter writer(file, pc.gus());
    pc.timeline().SetSink(&writer);
    pc.timeline().AdvanceTo(machine::kTicksPerSecond / 2);
    pc.timeline().SetSink(nullptr);
    writer.Finish();
  }
  const Read read = ReadBack(file);
  // A card that never starts leaves the rate at 44100, so 0.5 s is 22050 frames of zeros.
  EXPECT_EQ(read.rate, 44100);
  EXPECT_NEAR(static_cast<double>(read.samples.size() / 2), 22050, 1);
  for (const int16_t s : read.samples) ASSERT_EQ(s, 0);
}

TEST_F(WavWriterTest, UnfinishedFileIsRemovedAndAnEarlierOneKept) {
  const std::filesystem::path file = Dir() / "kept.wav";
  RecordTone(file);
  const auto size = std::filesystem::file_size(file);
  {
    StillHost host;
    machine::Pc pc(host, std::filesystem::temp_directory_path());
    // The writer is destroyed without Finish, as after a failed run.
    WavWriter writer(file, pc.gus());
    pc.timeline().SetSink(&writer);
    PlayTone(pc, 7);
    pc.timeline().AdvanceTo(machine::kTicksPerSecond / 4);
    pc.timeline().SetSink(nullptr);
  }  // a run that failed before finishing its output
  EXPECT_EQ(std::filesystem::file_size(file), size);
  // Every entry must be a .wav file, so no other file is left in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
    EXPECT_EQ(entry.path().extension(), ".wav") << "left behind: " << entry.path();
  }
}

TEST_F(WavWriterTest, FileThatCannotBeCreatedIsNamedInTheError) {
  StillHost host;
  machine::Pc pc(host, std::filesystem::temp_directory_path());
  const std::filesystem::path file = Dir() / "no-such-folder" / "audio.wav";
  try {
    WavWriter writer(file, pc.gus());
    // Reached only if the constructor did not throw.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace virdanix::host::output
