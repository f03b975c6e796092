/*
 * Runs the program on the PC in virtual time. At each retrace it calls atRetrace, then feeds the
 * key bytes now due, then throws out of the program's code once `until` is reached. The onRetrace
 * hook lives only for this call: Unhook clears it on every exit, including an exception thrown by
 * atRetrace, which passes through here uncaught.
 */
#include "host/run/ScriptedRun.h"

#include "machine/KeyboardController.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "machine/VirtualTimeHost.h"
#include "shell/Program.h"

namespace virdanix::host::run {
namespace {

// Leaves the program's code from inside a wait, the way DOS function 4Ch does.
struct StopAtFrame {};

}  // namespace

ScriptedRunResult RunScripted(machine::Pc& pc, machine::VirtualTimeHost& host, std::span<const keys::KeyEvent> keys,
                              std::optional<uint32_t> until, const std::function<void(uint32_t frame)>& atRetrace,
                              const shell::ProgramWatch& watch) {
  ScriptedRunResult result;
  size_t nextKey = 0;
  const auto pressKeysDue = [&](uint32_t frame) {
    // Stops at the first key that is not yet due, so keys must be in frame order; a key listed
    // after a later one waits for it.
    for (; nextKey < keys.size() && keys[nextKey].frame <= frame; ++nextKey) {
      for (uint8_t byte : keys::KeyBytes(keys[nextKey].key, keys[nextKey].down)) pc.keyboard().PushByte(byte);
    }
  };
  host.onRetrace = [&](uint64_t frameNumber) {
    const auto frame = static_cast<uint32_t>(frameNumber);
    result.frames = frame;
    if (result.pictureFrame == 0 && !pc.vga().IsTextMode()) result.pictureFrame = frame;
    if (atRetrace) atRetrace(frame);
    // Keys due at this frame are pushed after atRetrace, so the recorded frame does not see them
    // yet.
    pressKeysDue(frame);
    // Thrown after atRetrace, so the last frame is still recorded.
    if (until && frame >= *until) throw StopAtFrame{};
  };
  struct Unhook {
    machine::VirtualTimeHost& host;
    ~Unhook() { host.onRetrace = nullptr; }
  } unhook{host};
  // Keys at frame 0 are in the keyboard before the program starts.
  pressKeysDue(0);
  try {
    shell::RunProgram(pc, watch);
    // A normal return keeps code at its default; a DOS exit brings its own code.
    result.ended = true;
  } catch (const machine::ProgramExit& exit) {
    result.ended = true;
    result.code = exit.code;
  } catch (const StopAtFrame&) {
  }
  return result;
}

}  // namespace virdanix::host::run
