#pragma once
// The program in virtual time with scripted keys: the common part of a recorded run, a video, the
// page's scripted mode and the recording benchmark.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "host/keys/KeyScript.h"
#include "shell/Program.h"

namespace virdanix::machine {
class Pc;
class VirtualTimeHost;
}  // namespace virdanix::machine

namespace virdanix::host::run {

struct ScriptedRunResult {
  bool ended = false;   // the program ended (false: stopped at `until`)
  uint8_t code = 0;     // its return code
  uint32_t frames = 0;  // retraces since the start
  uint32_t pictureFrame = 0;  // the first retrace with the show's picture up (planar mode), 0 for none
};

// Thrown out of `atRetrace` when a stop signal asks (process::StopSignals): the run ends after the
// frame it is in, with its files complete up to there, instead of dying with them half written.
struct StoppedBySignal {
  int signal = 0;
};

// Runs the program on `pc`, whose host is `host`. At each retrace, `atRetrace` sees the frame first,
// then the keys due at it are pressed; the keys of frame 0 are pressed before the program starts.
// A run that has not ended by frame `until` stops there. `watch` is told of the program (shell::RunProgram).
ScriptedRunResult RunScripted(machine::Pc& pc, machine::VirtualTimeHost& host, std::span<const keys::KeyEvent> keys,
                              std::optional<uint32_t> until, const std::function<void(uint32_t frame)>& atRetrace,
                              const shell::ProgramWatch& watch = {});

}  // namespace virdanix::host::run
