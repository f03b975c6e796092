/*
 * Checks RunRecorded end to end. Each test runs the show with a key script into a folder under a
 * per-test root and reads back frames.tsv, console.txt, the PNG frames and audio.wav, along with
 * the exit code and the text sent to the out and err streams. Record builds the ShowOptions from a
 * folder name, keys, an optional frame limit and a PNG frame list. SetUp only clears the root, and
 * TearDown removes it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/process/ExitCodes.h"
#include "host/record/RecordedRun.h"
#include "host/keys/KeyScript.h"

namespace virdanix::host::record {
namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits one frames.tsv line on tabs.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

struct RunOutcome {
  int code = 0;
  std::string out;
  std::string err;
};

class RecordedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("recorded_run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // An empty pngFrames leaves the PNG frame list unset, and a nullopt until leaves the frame limit
  // unset.
  RunOutcome Record(const std::string& name, const std::string& keys, std::optional<uint32_t> until,
             const std::string& pngFrames = "") {
    run::ShowOptions options;
    options.recordDir = root_ / name;
    options.keys = keys::ReadKeyScript(keys);
    options.until = until;
    if (!pngFrames.empty()) options.pngFrames = run::FrameList::Parse(pngFrames);
    std::ostringstream out, err;
    RunOutcome run;
    run.code = RunRecorded(options, VIRDANIX_DATA_DIR, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  std::filesystem::path root_;
};

TEST_F(RecordedRun, EscapeEndsTheShowWithTheEndScreenAndTheSameBytesEveryRun) {
  // N at once, Esc at frame 300, a limit of 400 frames, and PNGs of frame 1 and of frames 290 to
  // 291.
  const RunOutcome first = Record("a", "N @300 Esc", 400, "1,290-291");
  ASSERT_EQ(first.code, 0) << first.err;
  const auto dir = root_ / "a";

  // The program ended at the end of the pass whose retrace first saw Escape down.
  const auto lines = Lines(Read(dir / "frames.tsv"));
  // 300 to 302 lines, because the run ends at the end of the pass after Escape is seen.
  ASSERT_GE(lines.size(), 300u);
  ASSERT_LE(lines.size(), 302u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto fields = Fields(lines[i]);
    // Frame number, mode, a 4-character start field and two 8-character fields.
    ASSERT_EQ(fields.size(), 5u) << lines[i];
    EXPECT_EQ(fields[0], std::to_string(i + 1));
    EXPECT_TRUE(fields[1] == "text" || fields[1] == "planar") << lines[i];
    EXPECT_EQ(fields[2].size(), 4u);
    EXPECT_EQ(fields[3].size(), 8u);
    EXPECT_EQ(fields[4].size(), 8u);
  }
  EXPECT_EQ(Fields(lines.front())[1], "text");
  EXPECT_EQ(Fields(lines.back())[1], "planar");

  const std::string console = Read(dir / "console.txt");
  EXPECT_NE(console.find("Do you have a Gravis UltraSound [Y/N]: N\n\r\n\rShame :("), std::string::npos) << console;

  // The end screen: 18 lines, each reset at its end, and nothing below it.
  const auto endScreen = Lines(first.out);
  EXPECT_EQ(endScreen.size(), 18u);
  for (const auto& line : endScreen) EXPECT_TRUE(line.ends_with("\x1b[0m")) << line;

  for (const char* png : {"000001.png", "000290.png", "000291.png"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "frames" / png)) << png;
  }
  // Frames outside the list get no PNG.
  EXPECT_FALSE(std::filesystem::exists(dir / "frames" / "000002.png"));
  // The data tag sits at 36 and its size ends at 44, so a file of 44 bytes or less would hold no
  // samples.
  EXPECT_GT(std::filesystem::file_size(dir / "audio.wav"), 44u);

  const RunOutcome second = Record("b", "N @300 Esc", 400, "1,290-291");
  ASSERT_EQ(second.code, 0);
  EXPECT_EQ(second.out, first.out);
  // A second run with the same script must give identical output, file by file.
  for (const char* file : {"frames.tsv", "console.txt", "audio.wav", "frames/000001.png", "frames/000290.png"}) {
    EXPECT_EQ(Read(root_ / "b" / file), Read(dir / file)) << file;
  }
}

// A run whose program has not ended stops at --until, or else 10 s after its key script, saying why
// it had not ended.
TEST_F(RecordedRun, ARunThatHasNotEndedStopsAtUntilOrAfterItsScript) {
  const struct {
    const char* keys;
    std::optional<uint32_t> until;
    uint32_t frames;
    const char* says;
  } cases[] = {
      {"", 20, 20, "virdanix: stopped at frame 20 (--until): the program had not ended\n"},
      {"N", 300, 300, "virdanix: stopped at frame 300 (--until): the program had not ended\n"},
      {"", std::nullopt, 701,
       "virdanix: stopped at frame 701, 10 seconds after the key script's end, as the program had not ended: it "
       "still waited for the answer to its question (Y and a port 1 to 6, or N)\n"},
      // The answer at frame 0 brings the picture at 257: an Esc released by then is lost.
      {"N @252 Esc", std::nullopt, 958,
       "virdanix: the key script's Esc at frame 252 did nothing: the show reads Escape once its picture is up (an "
       "Esc at frame 253 or later in this run)\nvirdanix: stopped at frame 958, 10 seconds after the key "
       "script's end, as the program had not ended: end the script with Esc (at frame 253 or later) or give "
       "--until\n"},
  };
  for (const auto& c : cases) {
    // Clears the folder so that the previous case's frames.tsv cannot be counted.
    std::filesystem::remove_all(root_ / "until");
    const RunOutcome run = Record("until", c.keys, c.until);
    EXPECT_EQ(run.code, process::kExitStopped) << c.keys;
    EXPECT_EQ(run.err, c.says);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(Read(root_ / "until" / "frames.tsv")).size(), c.frames) << c.keys;
  }
  // One frame later than 252, Esc is read and the run ends normally with nothing on err.
  const RunOutcome justInTime = Record("in_time", "N @253 Esc", std::nullopt);
  EXPECT_EQ(justInTime.code, 0) << justInTime.err;
  EXPECT_EQ(justInTime.err, "");
}

// audio.wav is plain WAV unless the run may outgrow its 32-bit sizes: then it is opened as RF64, which
// a run that ends sooner turns back into WAV (the same samples) on closing.
TEST_F(RecordedRun, AudioThatMayPassFourGibibytesIsWrittenSoThatItsSizesCannotWrap) {
  // Skips the data tag and its 4-byte size; the search starts at 12, past the RIFF header.
  const auto samples = [](const std::string& wav) { return wav.substr(wav.find("data", 12) + 8); };
  const RunOutcome shortRun = Record("short", "N @300 Esc", 1'600'000);  // at most 4.0 GB of sound
  const RunOutcome longRun = Record("long", "N @300 Esc", 1'800'000);    // at most 4.5 GB
  ASSERT_EQ(shortRun.code, 0) << shortRun.err;
  ASSERT_EQ(longRun.code, 0) << longRun.err;
  const std::string plain = Read(root_ / "short" / "audio.wav");
  const std::string downgraded = Read(root_ / "long" / "audio.wav");
  // A plain file goes straight from WAVE to its fmt chunk.
  EXPECT_EQ(plain.substr(0, 16), std::string("RIFF") + plain.substr(4, 4) + "WAVEfmt ");
  EXPECT_EQ(plain.find("data"), 36u);
  // The file that began as RF64 keeps a JUNK chunk after WAVE, but its samples match the plain
  // file's.
  EXPECT_EQ(downgraded.substr(0, 16), std::string("RIFF") + downgraded.substr(4, 4) + "WAVEJUNK");
  EXPECT_EQ(samples(downgraded), samples(plain));
}

TEST_F(RecordedRun, AnUnwritableFolderIsReportedAndFails) {
  std::filesystem::create_directories(root_);
  // A plain file named "file" makes "file/sub" impossible to create as a folder.
  std::ofstream(root_ / "file") << "x";
  const RunOutcome run = Record("file/sub", "N @10 Esc", 100);
  EXPECT_EQ(run.code, process::kExitFailed);
  EXPECT_NE(run.err.find("file/sub"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace virdanix::host::record
