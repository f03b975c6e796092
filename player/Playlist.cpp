/*
 * Reads a playlist's bytes under a size cap while watching for a stop signal, refusing folders,
 * devices and binary data, then splits the text into trimmed names. Blank lines, lines starting
 * with '#' and a leading UTF-8 byte order mark are dropped. PlaylistText holds the descriptor in a
 * local Closer, so it is closed on each return and each throw after a successful open.
 */
#include "player/Playlist.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "host/process/EchoedText.h"
#include "host/process/StopSignals.h"
#include "platform/Files.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {
namespace {

// Far beyond any list of modules a person keeps, and little memory.
constexpr size_t kLongestPlaylist = size_t{16} << 20;

// Text holds no control bytes but tabs and line breaks; a module or an archive does at once.
bool IsText(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // Carriage returns count as text, so files with CRLF line ends pass; Trimmed later removes the
    // '\r'.
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view line) {
  constexpr std::string_view kSpace = " \t\r\f\v";
  const size_t first = line.find_first_not_of(kSpace);
  // A line that is all white space yields an empty view, which PlaylistLines drops.
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kSpace) - first + 1);
}

// The bytes of the playlist, at most kLongestPlaylist of them. A FIFO (`--playlist <(ls *.mod)`) is
// read as its writer writes, and a stop signal ends the wait; a device is no list.
std::string PlaylistText(const std::filesystem::path& playlist, const std::string& name) {
  const int descriptor = platform::OpenToRead(playlist);
  // errno is read right after the failed open, before any other call can change it.
  if (descriptor < 0) throw std::runtime_error("cannot read the playlist " + name + ": " + std::strerror(errno));
  struct Closer {
    int descriptor;
    ~Closer() { ::close(descriptor); }
  } closer{descriptor};
  struct stat status {};
  ::fstat(descriptor, &status);
  if (S_ISDIR(status.st_mode)) {
    throw std::runtime_error("the playlist " + name + " is a folder; name its modules instead, as " + name + "/*.mod");
  }
  // Only regular files and FIFOs are read; any other kind of file is refused as a device.
  if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    throw std::runtime_error("the playlist " + name + " is a device, not a text file of module names");
  }
  std::string text;
  char block[1 << 14];
  for (;;) {
    // The timeout keeps a silent FIFO writer from holding off the stop check beyond one wait.
    const int polled = platform::WaitToRead(descriptor, 100);
    if (host::process::StopSignals::Requested()) throw std::runtime_error("stopped while reading the playlist " + name);
    // A timeout or a poll error just loops back to the stop check.
    if (polled <= 0) continue;
    const ssize_t got = platform::ReadSome(descriptor, block, sizeof block);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) throw std::runtime_error("cannot read the playlist " + name + ": " + std::strerror(errno));
    // A read of zero bytes, the end of the file or a closed writer, ends the text.
    if (got == 0) return text;
    text.append(block, static_cast<size_t>(got));
    // The cap is tested after appending, so the text may pass it by up to one block before the
    // throw.
    if (text.size() > kLongestPlaylist) {
      throw std::runtime_error("the playlist " + name + " is longer than " + std::to_string(kLongestPlaylist >> 20) +
                               " MiB; a playlist is a text file of module names");
    }
  }
}

}  // namespace

std::vector<std::string> PlaylistLines(const std::filesystem::path& playlist) {
  const std::string name = host::process::EscapedText(platform::Utf8Text(playlist));
  const std::string text = PlaylistText(playlist, name);
  if (!IsText(text)) {
    throw std::runtime_error("the playlist " + name +
                             " is not a text file of module names; a module is played when named without --playlist");
  }
  std::string_view rest(text);
  // The byte order mark is removed only at the very start of the text.
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trimmed(rest.substr(0, end));
    // A last line with no line break is taken whole, and rest becomes empty.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // The '#' test comes after trimming, so indented comment lines are dropped too.
    if (!line.empty() && line.front() != '#') lines.emplace_back(line);
  }
  return lines;
}

}  // namespace virdanix::player
