#pragma once
// Names as UTF-8 text, the form they take in the programs' arguments, playlists and messages on every
// system. Linux takes a name's bytes as they are. Windows keeps names in wide characters, and its
// narrow conversions (std::filesystem's string(), a path made from a std::string) go through the ANSI
// code page, which holds few of them: a Greek or CJK name is mangled or throws there.
#include <filesystem>
#include <string>
#include <string_view>

namespace virdanix::platform {

// The file that UTF-8 `text` names. On Windows text that is not UTF-8 is read in the ANSI code page,
// as a playlist saved by an older editor is.
std::filesystem::path PathFromUtf8(std::string_view text);

// The path's name as UTF-8, for a message or for text a name is made from.
std::string Utf8Text(const std::filesystem::path& path);

}  // namespace virdanix::platform
