#pragma once
// `virdanix --record DIR`: the program in virtual time with scripted keys, no window and no sound
// device. Two runs with the same arguments write the same bytes.
#include <filesystem>
#include <iosfwd>

#include "host/CommandLine.h"
#include "host/LiveRun.h"

namespace virdanix::host {

// Exit code of a recorded run that --until stopped (one that cannot write its files ends with
// kExitFailed of LiveRun.h).
inline constexpr int kExitStopped = 3;

// Writes DIR/frames.tsv, DIR/console.txt, DIR/audio.wav, the chosen DIR/frames/NNNNNN.png and the card
// trace; prints the end screen on `out`; returns the program's return code, or the codes above.
int RunRecorded(const Options& options, const std::filesystem::path& dataDir, std::ostream& out,
                std::ostream& err);

}  // namespace virdanix::host
