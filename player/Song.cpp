/*
 * Builds a Song from a path and options, finds its sub-songs and length, and formats the text a
 * player prints about it. PrepareSong checks the file and opens its folder, reporting any
 * std::runtime_error as one escaped line and a null result. MeasureLength then fills subsongs and
 * length in place on that Song, searching only as far as it needs. HeaderText relies on what
 * MeasureLength filled in, so the calls run in that order, and InstrumentsText reads the header
 * alone.
 */
#include "player/Song.h"


#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "host/process/EchoedText.h"
#include "player/Progress.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

// Only std::runtime_error is caught; the Song is returned only once every field is set, and
// length.seconds changes only when seconds were given.
std::unique_ptr<Song> PrepareSong(const std::filesystem::path& path, uint32_t passes, std::optional<double> seconds,
                                  std::ostream& err, unsigned subsong, music::ReplayRules rules) {
  try {
    auto song = std::make_unique<Song>();
    song->path = path;
    song->rules = rules;
    song->file = CheckModuleFile(path, rules);
    song->folder = std::make_unique<ModuleFolder>(path);
    song->passes = passes;
    song->subsong = subsong;
    song->lengthAsked = seconds.has_value();
    if (seconds) song->length.seconds = *seconds;
    return song;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << host::process::EscapedText(error.what()) << '\n';
    return nullptr;
  }
}

bool MeasureLength(Song& song, std::ostream& err, bool allSubsongs) {
  // The main song begins at the song's beginning: a rendering of it needs no other sub-song's pass.
  const bool findSubsongs = allSubsongs || song.subsong > 0;
  // A search is skipped once all sub-songs are known, and when the one chosen is already among
  // those found.
  if (findSubsongs && !song.allSubsongsFound && (allSubsongs || song.subsong >= song.subsongs.size())) {
    // For subsong 2 (the third), wanted is 3; if FindSubsongs returns only 2, fewer than asked
    // means the module has no more, so allSubsongsFound becomes true. With allSubsongs, wanted is
    // the maximum and the list is always complete.
    const size_t wanted = allSubsongs ? std::numeric_limits<size_t>::max() : size_t{song.subsong} + 1;
    song.subsongs = FindSubsongs(*song.folder, song.rules, wanted);
    song.allSubsongsFound = song.subsongs.size() < wanted || allSubsongs;
  }
  // For subsong 3 in a module with 2, the line ends "has 2 sub-songs; there is no sub-song 4".
  if (findSubsongs && song.subsong >= song.subsongs.size()) {
    err << "virdanix-play: " << host::process::EscapedText(platform::Utf8Text(song.path)) << " has " << song.subsongs.size()
        << (song.subsongs.size() == 1 ? " sub-song" : " sub-songs") << "; there is no sub-song " << song.subsong + 1
        << '\n';
    return false;
  }
  // A given length is kept, though the sub-songs above are still found so that Bounds() and the
  // header know them.
  if (song.lengthAsked) return true;
  const bool found = song.subsong < song.subsongs.size();
  // One pass of a found sub-song reuses the length its search measured; more passes, or a sub-song
  // not found, are measured anew from Bounds().
  song.length = found && song.passes == 1 ? song.subsongs[song.subsong].length
                                          : MeasurePasses(*song.folder, song.rules, song.passes, song.Bounds());
  return true;
}

std::string RulesText(const Song& song) {
  if (song.rules == music::ReplayRules::kIntro) return "the intro's (--replay intro)";
  return song.file.header.channels == 4 ? "tracker (the 4-channel Amiga tracker's)"
                                        : "tracker (the PC trackers' for this module)";
}

std::string HeaderText(const Song& song, double cardRate, unsigned activeVoices, bool allSubsongs) {
  const ModuleHeader& h = song.file.header;
  std::ostringstream text;
  text << "file     " << host::process::EscapedText(platform::Utf8Text(song.path)) << '\n';
  text << "title    " << (h.title.empty() ? "(none)" : h.title) << '\n';
  text << "format   " << h.format << ", " << h.channels << " channels, " << h.instruments << " instruments ("
       << h.instrumentsWithData << " with data)\n";
  text << "orders   " << h.songLength << '\n';
  text << "rules    " << RulesText(song) << '\n';
  // The table appears only with allSubsongs and more than one sub-song; otherwise one line names
  // the sub-song played when it is not the first or there are several, adding "of N" only when the
  // count is complete.
  if (allSubsongs && song.subsongs.size() > 1) {
    text << "sub-songs " << song.subsongs.size() << '\n';
    for (size_t i = 0; i < song.subsongs.size(); ++i) {
      const Subsong& s = song.subsongs[i];
      char line[96];
      // Each row fits the 96-byte buffer, with snprintf cutting anything longer, e.g. "   2  from
      // position 12   " followed by the time, with "over " first when that length was cut.
      std::snprintf(line, sizeof line, "  %2zu  from position %-3u  %s%s\n", i + 1, unsigned{s.bounds.start},
                    s.length.cut ? "over " : "", TimeText(s.length.seconds, true).c_str());
      text << line;
    }
  } else if (song.subsong > 0 || song.subsongs.size() > 1) {
    text << "sub-song " << song.subsong + 1;
    if (song.allSubsongsFound) text << " of " << song.subsongs.size();
    text << ", from position " << song.Bounds().start << '\n';
  }
  text << "length   " << (song.length.cut ? "over " : "") << TimeText(song.length.seconds, true);
  if (song.lengthAsked) {
    text << " (as asked)\n";
  } else {
    // Shows "(one pass" or, for 3, "(3 passes", closed after the optional sub-song number.
    text << (song.passes == 1 ? " (one pass" : " (" + std::to_string(song.passes) + " passes");
    if (allSubsongs && song.subsong > 0) text << " of sub-song " << song.subsong + 1;
    text << ")\n";
  }
  text << "card     " << std::lround(cardRate) << " Hz, " << activeVoices << " active voices\n";
  return text.str();
}

// Names are looked up by instrument index: a missing or empty name prints nothing, not even the
// two-space gap. %+8d always shows the finetune's sign, e.g. "+0" or "-3".
std::string InstrumentsText(const ModuleHeader& header) {
  std::string text = "instruments\n   #  length  loop at  loop length  finetune  volume  name\n";
  for (size_t i = 0; i < header.instrumentFacts.size(); ++i) {
    const ModuleHeader::Instrument& facts = header.instrumentFacts[i];
    const std::string name = i < header.sampleNames.size() ? header.sampleNames[i] : std::string();
    char line[160];
    std::snprintf(line, sizeof line, "  %2zu  %6u  %7u  %11u  %+8d  %6u%s%s\n", i + 1, facts.length, facts.loopStart,
                  facts.loopLength, facts.finetune, facts.volume, name.empty() ? "" : "  ", name.c_str());
    text += line;
  }
  return text;
}

}  // namespace virdanix::player
