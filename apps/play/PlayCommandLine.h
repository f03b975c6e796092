#pragma once
// The command line of virdanix-play.
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace virdanix::play {

struct PlayOptions {
  std::filesystem::path module;
  std::optional<std::filesystem::path> wav;        // render in virtual time into this file
  std::optional<double> seconds;                    // length; one pass of the song without it
  std::optional<std::filesystem::path> cardTrace;  // every card register access, as text
};

struct PlayCommandLine {
  PlayOptions options;
  std::optional<int> exitCode;  // set when the program is to end at once (help, version, bad options)
};

PlayCommandLine ParsePlayCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace virdanix::play
