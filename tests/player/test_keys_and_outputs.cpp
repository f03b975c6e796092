// The live keys as a terminal sends them, and where several files are rendered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "player/Player.h"
#include "player/Terminal.h"

namespace virdanix::player {
namespace {

// Every key of a read counts, and an escape sequence is one key however many characters it holds:
// F5, Ctrl+Right or Shift+Up is none of the player's, not the digits or letters in it.
TEST(TerminalKeys, DecodeWhatTerminalsSend) {
  const KeyPress none{}, quit{Key::kQuit}, right{Key::kRight};
  const auto mute = [](unsigned channel) { return KeyPress{Key::kMute, channel}; };
  struct Case {
    std::string bytes;
    std::vector<KeyPress> keys;
  };
  const Case cases[] = {
      {" ", {{Key::kPause}}},
      {"q", {quit}},
      {"\x1b", {quit}},
      {"\x1b[C", {right}},
      {"\x1b[D", {{Key::kLeft}}},
      {"\x1bOC", {right}},
      {"\x1b[A", {{Key::kGainUp}}},
      {"\x1bOB", {{Key::kGainDown}}},
      {"+-", {{Key::kGainUp}, {Key::kGainDown}}},
      {"190", {mute(0), mute(8), mute(9)}},
      {"np", {{Key::kNext}, {Key::kPrevious}}},
      {"h?i", {{Key::kHelp}, {Key::kHelp}, {Key::kSamples}}},
      {"><.,", {{Key::kNextSubsong}, {Key::kPreviousSubsong}, {Key::kNextSubsong}, {Key::kPreviousSubsong}}},
      {"x\x1b[Z", {none, none}},
      {"\x1b" "1\x1b" "0!", {{Key::kSolo, 0}, {Key::kSolo, 9}, {Key::kUnmuteAll}}},
      {"[]\x1b[1;2D\x1b[1;2C", {{Key::kBack}, {Key::kForward}, {Key::kBack}, {Key::kForward}}},
      {"l", {{Key::kLoop}}},
      {"\x1b[15~", {none}},
      {"\x1b[1;5C", {none}},
      {"\x1b[1;2A", {none}},
      {"\x1b[C\x1b[C\x1b[C\x1b[C", {right, right, right, right}},
      {"12\x1b[Cq\x1b", {mute(0), mute(1), right, quit, quit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const std::vector<KeyPress> keys = DecodeKeys(c.bytes);
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << i;
      EXPECT_EQ(keys[i].channel, c.keys[i].channel) << i;
    }
  }
}

// A sequence that comes in two reads waits for its rest instead of being an Escape.
TEST(TerminalKeys, ASequenceInPieces) {
  KeyDecoder decoder("xterm");
  decoder.Push("\x1b[", 2);
  EXPECT_TRUE(decoder.Take(false).empty());
  EXPECT_TRUE(decoder.Waiting());
  decoder.Push("C", 1);
  const std::vector<KeyPress> keys = decoder.Take(false);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, Key::kRight);
}

// Several files into a folder or a pattern; an entry that names a sub-song has it in its name.
TEST(Outputs, NamesForSeveralFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  struct Case {
    std::string wav;
    size_t count;
    std::optional<unsigned> subsong;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {"out.wav", 1, std::nullopt, "out.wav"},
      {"out.wav", 2, std::nullopt, std::nullopt},
      {"%n-%f.wav", 2, std::nullopt, "2-song.wav"},
      {"x/%f.wav", 2, std::nullopt, "x/song.wav"},
      {"renders/", 2, std::nullopt, "renders/song.wav"},
      {folder.string(), 1, std::nullopt, folder / "song.wav"},
      {"renders/", 2, 1u, "renders/song-2.wav"},
      {"%f.wav", 2, 2u, "song-3.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wav);
    EXPECT_EQ(OutputFor(c.wav, {"mods/song.mod", c.subsong}, 1, c.count), c.expected);
  }
}

// A playlist line may name a sub-song; a file whose own name ends so is still that file.
TEST(Playlist, EntriesAndSubsongs) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("virdanix-playlist-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "named#2.mod");
  std::ofstream(folder / "song.mod#2");
  struct Case {
    std::string line;
    ModuleEntry expected;
  };
  const Case cases[] = {
      {"a.mod", {folder / "a.mod", std::nullopt}},
      {"a.mod#3", {folder / "a.mod", 2u}},
      {"/music/b.mod#12", {folder / "/music/b.mod", 11u}},  // as it is (on Windows, on the folder's drive)
      {"named#2.mod", {folder / "named#2.mod", std::nullopt}},
      {"song.mod#2", {folder / "song.mod#2", std::nullopt}},
      {"c.mod#0", {folder / "c.mod#0", std::nullopt}},
      {"c.mod#two", {folder / "c.mod#two", std::nullopt}},
      {"c.mod#", {folder / "c.mod#", std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PlaylistEntry(c.line, folder), c.expected);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace virdanix::player
