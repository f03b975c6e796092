#pragma once
// The terminal's keys as the live player reads them: raw (no echo, no line editing) while it plays,
// every key of a read taken, and each escape sequence whole, as the terminal's description says its
// keys are sent (libtermkey decodes them), so that F5 or Ctrl+Right is one key and not the digits in
// it. The settings the terminal had are put back however the player ends (the destructor runs on
// quit, end, error and on the stop signals, Ctrl+\ among them while it is raw, which only ask the
// play loop to stop), and while the player is suspended (Ctrl+Z).
#ifndef _WIN32
#include <termios.h>
#endif

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>


struct TermKey;

namespace virdanix::player {

enum class Key {
  kNone, kPause, kQuit, kLeft, kRight, kBack, kForward, kGainUp, kGainDown, kMute, kSolo, kUnmuteAll, kLoop, kNext,
  kPrevious, kNextSubsong, kPreviousSubsong, kSamples, kHelp
};

// The keys, one a line, as `--help` and the h key show them.
extern const char* const kLiveKeysHelp;

struct KeyPress {
  Key key = Key::kNone;
  unsigned channel = 0;  // for kMute and kSolo: 0 to 9 (keys 1 to 9, then 0)

  bool operator==(const KeyPress&) const = default;
};

// The player's key for the character `c` typed alone; Key::kNone for a character it does not use.
KeyPress CharacterKey(long c);

// Bytes from a terminal of type `term` (TERM) made into keys. A sequence may come in pieces: what
// could still be the start of one waits for the rest until the terminal's pause has passed.
class KeyDecoder {
 public:
  explicit KeyDecoder(const char* term);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  void Push(const char* bytes, size_t size);
  // The keys complete so far. With `cut`, bytes that wait for the rest of a sequence count as they
  // stand (an Escape with nothing after it is the Escape key).
  std::vector<KeyPress> Take(bool cut);
  // Bytes wait for the rest of a sequence.
  bool Waiting() const { return waiting_; }
  // How long a sequence's bytes may lag behind each other.
  std::chrono::milliseconds Pause() const;

 private:
#ifdef _WIN32
  std::string pending_;  // the bytes not yet taken as keys
#else
  TermKey* termkey_;
#endif
  bool waiting_ = false;
};

// The keys in `bytes`, all of them, the last cut short where it is (the tests' way in).
std::vector<KeyPress> DecodeKeys(const std::string& bytes, const char* term = "xterm");

// Whether this process may use the terminal `descriptor`: it is the terminal's foreground job (not
// started with & nor sent to the background), so that reading it, drawing on it or setting it up
// does not stop the process.
bool InForeground(int descriptor);

class RawTerminal {
 public:
  // Keys from the terminal `descriptor`, decoded for the terminal type `term`; raw once taken.
  RawTerminal(int descriptor, const char* term);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Every key that arrives within `timeout` (all those of one read); none when it passes first.
  std::vector<KeyPress> ReadKeys(std::chrono::milliseconds timeout);

  // The terminal hung up: no key comes any more.
  bool HungUp() const { return hungUp_; }

  // Takes the terminal raw, when this process is in its foreground; gives it its own settings back
  // (on Ctrl+Z).
  void Take();
  void Release();

 private:
  int descriptor_;
  KeyDecoder decoder_;
#ifdef _WIN32
  unsigned long saved_ = 0;  // the console's input mode
#else
  termios saved_{};
#endif
  bool raw_ = false;
  bool hungUp_ = false;
};

}  // namespace virdanix::player
