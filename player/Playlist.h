#pragma once
// A playlist: a text file of module names, one a line, or a pipe that gives them. What is not one (a
// folder, a device, a module or other binary data given by mistake, megabytes of anything) is refused
// in one line instead of being read as names.
#include <filesystem>
#include <string>
#include <vector>

namespace virdanix::player {

// The names in `playlist`, each trimmed of white space at both ends, without empty lines, lines
// starting with '#' and a UTF-8 byte order mark. Throws std::runtime_error saying why when the file
// cannot be read or is not text.
std::vector<std::string> PlaylistLines(const std::filesystem::path& playlist);

}  // namespace virdanix::player
