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

TEST(TerminalKeys, DecodeWhatTerminalsSend) {
  struct Case {
    std::string bytes;
    Key key;
    unsigned channel;
  };
  const Case cases[] = {
      {" ", Key::kPause, 0},        {"q", Key::kQuit, 0},         {"\x1b", Key::kQuit, 0},
      {"\x1b[C", Key::kRight, 0},   {"\x1b[D", Key::kLeft, 0},    {"\x1bOC", Key::kRight, 0},
      {"\x1b[A", Key::kGainUp, 0},  {"\x1b[B", Key::kGainDown, 0}, {"+", Key::kGainUp, 0},
      {"-", Key::kGainDown, 0},     {"1", Key::kMute, 0},         {"9", Key::kMute, 8},
      {"0", Key::kMute, 9},         {"n", Key::kNext, 0},         {"p", Key::kPrevious, 0},
      {"h", Key::kHelp, 0},         {"x", Key::kNone, 0},         {"\x1b[Z", Key::kNone, 0},
      {">", Key::kNextSubsong, 0},  {"<", Key::kPreviousSubsong, 0}, {".", Key::kNextSubsong, 0},
      {"i", Key::kSamples, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    size_t used = 0;
    const KeyPress press = DecodeKey(c.bytes, used);
    EXPECT_EQ(press.key, c.key);
    EXPECT_EQ(used, c.bytes.size());
    if (c.key == Key::kMute) {
      EXPECT_EQ(press.channel, c.channel);
    }
  }
}

// Keys typed quickly or pasted arrive in one read; each counts.
TEST(TerminalKeys, SeveralInOneRead) {
  std::string bytes = "12\x1b[Cq\x1b";
  std::vector<Key> keys;
  while (!bytes.empty()) {
    size_t used = 0;
    keys.push_back(DecodeKey(bytes, used).key);
    bytes.erase(0, used);
  }
  EXPECT_EQ(keys, (std::vector<Key>{Key::kMute, Key::kMute, Key::kRight, Key::kQuit, Key::kQuit}));
}

TEST(Outputs, NamesForSeveralFiles) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  struct Case {
    std::string wav;
    size_t count;
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {"out.wav", 1, "out.wav"},
      {"out.wav", 2, std::nullopt},
      {"%n-%f.wav", 2, "2-song.wav"},
      {"x/%f.wav", 2, "x/song.wav"},
      {"renders/", 2, "renders/song.wav"},
      {folder.string(), 1, folder / "song.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wav);
    EXPECT_EQ(OutputFor(c.wav, "mods/song.mod", 1, c.count), c.expected);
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
      {"/music/b.mod#12", {"/music/b.mod", 11u}},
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
