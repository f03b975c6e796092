#pragma once
// The frame of every content tool: its command line parsed by CLI11 like the programs', then its
// work, with any failure turned into one line on stderr.
#include <CLI/CLI.hpp>

#include <functional>

namespace virdanix::tools::visuals {

// Parses the command line into the options bound on `app` (named after the tool), then returns
// run()'s exit code. --help prints the help and returns 0; a bad command line returns 2 and a thrown
// error 1, each after one line "NAME: message".
int RunTool(CLI::App& app, const std::function<int()>& run, int argc, char** argv);

}  // namespace virdanix::tools::visuals
