#pragma once
// The terminal as the live player uses it: keys one at a time with no echo while it plays, and the
// settings it had put back however the player ends (its destructor runs on quit, end, error and on
// SIGINT/SIGTERM, which only ask the play loop to stop).
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace virdanix::play {

enum class Key { kNone, kPause, kQuit, kLeft, kRight, kGainUp, kGainDown, kMute, kNext, kPrevious, kHelp };

struct KeyPress {
  Key key = Key::kNone;
  unsigned channel = 0;  // for kMute: 0 to 9 (keys 1 to 9, then 0)
};

// What the bytes of one read mean; `bytes` is what the terminal delivered at once, so an Escape
// alone is Escape and ESC [ C is the Right key.
KeyPress DecodeKey(const std::string& bytes);

class RawTerminal {
 public:
  explicit RawTerminal(int descriptor);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // The next key, waiting at most `timeout`.
  KeyPress ReadKey(std::chrono::milliseconds timeout);

 private:
  int descriptor_;
  termios saved_{};
  bool restore_ = false;
};

}  // namespace virdanix::play
