#pragma once
// A recorded run's keys: a script of key names and waits, turned into key events at frame numbers.
// Frame 0 is the start of the run, frame k the k-th vertical retrace after it.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/keys/Keys.h"

namespace virdanix::host::keys {

// How long a scripted key stays down.
inline constexpr uint32_t kKeyHoldFrames = 5;
// The last frame a script or a run can name: 24 hours of frames at 70.086 a second, which bounds
// what one run writes (its audio.wav about 15 GB).
inline constexpr uint32_t kLastFrame = 6'055'430;

struct KeyEvent {
  uint32_t frame = 0;
  PcKey key;
  bool down = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Thrown for a script that cannot be read; the message says which token and why.
class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct KeyScript {
  std::vector<KeyEvent> events;  // in time order
  uint32_t end = 0;              // the frame where its last token leaves the script
};

// Tokens separated by white space, run in order from frame 0: a key name presses that key now and
// releases it kKeyHoldFrames later, and the next token starts at the release; "@N" waits until
// frame N (not earlier than where the script already is); "+N" waits N frames. No frame beyond
// kLastFrame.
KeyScript ReadKeyScript(std::string_view script);
// The events of ReadKeyScript alone.
std::vector<KeyEvent> ParseKeyScript(std::string_view script);

}  // namespace virdanix::host::keys
