#pragma once
// One module made ready to play: checked, reachable by the emulated DOS, its length measured.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "player/ModuleFile.h"
#include "player/ModuleFolder.h"
#include "player/PlayMachine.h"

namespace virdanix::play {

struct Song {
  std::filesystem::path path;
  ModuleFile file;
  std::unique_ptr<ModuleFolder> folder;
  SongMeasure length;  // of all the passes asked for, or the seconds asked for
  uint32_t passes = 1;
  bool lengthAsked = false;
};

// Null, after one line on `err` naming the file and why, when it cannot be played. With `seconds`
// that is the length; without, MeasureLength() finds it.
std::unique_ptr<Song> PrepareSong(const std::filesystem::path& path, uint32_t passes, std::optional<double> seconds,
                                  std::ostream& err);

// The length of the passes asked for, unless the length was given. Live, it runs while the song
// already plays, so that the sound starts at once.
void MeasureLength(Song& song);

// What a player shows before playing, one fact a line, with the card as the replay set it up.
std::string HeaderText(const Song& song, double cardRate, unsigned activeVoices);

// True when `output` is the module itself (the same file by device and inode, whatever the name).
bool IsSameFile(const Song& song, const std::filesystem::path& output);

}  // namespace virdanix::play
