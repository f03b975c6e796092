#include "player/Playlist.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "host/process/EchoedText.h"

namespace virdanix::player {
namespace {

// Text holds no control bytes but tabs and line breaks; a module or an archive does at once.
bool IsText(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view line) {
  constexpr std::string_view kSpace = " \t\r\f\v";
  const size_t first = line.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::vector<std::string> PlaylistLines(const std::filesystem::path& playlist) {
  const std::string name = host::process::EscapedText(playlist.string());
  std::error_code error;
  if (std::filesystem::is_directory(playlist, error)) {
    throw std::runtime_error("the playlist " + name + " is a folder; name its modules instead, as " + name + "/*.mod");
  }
  std::ifstream in(playlist, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the playlist " + name);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!IsText(text)) {
    throw std::runtime_error("the playlist " + name +
                             " is not a text file of module names; a module is played when named without --playlist");
  }
  std::string_view rest(text);
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::vector<std::string> lines;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = Trimmed(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.front() != '#') lines.emplace_back(line);
  }
  return lines;
}

}  // namespace virdanix::player
