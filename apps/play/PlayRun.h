#pragma once
// Playing a module: live to the sound device, or rendered into a WAV file in virtual time.
#include <atomic>
#include <iosfwd>

#include "PlayCommandLine.h"

namespace virdanix::play {

// Both return the program's exit code; `stop` (Ctrl+C) ends either early and cleanly.
int PlayLive(const PlayOptions& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);
int RenderWav(const PlayOptions& options, std::ostream& err, const std::atomic<bool>& stop);

}  // namespace virdanix::play
