#pragma once
// How every program of the project ends, as its exit code; each program's --help lists the ones it uses.
#include <csignal>

namespace virdanix::host::process {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitNoDisplay = 1;   // virdanix: no window can be opened
inline constexpr int kExitUnplayable = 1;  // virdanix-play: a module could not be played
inline constexpr int kExitUsage = 2;       // a command line that cannot be carried out
inline constexpr int kExitStopped = 3;     // a run in virtual time stopped at --until before the program ended
inline constexpr int kExitFailed = 4;      // an output could not be written

// A run ended by a signal, as a shell reports it: 130 for Ctrl+C, 143 for SIGTERM, 129 for SIGHUP,
// 131 for Ctrl+\ in the live player.
constexpr int ExitForSignal(int signal) { return 128 + signal; }

}  // namespace virdanix::host::process
