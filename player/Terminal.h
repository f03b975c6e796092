#pragma once
// The terminal as the live player uses it: keys one at a time with no echo while it plays, and the
// settings it had put back however the player ends (its destructor runs on quit, end, error and on
// the stop signals, Ctrl+\ among them while it is raw, which only ask the play loop to stop).
#ifndef _WIN32
#include <termios.h>
#endif

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/process/StopSignals.h"

namespace virdanix::player {

enum class Key {
  kNone, kPause, kQuit, kLeft, kRight, kGainUp, kGainDown, kMute, kNext, kPrevious, kNextSubsong, kPreviousSubsong,
  kSamples, kHelp
};

// The keys, one a line, as `--help` and the h key show them.
extern const char* const kLiveKeysHelp;

struct KeyPress {
  Key key = Key::kNone;
  unsigned channel = 0;  // for kMute: 0 to 9 (keys 1 to 9, then 0)
};

// The first key in `bytes`, what the terminal delivered at once (keys typed quickly or pasted come
// together), and how many bytes it took. An Escape with nothing after it is the Escape key, ESC [ C
// the Right key.
KeyPress DecodeKey(const std::string& bytes, size_t& used);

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
  std::string pending_;  // bytes read and not yet taken as keys
#ifdef _WIN32
  unsigned long savedMode_ = 0;  // the console's input mode
#else
  termios saved_{};
#endif
  bool restore_ = false;
  std::optional<host::QuitKeyStops> quitKey_;  // while raw: Ctrl+\ stops as Ctrl+C does
};

}  // namespace virdanix::player
