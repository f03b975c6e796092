#pragma once
// `virdanix --video FILE`: the program in virtual time with scripted keys, as a recorded run, made
// into one video file with its sound; with --record DIR the run's files are written as well, the same
// bytes as without the video.
#include <filesystem>
#include <iosfwd>

#include "host/run/ShowOptions.h"

namespace virdanix::host::video {

// How long the end screen stays in the video, in frames: 3 seconds.
inline constexpr uint32_t kEndScreenFrames = 211;

// Writes FILE under a temporary name and puts it in place when complete; prints the end screen on
// `out`; returns the program's return code, or kExitStopped (--until), kExitFailed, kExitUsage (a
// file name that makes no video) or ExitForSignal of host/process/ExitCodes.h.
int RunVideo(const run::ShowOptions& options, const std::filesystem::path& dataDir, std::ostream& out,
             std::ostream& err);

}  // namespace virdanix::host::video
