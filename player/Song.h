#pragma once
// One module made ready to play: checked, reachable by the emulated DOS, its sub-songs found and the
// length of the one chosen measured.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/ModuleFile.h"
#include "player/ModuleFolder.h"
#include "player/PlayMachine.h"
#include "player/Subsongs.h"

namespace virdanix::player {

struct Song {
  std::filesystem::path path;
  ModuleFile file;
  std::unique_ptr<ModuleFolder> folder;
  std::vector<Subsong> subsongs;  // found by MeasureLength(): all, or up to the one played
  bool allSubsongsFound = false;
  unsigned subsong = 0;           // the one played, from 0
  SongMeasure length;             // of all the passes asked for, or the seconds asked for
  uint32_t passes = 1;
  bool lengthAsked = false;
  music::ReplayRules rules = music::ReplayRules::kTracker;

  // Where the sub-song played begins; the song's beginning until the sub-songs are found.
  SubsongBounds Bounds() const { return subsong < subsongs.size() ? subsongs[subsong].bounds : SubsongBounds{}; }
};

// Null, after one line on `err` naming the file and why, when it cannot be played. With `seconds`
// that is the length; without, MeasureLength() finds it. `subsong` counts from 0.
std::unique_ptr<Song> PrepareSong(const std::filesystem::path& path, uint32_t passes, std::optional<double> seconds,
                                  std::ostream& err, unsigned subsong = 0,
                                  music::ReplayRules rules = music::ReplayRules::kTracker);

// Finds the sub-songs, all of them or (for a rendering, which needs no more) up to the one played,
// and the length of the passes asked for of that one, unless the length was given. Live, it runs
// while the song's first sub-song already plays, so that the sound starts at once. False, after one
// line on `err`, when the sub-song chosen is not in the module.
bool MeasureLength(Song& song, std::ostream& err, bool allSubsongs = true);

// What a player shows before playing, one fact a line, with the card as the replay set it up. With
// `allSubsongs` every sub-song's start and length, else the one played where there are several.
std::string HeaderText(const Song& song, double cardRate, unsigned activeVoices, bool allSubsongs = false);

// Every instrument, the empty ones too, a line each: its number, length, loop start and length (in
// bytes), finetune, volume and name.
std::string InstrumentsText(const ModuleHeader& header);


}  // namespace virdanix::player
