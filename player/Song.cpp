#include "player/Song.h"

#include <sys/stat.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "host/process/EchoedText.h"
#include "player/Progress.h"

namespace virdanix::play {

std::unique_ptr<Song> PrepareSong(const std::filesystem::path& path, uint32_t passes, std::optional<double> seconds,
                                  std::ostream& err) {
  try {
    auto song = std::make_unique<Song>();
    song->path = path;
    song->file = CheckModuleFile(path);
    song->folder = std::make_unique<ModuleFolder>(path);
    song->passes = passes;
    song->lengthAsked = seconds.has_value();
    if (seconds) song->length.seconds = *seconds;
    return song;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << host::EscapedText(error.what()) << '\n';
    return nullptr;
  }
}

void MeasureLength(Song& song) {
  if (!song.lengthAsked) song.length = MeasurePasses(*song.folder, song.passes);
}

std::string HeaderText(const Song& song, double cardRate, unsigned activeVoices) {
  const ModuleHeader& h = song.file.header;
  std::ostringstream text;
  text << "file     " << song.path.string() << '\n';
  text << "title    " << (h.title.empty() ? "(none)" : h.title) << '\n';
  text << "format   " << h.format << ", " << h.channels << " channels, " << h.instruments << " instruments ("
       << h.instrumentsWithData << " with data)\n";
  text << "orders   " << h.songLength << '\n';
  text << "length   " << (song.length.cut ? "over " : "") << TimeText(song.length.seconds, true);
  if (song.lengthAsked) {
    text << " (as asked)\n";
  } else {
    text << (song.passes == 1 ? " (one pass)" : " (" + std::to_string(song.passes) + " passes)") << '\n';
  }
  text << "card     " << std::lround(cardRate) << " Hz, " << activeVoices << " active voices\n";
  return text.str();
}

bool IsSameFile(const Song& song, const std::filesystem::path& output) {
  struct stat status {};
  return ::stat(output.c_str(), &status) == 0 && status.st_dev == song.file.device && status.st_ino == song.file.inode;
}

}  // namespace virdanix::play
