// The program as a user meets it with a damaged data folder, a bad command line, an output it cannot
// write or a signal: its exit code, the one line it says, and what it leaves on disk.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/common/ModuleBuilder.h"

namespace virdanix::host {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  int code = -1;
  std::string err;
};

class ProgramCases : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("program_cases_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }

  // A copy of the built data folder, changed by `damage`.
  fs::path DataCopy(const std::string& name, const std::function<void(const fs::path&)>& damage) {
    const fs::path data = root_ / name;
    fs::create_directories(data);
    for (const char* file : {"virdanix.001", "virdanix.002", "virdanix.003"}) {
      fs::copy_file(fs::path(VIRDANIX_DATA_DIR) / file, data / file);
    }
    if (damage) damage(data);
    return data;
  }

  // Runs `shell` in `folder`, stderr kept, stdout dropped; the programs are $0 (virdanix), $1
  // (virdanix-video) and $2 (virdanix-play).
  Outcome Run(const fs::path& folder, const std::string& shell) {
    const fs::path errFile = root_ / "stderr.txt";
    const std::string command = "cd '" + folder.string() + "' && sh -c '" + shell +
                                "' '" VIRDANIX_PROGRAM "' '" VIRDANIX_VIDEO_PROGRAM "' '" VIRDANIX_PLAY_PROGRAM "' >/dev/null 2>'" +
                                errFile.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(errFile)};
  }

  fs::path root_;
};

void Truncate(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ProgramCases, DataFilesAndCommandLinesAreAnsweredWithOneLineAndTheRightCode) {
  const bool root = ::geteuid() == 0;  // root reads files whatever their mode says
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;  // of a copy of the data folder, which is --data
    const char* arguments;
    int code;
    const char* says;                   // a regular expression the one line matches
    std::vector<const char*> kept;      // files in the record folder afterwards
    std::vector<const char*> notKept;
  };
  const std::vector<const char*> allOutputs = {"frames.tsv", "audio.wav", "console.txt"};
  const std::vector<const char*> noOutputs = {"frames.tsv", "audio.wav", "console.txt", "frames.tsv.part",
                                              "audio.wav.part", "console.txt.part"};
  const auto remove = [](const char* file) { return [file](const fs::path& data) { fs::remove(data / file); }; };
  const Case cases[] = {
      {"module missing", remove("virdanix.003"), "--until 20", 3, "virdanix.003 is missing from .*: the show will have no music",
       allOutputs, {}},
      // Answered N, the show loads no music: nothing is said about the module.
      {"module missing, no sound card answered", remove("virdanix.003"), "--keys N --until 300", 3,
       "^virdanix: stopped at frame 300", allOutputs, {}},
      {"module empty", [](const fs::path& d) { Truncate(d / "virdanix.003", 0); }, "--until 20", 3,
       "virdanix.003 is empty: the show will have no music", allOutputs, {}},
      {"module cut short", [](const fs::path& d) { Truncate(d / "virdanix.003", 3000); }, "--until 20", 3,
       "virdanix.003 is shorter than its header says: the show's music will have silent parts", allOutputs, {}},
      {"module without room for its samples",
       [](const fs::path& d) {
         tests::ModuleBuilder module;
         module.signature = "8CHN";
         module.channels = 8;
         module.orders = {250};  // 251 patterns of 2 KiB leave less than a sample's buffer free
         WriteBytes(d / "virdanix.003", module.Bytes());
       },
       "--until 20", 3, "virdanix.003 leaves the emulated PC no memory to load its samples: the show's music will be silent",
       allOutputs, {}},
      {"module a folder", [](const fs::path& d) { fs::remove(d / "virdanix.003"); fs::create_directory(d / "VIRDANIX.003"); },
       "--until 20", 3, "VIRDANIX.003 is a folder, not a file: the show will have no music", allOutputs, {}},
      {"module a FIFO", [](const fs::path& d) { fs::remove(d / "virdanix.003"); ::mkfifo((d / "virdanix.003").c_str(), 0600); },
       "--until 20", 3, "virdanix.003 is not a regular file: the show will have no music", allOutputs, {}},
      {"module unreadable", [](const fs::path& d) { fs::permissions(d / "virdanix.003", fs::perms::none); },
       "--until 20", 3, root ? "stopped at frame 20" : "virdanix.003 cannot be read \\(Permission denied\\): the show will have no music",
       allOutputs, {}},
      // The program names its own picture and end screen problems: the host adds no second line.
      {"picture missing", remove("virdanix.001"), "--keys N --until 300", 3,
       "^virdanix.001: cannot open the picture file; the show goes on without it\nvirdanix: stopped", allOutputs, {}},
      {"until zero", nullptr, "--until 0", 2, "--until: Value 0 not in range 1 to 6055430", {}, noOutputs},
      {"card trace to a folder", [](const fs::path& d) { fs::create_directory(d / "trace"); },
       "--until 20 --card-trace trace", 4, "cannot write trace: it is a folder; out is left without a run", {},
       noOutputs},
      {"card trace nowhere", nullptr, "--until 20 --card-trace /nonexistent/folder/trace", 4,
       "cannot create /nonexistent/folder/trace: .*; out is left without a run", {}, noOutputs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = DataCopy("data", c.damage);
    const Outcome outcome = Run(data, std::string("\"$0\" --data . --record out ") + c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    EXPECT_TRUE(std::regex_search(outcome.err, std::regex(c.says))) << outcome.err;
    for (const char* file : c.kept) EXPECT_TRUE(fs::exists(data / "out" / file)) << file;
    for (const char* file : c.notKept) EXPECT_FALSE(fs::exists(data / "out" / file)) << file;
    std::error_code absent;
    fs::permissions(data / "virdanix.003", fs::perms::owner_read, fs::perm_options::add, absent);
    fs::remove_all(data);
  }
}

TEST_F(ProgramCases, ProgramsThatCannotRunSayWhyInOneLine) {
  struct Case {
    const char* name;
    const char* shell;
    int code;
    const char* says;  // a regular expression the whole of stderr matches
  };
  const Case cases[] = {
      {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 \"$0\"", 1,
       "^virdanix: no window can be opened \\(.*\\); without a display, record a run instead: .*--record.*\n$"},
      // As in a root shell after su: no display, and no runtime folder for a Wayland display either.
      {"no display and no runtime folder", "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR \"$0\"", 1,
       "^virdanix: no window can be opened \\(.*\\); without a display, record a run instead: .*--record.*\n$"},
      {"unknown option", "\"$0\" --frobnicate", 2, "^virdanix: .*--frobnicate.*\n$"},
      {"video without its program", "cp \"$0\" ./virdanix && exec ./virdanix --video show.mp4 --keys \"Y 2\"", 4,
       "^virdanix: videos are made by virdanix-video, which is not installed \\(no \".*/virdanix-video\"\\): install "
       "the virdanix-video package, or .*--target virdanix-video\\)\n$"},
      {"video program without a video", "\"$1\" --record out", 2, "^virdanix-video: makes videos only: give --video FILE\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Run(root_, c.shell);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    EXPECT_TRUE(std::regex_search(outcome.err, std::regex(c.says))) << outcome.err;
    EXPECT_FALSE(fs::exists(root_ / "show.mp4"));
    EXPECT_FALSE(fs::exists(root_ / "out"));
  }
}

// Where the system cannot say where virdanix is (no /proc), a virdanix-video in the current folder is
// not the one --video runs: anyone can put a program there.
TEST_F(ProgramCases, VideoWithoutProcRunsNoProgramOfTheCurrentFolder) {
  if (std::system("unshare --user --map-root-user --mount true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no user and mount namespaces here (unshare) to hide /proc in";
  }
  std::ofstream(root_ / "virdanix-video") << "#!/bin/sh\ntouch planted-ran\n";
  fs::permissions(root_ / "virdanix-video", fs::perms::owner_exec, fs::perm_options::add);
  const Outcome outcome =
      Run(root_, "exec unshare --user --map-root-user --mount sh -c \"mount -t tmpfs none /proc && exec \\\"\\$0\\\" "
                 "--video show.mp4 --keys Y\" \"$0\"");
  EXPECT_FALSE(fs::exists(root_ / "planted-ran")) << outcome.err;
  // Our line names an absolute path (a sanitizer, which needs /proc, may add lines of its own).
  EXPECT_TRUE(std::regex_search(outcome.err, std::regex("(^|\n)virdanix: [^\n]*\"/[^\"]*virdanix-video\"")))
      << outcome.err;
}

// Ctrl+C, SIGTERM (what `timeout` sends), SIGHUP (a closed terminal), Ctrl+\ and SIGPIPE (a reader
// gone) end every program the same way: the exit code names the signal, the line says where it
// stopped, and no file is left half written: a recorded run and a rendering keep what they made,
// complete; an unfinished video is removed. (A background job of a script starts with SIGINT and
// SIGQUIT ignored, which the programs keep: env gives them back their default here.)
TEST_F(ProgramCases, AStopSignalEndsEveryProgramTheSameWay) {
  struct Case {
    const char* name;
    const char* start;    // the program, in the background
    const char* started;  // a file it makes once it runs: the signal is sent then
    const char* says;
    std::vector<const char*> kept;
    std::vector<const char*> notKept;
  };
  const Case cases[] = {
      {"recorded run", "\"$0\" --record out --until 6000000", "out/frames.tsv.part",
       "^virdanix: stopped by SIG[A-Z]+ at frame [0-9]+: out holds", {"out/frames.tsv", "out/audio.wav", "out/console.txt"},
       {"out/audio.wav.part", "out/frames.tsv.part"}},
      {"video", "\"$0\" --video show.mp4 --keys \"Y 2\" --until 6000000", "show.mp4.part",
       "^virdanix: stopped by SIG[A-Z]+ at frame [0-9]+: show.mp4 was not made", {}, {"show.mp4", "show.mp4.part"}},
      {"video with a recorded run", "\"$0\" --video show.mp4 --record out --keys \"Y 2\" --until 6000000", "show.mp4.part",
       "^virdanix: stopped by SIG[A-Z]+ at frame [0-9]+: show.mp4 was not made .*; out is left without a run\n", {},
       {"show.mp4", "out/frames.tsv"}},
      {"rendering", "\"$2\" -q --seconds 36000 --wav out.wav " VIRDANIX_DATA_DIR "/virdanix.003", "out.wav.part",
       "^virdanix-play: stopped at [0-9:]+ of [0-9:]+; out.wav holds what was rendered", {"out.wav"}, {"out.wav.part"}},
  };
  for (const Case& c : cases) {
    for (const auto& [signal, number] : {std::pair{"INT", 2}, std::pair{"TERM", 15}, std::pair{"HUP", 1},
                                         std::pair{"QUIT", 3}, std::pair{"PIPE", 13}}) {
      SCOPED_TRACE(std::string(c.name) + " SIG" + signal);
      const Outcome outcome =
          Run(root_, std::string("env --default-signal=INT,QUIT ") + c.start + " & run=$!; for i in $(seq 300); do [ -e " + c.started +
                         " ] && break; sleep 0.1; done; sleep 0.5; kill -" + signal + " $run;" +
                         " (sleep 60; kill -KILL $run 2>/dev/null) & wait $run");
      EXPECT_EQ(outcome.code, 128 + number) << outcome.err;
      EXPECT_TRUE(std::regex_search(outcome.err, std::regex(c.says))) << outcome.err;
      for (const char* file : c.kept) EXPECT_TRUE(fs::exists(root_ / file)) << file;
      for (const char* file : c.notKept) EXPECT_FALSE(fs::exists(root_ / file)) << file;
      fs::remove_all(root_ / "out");
      fs::remove(root_ / "out.wav");
    }
  }
}

// Waiting for a FIFO's writer is a wait a stop signal ends, as any other.
TEST_F(ProgramCases, AStopSignalEndsTheWaitForAPlaylistFromAFifo) {
  const Outcome outcome =
      Run(root_, "mkfifo list && { env --default-signal=INT \"$2\" --info --playlist list & run=$!; for i in $(seq 300); do "
                 "ls -l /proc/$run/fd 2>/dev/null | grep -q /list\\$ && break; sleep 0.1; done; kill -INT $run; (sleep 60; kill -KILL $run 2>/dev/null) & wait $run; }");
  EXPECT_EQ(outcome.code, 130) << outcome.err;
  EXPECT_EQ(outcome.err, "virdanix-play: stopped while reading the playlist list\n");
}

// A stop signal that a program was started with ignored (`nohup`, a script's background job) stays
// ignored: SIGHUP and SIGINT here do not end the rendering, the SIGTERM after them does.
TEST_F(ProgramCases, ASignalTheProgramWasStartedWithIgnoredStaysIgnored) {
  // The rendering must grow by a megabyte after SIGHUP and SIGINT: a program that took them would have
  // stopped and put out.wav in place instead.
  const Outcome outcome =
      Run(root_, "(trap \"\" HUP INT; exec \"$2\" -q --seconds 36000 --wav out.wav " VIRDANIX_DATA_DIR "/virdanix.003) & "
                 "run=$!; for i in $(seq 300); do [ -e out.wav.part ] && break; sleep 0.1; done; kill -HUP $run; "
                 "kill -INT $run; size=$(stat -c %s out.wav.part); for i in $(seq 300); do "
                 "[ $(stat -c %s out.wav.part 2>/dev/null || echo 0) -gt $((size + 1000000)) ] && break; sleep 0.1; done; "
                 "kill -TERM $run; (sleep 60; kill -KILL $run 2>/dev/null) & wait $run");
  EXPECT_EQ(outcome.code, 143) << outcome.err;
  EXPECT_FALSE(fs::exists(root_ / "out.wav.part"));
}

// What each program does with a command line a user may give: its exit code, its first line on stderr
// and the files it leaves. Every run is bounded here (file size, processor time), so that a run that
// no longer ends fails the test instead of filling the disk.
TEST_F(ProgramCases, EveryRunEndsSaysHowAndLeavesOnlyWhatItCompleted) {
  struct Case {
    const char* name;
    const char* shell;  // run in an empty folder
    int code;
    const char* says;  // a regular expression the first line of stderr matches
    std::vector<const char*> kept;
    std::vector<const char*> notKept;
  };
  const std::vector<const char*> recorded = {"out/frames.tsv", "out/audio.wav", "out/console.txt"};
  const Case cases[] = {
      // A key script without an Escape that the show reads ends 10 s after its end.
      {"no keys", "\"$0\" --record out", 3,
       "^virdanix: stopped at frame 701, 10 seconds after the key script's end, as the program had not ended: it "
       "still waited for the answer to its question",
       recorded, {}},
      {"Escape at once", "\"$0\" --record out --keys Esc", 3, "^virdanix: stopped at frame 706, 10 seconds after",
       recorded, {}},
      {"Escape before the picture", "\"$0\" --record out --keys \"Y 2 @200 Esc\"", 3,
       "^virdanix: the key script's Esc at frame 200 did nothing: the show reads Escape once its picture is up "
       "\\(an Esc at frame 258 or later in this run\\)$",
       recorded, {}},
      {"video without an Escape", "\"$0\" --video show.mp4 --video-size 64x48 --keys N", 3,
       "^virdanix: stopped at frame 706, 10 seconds after", {"show.mp4"}, {"show.mp4.part"}},
      // What a script or a size asks for is bounded.
      {"script beyond the longest run", "\"$0\" --record out --keys \"N @6055431 Esc\"", 2,
       "^virdanix: key script: '@6055431': frame number beyond 6055430, the longest run \\(24 hours\\)$", {},
       {"out"}},
      {"until beyond the longest run", "\"$0\" --record out --until 6055431", 2,
       "^virdanix: --until: Value 6055431 not in range 1 to 6055430", {}, {"out"}},
      {"video too large", "\"$0\" --video show.mp4 --video-size 8192x6144", 2,
       "^virdanix: --video-size '8192x6144': the size is from 64x48 to 2880x2160$", {}, {"show.mp4"}},
      {"video too small", "\"$0\" --video show.mp4 --video-size 16x12", 2,
       "^virdanix: --video-size '16x12': the size is from 64x48 to 2880x2160$", {}, {"show.mp4"}},
      // Nothing is replaced without --force; names that collide in one run are refused before it.
      {"video exists", "echo keep >show.mp4 && \"$0\" --video show.mp4 --keys \"N @300 Esc\"", 2,
       "^virdanix: show.mp4 exists; --force replaces it$", {"show.mp4"}, {"show.mp4.part"}},
      {"earlier run", "mkdir out && echo keep >out/audio.wav && \"$0\" --record out --keys \"N @300 Esc\"", 2,
       "^virdanix: out holds an earlier run \\(audio.wav\\); --force replaces it$", {"out/audio.wav"},
       {"out/frames.tsv"}},
      {"card trace exists", "echo keep >trace && \"$0\" --record out --keys \"N @300 Esc\" --card-trace trace", 2,
       "^virdanix: trace exists; --force replaces it$", {"trace"}, {"out"}},
      {"earlier run replaced", "\"$0\" --record out --until 10 2>/dev/null; \"$0\" --record out --keys \"N @300 Esc\" --force", 0,
       "^$", recorded, {}},
      {"a name with a terminal's escape", "\"$0\" --video \"$(printf \"show\\033[2J.avi\")\"", 2,
       "^virdanix: --video show\\\\x1b\\[2J.avi: the name must end in", {}, {}},
      {"rendered names that collide",
       "mkdir other && cp " VIRDANIX_DATA_DIR "/virdanix.003 a.mod && cp a.mod other/a.mod && \"$2\" a.mod other/a.mod "
       "--wav out-%f.wav --force",
       2, "^virdanix-play: a.mod and other/a.mod would both be rendered to out-a.wav; give --wav a name with %n$", {},
       {"out-a.wav", "out-a.wav.part"}},
      // A playlist that is not one is refused in one line; one with a BOM, spaces and CRLF is read.
      {"a module as a playlist", "\"$2\" --info --playlist " VIRDANIX_DATA_DIR "/virdanix.003", 1,
       "^virdanix-play: the playlist .*virdanix.003 is not a text file of module names; a module is played when "
       "named without --playlist$",
       {}, {}},
      {"a folder as a playlist", "mkdir list && \"$2\" --info --playlist list", 1,
       "^virdanix-play: the playlist list is a folder; name its modules instead, as list/\\*.mod$", {}, {}},
      {"a playlist with a BOM, spaces and CRLF",
       "cp " VIRDANIX_DATA_DIR "/virdanix.003 a.mod && printf \"\\357\\273\\277  a.mod \\r\\n\\n\" >list && \"$2\" --info "
       "--playlist list",
       0, "^$", {}, {}},
      {"a module name with a terminal's escape", "\"$2\" --info \"$(printf \"x\\033[2Jy.mod\")\"", 1,
       "^virdanix-play: cannot read x\\\\x1b\\[2Jy.mod", {}, {}},
      // The temporary file is the run's own: a link, a user's file or an input under its name is left
      // as it was, and the output is a file, not a link.
      {"a link under the temporary name",
       "echo precious >precious.txt && ln -s precious.txt o.wav.part && \"$2\" -q --seconds 1 --wav o.wav " VIRDANIX_DATA_DIR "/virdanix.003 && "
       "[ \"$(cat precious.txt)\" = precious ] && [ -L o.wav.part ] && [ ! -L o.wav ]",
       0, "^$", {"o.wav"}, {}},
      {"the module under the temporary name", "cp " VIRDANIX_DATA_DIR "/virdanix.003 s.wav.part && \"$2\" -q s.wav.part --seconds 1 --wav s.wav && cmp s.wav.part " VIRDANIX_DATA_DIR "/virdanix.003",
       0, "^$", {"s.wav"}, {}},
      {"a link under the card trace's temporary name",
       "echo precious >precious.txt && ln -s precious.txt trace.part && \"$0\" --record out --until 10 --card-trace trace; "
       "code=$?; [ \"$(cat precious.txt)\" = precious ] && [ -L trace.part ] && [ -f trace ] && exit $code",
       3, "^virdanix: stopped at frame 10", {"trace"}, {}},
      // One run's outputs never meet each other or its inputs, --force or not; nothing is written.
      {"a WAV and a card trace of one name", "\"$2\" --wav s.wav --card-trace s.wav " VIRDANIX_DATA_DIR "/virdanix.003", 2,
       "^virdanix-play: --card-trace s.wav and --wav s.wav are one file", {}, {"s.wav"}},
      {"a rendering over another module of the run",
       "cp " VIRDANIX_DATA_DIR "/virdanix.003 1.mod && cp " VIRDANIX_DATA_DIR "/virdanix.003 2.mod && \"$2\" 2.mod 1.mod --wav %n.mod --force; code=$?; cmp 1.mod " VIRDANIX_DATA_DIR "/virdanix.003 && exit $code", 2,
       "^virdanix-play: --wav ([12]).mod is the module \\1.mod; an output never replaces what the run reads", {}, {}},
      {"a rendering over the playlist", "cp " VIRDANIX_DATA_DIR "/virdanix.003 a.mod && echo a.mod >list && \"$2\" --playlist list --wav list --force", 2,
       "^virdanix-play: --wav list is the playlist list", {}, {}},
      {"a card trace in the record folder", "\"$0\" --record out --card-trace out/frames.tsv --until 10", 2,
       "^virdanix: --card-trace out/frames.tsv and the recorded run.s out/frames.tsv are one file", {}, {"out"}},
      {"a card trace as the video", "\"$0\" --video s.mp4 --card-trace s.mp4 --until 10", 2,
       "^virdanix: --video s.mp4 and --card-trace s.mp4 are one file", {}, {"s.mp4"}},
      {"a card trace over the show's data",
       "mkdir d && cp " VIRDANIX_DATA_DIR "/* d && \"$0\" --data d --record out --card-trace d/virdanix.003 --force; code=$?; "
       "cmp d/virdanix.003 " VIRDANIX_DATA_DIR "/virdanix.003 && exit $code",
       2, "^virdanix: --card-trace d/virdanix.003 is the show.s data file d/virdanix.003", {}, {"out"}},
      {"a card trace beside the show's data under its name in other letters",
       "mkdir d && cp " VIRDANIX_DATA_DIR "/* d && \"$0\" --data d --record out --card-trace d/VIRDANIX.003; code=$?; "
       "[ ! -e d/VIRDANIX.003 ] && exit $code",
       2, "^virdanix: --card-trace d/VIRDANIX.003 would be the show.s data file d/virdanix.003 to the emulated DOS", {}, {"out"}},
      // An empty name names no file.
      {"an empty --wav", "\"$2\" --wav \"\" " VIRDANIX_DATA_DIR "/virdanix.003", 2, "^virdanix-play: --wav: an empty name names no file", {}, {}},
      {"an empty --card-trace", "\"$0\" --record out --card-trace \"\"", 2, "^virdanix: --card-trace: an empty name", {}, {"out"}},
      {"an empty --record", "\"$0\" --record \"\"", 2, "^virdanix: --record: an empty name", {}, {}},
      {"an empty --shots", "\"$0\" --shots \"\"", 2, "^virdanix: --shots: an empty name", {}, {}},
      // Started with stderr or stdout closed, no output file gets their numbers; output meant for a
      // closed stdout is a failure, as is a WAV that would start after what a file holds.
      {"stderr closed", "\"$2\" --seconds 1 --wav o.wav " VIRDANIX_DATA_DIR "/virdanix.003 2>&- && [ \"$(head -c 4 o.wav)\" = RIFF ]", 0, "^$", {"o.wav"}, {}},
      {"stdout closed for a recorded run",
       "\"$0\" --record out --keys \"N @300 Esc\" >&-; code=$?; [ \"$(head -c 4 out/audio.wav)\" = RIFF ] && exit $code", 4,
       "^virdanix: cannot write the end screen to stdout: it was closed", {"out/frames.tsv"}, {}},
      {"stdout closed for the facts", "\"$2\" --info " VIRDANIX_DATA_DIR "/virdanix.003 >&-", 4,
       "^virdanix-play: cannot write the modules. facts to stdout: it was closed", {}, {}},
      {"a WAV appended to a file", "echo text >a.wav && \"$2\" -q --seconds 1 --wav - " VIRDANIX_DATA_DIR "/virdanix.003 >>a.wav", 4,
       "^virdanix-play: cannot write to stdout: it is a file with 5 bytes in it already", {}, {}},
      {"a WAV appended to an empty file",
       "\"$2\" -q --seconds 1 --wav - " VIRDANIX_DATA_DIR "/virdanix.003 >>a.wav && [ \"$(od -An -tu4 -j40 -N4 a.wav)\" -eq $(($(stat -c %s a.wav) - 44)) ]",
       0, "^$", {"a.wav"}, {}},
      // A FIFO or a device never blocks a run where no signal can end it, nor is read without limit.
      {"a FIFO without a reader as the WAV", "mkfifo f && \"$2\" -q --seconds 1 --wav f " VIRDANIX_DATA_DIR "/virdanix.003", 4,
       "^virdanix-play: cannot write f: it is a FIFO that no program reads$", {}, {}},
      {"a FIFO without a reader as the card trace", "mkfifo f && \"$0\" --record out --until 10 --card-trace f", 4,
       "^virdanix: cannot write f: it is a FIFO that no program reads; out is left without a run$", {}, {"out/frames.tsv"}},
      {"a device as a playlist", "\"$2\" --info --playlist /dev/zero", 1,
       "^virdanix-play: the playlist /dev/zero is a device, not a text file of module names$", {}, {}},
      {"a playlist from a pipe names files of the current folder", "cp " VIRDANIX_DATA_DIR "/virdanix.003 a.mod && echo a.mod | \"$2\" --info --playlist /dev/stdin",
       0, "^$", {}, {}},
      // What the messages say is so: the folder of a run that failed holds no run, and --force leaves
      // no PNG of the earlier run beside the new one's.
      {"a recorded run beyond the file-size limit",
       "\"$0\" --record out --until 10 2>/dev/null; (ulimit -f 100; \"$0\" --record out --until 600 --force)", 4,
       "^virdanix: cannot write out/audio.wav: File too large; out is left without a run$", {},
       {"out/frames.tsv", "out/console.txt", "out/audio.wav"}},
      {"an earlier run's PNGs replaced",
       "\"$0\" --record out --until 20 --png-frames all 2>/dev/null; \"$0\" --record out --until 10 --png-frames 1-5 --force", 3,
       "^virdanix: stopped at frame 10", {"out/frames/000005.png"}, {"out/frames/000006.png", "out/frames/000020.png"}},
      {"--info with --wav", "\"$2\" --info --wav w.wav " VIRDANIX_DATA_DIR "/virdanix.003", 2, "^virdanix-play: --info excludes --wav", {}, {"w.wav"}},
      {"--loop with --wav", "\"$2\" --loop --wav w.wav " VIRDANIX_DATA_DIR "/virdanix.003", 2, "^virdanix-play: --wav excludes --loop", {}, {"w.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root_ / "case";
    fs::create_directories(folder);
    const Outcome outcome = Run(folder, std::string("ulimit -f 400000; ulimit -t 120; ") + c.shell);
    EXPECT_EQ(outcome.code, c.code) << outcome.err;
    const std::string first = outcome.err.substr(0, outcome.err.find('\n'));
    EXPECT_TRUE(std::regex_search(first, std::regex(c.says))) << outcome.err;
    for (const char* file : c.kept) EXPECT_TRUE(fs::exists(folder / file)) << file;
    for (const char* file : c.notKept) EXPECT_FALSE(fs::exists(folder / file)) << file;
    fs::remove_all(folder);
  }
}

// What goes to stdout is output too: lost to a full device it fails the run with a line and code 4.
TEST_F(ProgramCases, StdoutLostToAFullDeviceIsAFailure) {
  struct stat full {};
  if (::stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "/dev/full is not the device";
  const struct {
    const char* shell;
    const char* says;
  } cases[] = {
      {"\"$0\" --record out --keys \"N @300 Esc\" >/dev/full", "virdanix: cannot write the end screen to stdout: No space"},
      {"\"$2\" --info " VIRDANIX_DATA_DIR "/virdanix.003 >/dev/full",
       "virdanix-play: cannot write the modules' facts to stdout: No space"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(root_, c.shell);
    EXPECT_EQ(outcome.code, 4) << c.shell;
    EXPECT_EQ(outcome.err.rfind(c.says, 0), 0u) << outcome.err;
    fs::remove_all(root_ / "out");
  }
}

TEST_F(ProgramCases, ACurrentFolderWithSomeDataFilesIsNamedAsTheReasonForAnother) {
  const fs::path partial = DataCopy("partial", [](const fs::path& d) { fs::remove(d / "virdanix.002"); });
  const Outcome outcome = Run(partial, "\"$0\" --record out --until 20");
  EXPECT_EQ(outcome.code, 3);
  EXPECT_NE(outcome.err.find("the current folder holds only virdanix.001 and virdanix.003 of the three data files, "
                             "so all three are taken from " VIRDANIX_DATA_DIR),
            std::string::npos)
      << outcome.err;
}

TEST_F(ProgramCases, AnOverlongArgumentIsCutInTheMessage) {
  const std::string token(100000, 'x');
  for (const std::string& arguments :
       {"\"$0\" --" + token, "\"$0\" --record out --keys " + token, "\"$0\" --record out --png-frames " + token,
        "\"$0\" --record out --until 1" + token, "\"$2\" --" + token}) {
    const Outcome outcome = Run(root_, arguments);
    EXPECT_EQ(outcome.code, 2) << arguments.substr(0, 40);
    EXPECT_LT(outcome.err.size(), 400u) << outcome.err.substr(0, 400);
    EXPECT_NE(outcome.err.find(std::string(60, 'x') + "..."), std::string::npos) << outcome.err.substr(0, 400);
  }
}

// A name the user gives may hold a terminal's escape sequences: every message that quotes one, on
// stderr or stdout, shows its control bytes as \xHH instead of letting them move the cursor.
TEST_F(ProgramCases, EveryMessageThatQuotesANameEscapesItsControlBytes) {
  // $n is a name with ESC [2J (clear the screen) in it, $m a module under such a name.
  const std::string setup = "n=$(printf \"e\\033[2Jx\"); m=\"$n.mod\"; cp " VIRDANIX_DATA_DIR "/virdanix.003 \"$m\"; ";
  const char* const commands[] = {
      "\"$2\" --info \"$m\"",
      "\"$2\" \"$m\" --seconds 1 --wav o.wav --force",
      "\"$2\" \"$m\" --seconds 1 --wav \"$n.wav\" -v --force",
      "touch \"$n.wav\"; \"$2\" \"$m\" --seconds 1 --wav \"$n.wav\"",
      "\"$2\" \"$m\" --subsong 9 --wav o.wav --force",
      "\"$2\" \"$m\" --wav \"$n/\"",
      "\"$2\" \"$m\" --wav \"$m\" --force",
      "\"$2\" \"$m\" --wav \"$n.wav\" --card-trace \"$n.wav\"",
      "\"$2\" \"$m\" --\"$n\"",
      "\"$2\" --info --playlist \"$n\"",
      "\"$0\" --record out --keys \"$n\"",
      "\"$0\" --record out --png-frames \"$n\"",
      "\"$0\" --window \"$n\"",
      "\"$0\" --data \"$n\"",
      "\"$0\" --until \"$n\"",
      "\"$0\" --\"$n\"",
      "\"$0\" --record \"$n\" --until 10 --card-trace \"$n/y/x\"",
      "mkdir \"$n\"; cp " VIRDANIX_DATA_DIR "/* \"$n\"; \"$0\" --data \"$n\" --record out --card-trace \"$n/virdanix.003\" --force",
      "\"$0\" --video \"$n.mp4\" --until 10 --card-trace \"$n.mp4\"",
      "touch \"$n.mp4\"; \"$0\" --video \"$n.mp4\" --until 10",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const fs::path folder = root_ / "case";
    fs::create_directories(folder);
    const Outcome outcome = Run(folder, "ulimit -t 60; " + setup + command + " 1>&2");
    EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err, "");
    fs::remove_all(folder);
  }
}

// A full disk, and a file-size limit (ulimit -f) taken as one, fail the run with one line and exit
// code 4, and leave no unfinished file, whichever program and whichever of its writers met it.
TEST_F(ProgramCases, AFullDiskFailsTheRunAndLeavesNoUnfinishedFile) {
  struct Case {
    const char* name;
    const char* shell;
    const char* says;
    std::vector<const char*> notKept;
  };
  const Case cases[] = {
      {"recorded run", "\"$0\" --record out --until 300", "^virdanix: cannot write out/audio.wav: File too large; ",
       {"out/audio.wav", "out/audio.wav.part"}},
      {"card trace", "\"$0\" --record out --until 3000 --card-trace trace.txt", "^virdanix: cannot write ",
       {"trace.txt", "trace.txt.part", "out/audio.wav"}},
      {"video", "\"$0\" --video show.mp4 --keys \"N @300 Esc\"",
       "^virdanix: cannot [a-z]+ show.mp4: File too large; show.mp4 was not made", {"show.mp4", "show.mp4.part"}},
      {"rendering", "\"$2\" -q --wav out.wav " VIRDANIX_DATA_DIR "/virdanix.003",
       "^virdanix-play: cannot write out.wav: File too large", {"out.wav", "out.wav.part"}},
  };
  for (const Case& c : cases) {
    for (const char* limit : {"trap \"\" XFSZ; ulimit -f 64", "ulimit -f 64"}) {
      SCOPED_TRACE(std::string(c.name) + ": " + limit);
      const Outcome outcome = Run(root_, std::string(limit) + "; exec timeout -s KILL 120 " + c.shell);
      EXPECT_EQ(outcome.code, 4) << outcome.err;
      EXPECT_TRUE(std::regex_search(outcome.err, std::regex(c.says))) << outcome.err;
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      for (const char* file : c.notKept) EXPECT_FALSE(fs::exists(root_ / file)) << file;
      fs::remove_all(root_ / "out");
    }
  }
}

// The live player holds the terminal in raw mode: every stop signal, Ctrl+\ among them, gives it back
// as it was, says where it stopped and exits with the signal's code.
TEST_F(ProgramCases, TheLivePlayerGivesTheTerminalBackHoweverItIsStopped) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    int terminal = -1;
    const pid_t player = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(player, 0);
    if (player == 0) {
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      ::execl(VIRDANIX_PLAY_PROGRAM, VIRDANIX_PLAY_PROGRAM, VIRDANIX_DATA_DIR "/virdanix.003", nullptr);
      ::_exit(127);
    }
    termios before{};
    ::tcgetattr(terminal, &before);
    std::string said;
    // Reads what the player writes until `done` holds or it writes no more (it has ended); a minute
    // at most, for a sanitized build on a loaded machine.
    const auto readUntil = [&](const std::function<bool()>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done() && std::chrono::steady_clock::now() < end) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char bytes[4096];
        const ssize_t got = ::read(terminal, bytes, sizeof bytes);
        if (got <= 0) return;
        said.append(bytes, static_cast<size_t>(got));
      }
    };
    // The place in the song is shown once the player plays, and it sets the terminal up before that.
    readUntil([&] { return said.find("pos ") != std::string::npos; });
    termios playing{};
    ::tcgetattr(terminal, &playing);
    EXPECT_EQ(playing.c_lflag & (ICANON | ECHO), 0u) << "not raw while playing: " << said;
    ::kill(player, signal);
    readUntil([] { return false; });
    int status = 0;
    ::waitpid(player, &status, 0);
    termios after{};
    ::tcgetattr(terminal, &after);
    ::close(terminal);
    EXPECT_TRUE(WIFEXITED(status)) << "died of a signal";
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
    EXPECT_NE(said.find("virdanix-play: stopped at "), std::string::npos) << said.substr(said.size() > 200 ? said.size() - 200 : 0);
  }
}

TEST_F(ProgramCases, ASignalEndsARecordedRunWithWhatItRenderedInPlace) {
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const Outcome outcome =
        Run(root_, std::string("env --default-signal=INT \"$0\" --record out --until 6000000 --png-frames all & run=$!; sleep 3; kill -") + signal +
                       " $run; (sleep 60; kill -KILL $run 2>/dev/null) & wait $run");
    EXPECT_EQ(outcome.code, std::string(signal) == "INT" ? 130 : 143) << outcome.err;
    std::smatch stopped;
    ASSERT_TRUE(std::regex_search(outcome.err, stopped,
                                  std::regex(std::string("stopped by SIG") + signal + " at frame ([0-9]+): out holds")))
        << outcome.err;
    const long frames = std::stol(stopped[1]);
    const std::string tsv = Read(root_ / "out" / "frames.tsv");
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), frames);
    EXPECT_TRUE(fs::exists(root_ / "out" / "frames" / "000001.png"));
    long pngs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_ / "out" / "frames")) {
      EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
      ++pngs;
    }
    EXPECT_EQ(pngs, frames);
    // The WAV's sizes describe the data it holds.
    const std::string wav = Read(root_ / "out" / "audio.wav");
    ASSERT_GT(wav.size(), 44u);
    const auto le32 = [&wav](size_t at) {
      return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 | uint32_t(uint8_t(wav[at + 2])) << 16 |
             uint32_t(uint8_t(wav[at + 3])) << 24;
    };
    EXPECT_EQ(le32(4), wav.size() - 8);
    EXPECT_TRUE(fs::exists(root_ / "out" / "console.txt"));
    fs::remove_all(root_ / "out");
  }
}

}  // namespace
}  // namespace virdanix::host
