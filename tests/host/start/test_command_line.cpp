#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/start/CommandLine.h"
#include "host/start/DataDir.h"

namespace virdanix::host::start {
namespace {

struct Parsed {
  CommandLine commandLine;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "virdanix");
  std::ostringstream out, err;
  Parsed parsed;
  parsed.commandLine = ParseCommandLine(static_cast<int>(args.size()), args.data(), out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(CommandLine, BadCommandLinesExitWithCode2AndSayWhy) {
  const struct {
    std::vector<const char*> args;
    const char* says;
  } cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"stray"}, "stray"},
      {{"--keys", "N"}, "--record"},
      {{"--png-frames", "all"}, "--record"},
      {{"--until", "5"}, "--record"},
      {{"--record", "d", "--keys", "N @x"}, "'@x'"},
      {{"--record", "d", "--png-frames", "3-1"}, "'3-1'"},
      {{"--record", "d", "--until", "0"}, "--until"},
      {{"--record", "d", "--until", "many"}, "--until"},
      {{"--record"}, "--record"},
      {{"--window", "640"}, "640"},
      {{"--window", "640x480", "--record", "d"}, "--window"},
      {{"--vsync", "maybe"}, "--vsync"},
      {{"--refresh", "0"}, "--refresh"},
      {{"--refresh", "70", "--record", "d"}, "--refresh"},
      {{"--window", "640x480", "--video", "v.mp4"}, "--window"},
      {{"--video", "v.mp4", "--video-size", "1280x720"}, "4:3"},
      {{"--video", "v.mp4", "--video-size", "100x75"}, "4:3"},
      // A size out of range names the range, not a shape it has.
      {{"--video", "v.mp4", "--video-size", "16x12"}, "from 64x48 to 2880x2160"},
      {{"--video", "v.mp4", "--video-size", "8192x6144"}, "from 64x48 to 2880x2160"},
      {{"--window", "10x10"}, "from 64x48 to 16384x16384"},
      {{"--record", "d", "--until", "6055431"}, "--until"},
      {{"--video-size", "640x480"}, "--video"},
      {{"--video-lossless"}, "--video"},
      {{"--shots", "s", "--record", "d"}, "--shots"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.commandLine.exitCode, 2) << c.args.front();
    EXPECT_NE(parsed.err.find(c.says), std::string::npos) << c.args.front() << ": " << parsed.err;
    // One line, named like every message of the program, whoever found the fault.
    EXPECT_EQ(parsed.err.rfind("virdanix: ", 0), 0u) << parsed.err;
    EXPECT_EQ(parsed.err.find('\n'), parsed.err.size() - 1) << parsed.err;
  }
}

TEST(CommandLine, HelpListsTheKeyNamesAndVersionNamesTheProgram) {
  const Parsed help = Parse({"--help"});
  EXPECT_EQ(help.commandLine.exitCode, 0);
  for (const char* word : {"--record", "--keys", "--png-frames", "--until", "--card-trace", "--data", "--window",
                           "--plain", "--vsync", "--refresh", "F11", "Alt+Enter", "Y or N", "1 to 6",
                           "Esc", "Enter", "Space", "Backspace", "F12", "PageDown", "KpEnter"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Parsed version = Parse({"--version"});
  EXPECT_EQ(version.commandLine.exitCode, 0);
  EXPECT_EQ(version.out.rfind("virdanix ", 0), 0u) << version.out;
}

TEST(CommandLine, ARecordedRunTakesItsOptions) {
  const Parsed parsed = Parse({"--record", "out", "--keys", "N @300 Esc", "--png-frames", "1,100-120", "--until",
                               "400", "--card-trace", "trace.txt", "--data", "here"});
  ASSERT_FALSE(parsed.commandLine.exitCode) << parsed.err;
  const run::ShowOptions& options = parsed.commandLine.options;
  EXPECT_EQ(options.recordDir, std::filesystem::path("out"));
  EXPECT_EQ(options.keys.events.size(), 4u);
  EXPECT_TRUE(options.pngFrames.Contains(110));
  EXPECT_FALSE(options.pngFrames.Contains(2));
  EXPECT_EQ(options.until, 400u);
  EXPECT_EQ(options.cardTrace, std::filesystem::path("trace.txt"));
  EXPECT_EQ(options.dataDir, std::filesystem::path("here"));
}

TEST(CommandLine, AVideoTakesItsOptionsAlongsideARecordedRun) {
  const Parsed parsed = Parse({"--video", "show.mkv", "--video-size", "640x480", "--video-lossless", "--keys",
                               "Y 2 @900 Esc", "--until", "2000", "--record", "out"});
  ASSERT_FALSE(parsed.commandLine.exitCode) << parsed.err;
  const run::ShowOptions& options = parsed.commandLine.options;
  EXPECT_EQ(options.video, std::filesystem::path("show.mkv"));
  ASSERT_TRUE(options.videoSize);
  EXPECT_EQ(options.videoSize->width, 640);
  EXPECT_EQ(options.videoSize->height, 480);
  EXPECT_TRUE(options.videoLossless);
  EXPECT_EQ(options.keys.events.size(), 6u);
  EXPECT_EQ(options.until, 2000u);
  EXPECT_EQ(options.recordDir, std::filesystem::path("out"));
}

TEST(CommandLine, ALiveRunTakesAWindowSize) {
  const Parsed parsed = Parse({"--window", "640x480"});
  ASSERT_FALSE(parsed.commandLine.exitCode) << parsed.err;
  ASSERT_TRUE(parsed.commandLine.options.window);
  EXPECT_EQ(parsed.commandLine.options.window->width, 640);
  EXPECT_EQ(parsed.commandLine.options.window->height, 480);
  EXPECT_FALSE(parsed.commandLine.options.recordDir);
  EXPECT_TRUE(parsed.commandLine.options.vsync);
  EXPECT_FALSE(parsed.commandLine.options.refresh);
}

TEST(CommandLine, ALiveRunTakesHowToShowItsFrames) {
  const Parsed parsed = Parse({"--vsync", "off", "--refresh", "70", "-v", "--plain"});
  ASSERT_FALSE(parsed.commandLine.exitCode) << parsed.err;
  const run::ShowOptions& options = parsed.commandLine.options;
  EXPECT_FALSE(options.vsync);
  EXPECT_EQ(options.refresh, 70);
  EXPECT_TRUE(options.verbose);
  EXPECT_TRUE(options.plain);
}

TEST(DataDir, TheNamedFolderWinsThenTheFirstThatHoldsTheFiles) {
  const auto root = std::filesystem::path(::testing::TempDir()) / "data_dir_choice";
  std::filesystem::remove_all(root);
  for (const char* folder : {"partial", "full"}) std::filesystem::create_directories(root / folder);
  for (const char* name : {"virdanix.001", "virdanix.002", "virdanix.003"}) std::ofstream(root / "full" / name);
  std::ofstream(root / "partial" / "virdanix.001");

  const std::filesystem::path candidates[] = {root / "partial", root / "full"};
  EXPECT_EQ(ChooseDataDir(root / "named", candidates, root / "fallback"), root / "named");
  EXPECT_EQ(ChooseDataDir(std::nullopt, candidates, root / "fallback"), root / "full");
  EXPECT_EQ(ChooseDataDir(std::nullopt, std::span(candidates, 1), root / "fallback"), root / "fallback");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace virdanix::host::start
