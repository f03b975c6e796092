#pragma once
// Videos are made by virdanix-video, a program beside virdanix: FFmpeg's libraries, and the hundred
// more they load, would otherwise cost every live and recorded show tens of milliseconds and
// twenty-odd megabytes before its first frame.
namespace virdanix::app {

// Runs virdanix-video in this process with the same arguments; returns only when that fails, after
// saying so in one line, with the exit code for it.
int HandOverToVideo(int argc, const char* const* argv);

}  // namespace virdanix::app
