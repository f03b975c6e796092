#include "player/Terminal.h"

#include <poll.h>
#include <termkey.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace virdanix::player {

namespace {

// Alt with a digit solos its channel; Shift with Left or Right goes by time. Any other key with Ctrl
// or Alt, or Shift on a key that is not a character, is none of the player's.
KeyPress PlayerKey(const TermKeyKey& key) {
  if (key.type == TERMKEY_TYPE_UNICODE && key.modifiers == TERMKEY_KEYMOD_ALT) {
    const KeyPress digit = CharacterKey(key.code.codepoint);
    return digit.key == Key::kMute ? KeyPress{Key::kSolo, digit.channel} : KeyPress{};
  }
  if (key.type == TERMKEY_TYPE_KEYSYM && key.modifiers == TERMKEY_KEYMOD_SHIFT) {
    if (key.code.sym == TERMKEY_SYM_LEFT) return {Key::kBack};
    if (key.code.sym == TERMKEY_SYM_RIGHT) return {Key::kForward};
    return {};
  }
  if ((key.modifiers & (TERMKEY_KEYMOD_CTRL | TERMKEY_KEYMOD_ALT)) != 0) return {};
  if (key.type == TERMKEY_TYPE_UNICODE) return CharacterKey(key.code.codepoint);
  if (key.type != TERMKEY_TYPE_KEYSYM || key.modifiers != 0) return {};
  switch (key.code.sym) {
    case TERMKEY_SYM_ESCAPE: return {Key::kQuit};
    case TERMKEY_SYM_SPACE: return {Key::kPause};
    case TERMKEY_SYM_UP: return {Key::kGainUp};
    case TERMKEY_SYM_DOWN: return {Key::kGainDown};
    case TERMKEY_SYM_LEFT: return {Key::kLeft};
    case TERMKEY_SYM_RIGHT: return {Key::kRight};
    default: return {};
  }
}

}  // namespace

KeyDecoder::KeyDecoder(const char* term)
    : termkey_(termkey_new_abstract(term != nullptr && *term != '\0' ? term : "dumb", TERMKEY_FLAG_UTF8)) {
  if (termkey_ == nullptr) throw std::runtime_error("cannot read the terminal's keys");
}

KeyDecoder::~KeyDecoder() { termkey_destroy(termkey_); }

void KeyDecoder::Push(const char* bytes, size_t size) {
  while (size > 0) {
    const size_t taken = termkey_push_bytes(termkey_, bytes, size);
    if (taken == 0) {
      // The buffer is full of keys not yet taken; the oldest make room.
      TermKeyKey key;
      termkey_getkey_force(termkey_, &key);
      continue;
    }
    bytes += taken;
    size -= taken;
  }
}

std::vector<KeyPress> KeyDecoder::Take(bool cut) {
  std::vector<KeyPress> keys;
  waiting_ = false;
  for (;;) {
    TermKeyKey key;
    const TermKeyResult result = cut ? termkey_getkey_force(termkey_, &key) : termkey_getkey(termkey_, &key);
    if (result == TERMKEY_RES_KEY) {
      keys.push_back(PlayerKey(key));
      continue;
    }
    waiting_ = result == TERMKEY_RES_AGAIN;
    return keys;
  }
}

std::chrono::milliseconds KeyDecoder::Pause() const {
  return std::chrono::milliseconds(termkey_get_waittime(termkey_));
}

std::vector<KeyPress> DecodeKeys(const std::string& bytes, const char* term) {
  KeyDecoder decoder(term);
  decoder.Push(bytes.data(), bytes.size());
  std::vector<KeyPress> keys = decoder.Take(false);
  for (const KeyPress& press : decoder.Take(true)) keys.push_back(press);
  return keys;
}

bool InForeground(int descriptor) { return ::tcgetpgrp(descriptor) == ::getpgrp(); }

RawTerminal::RawTerminal(int descriptor, const char* term) : descriptor_(descriptor), decoder_(term) {}

RawTerminal::~RawTerminal() { Release(); }

void RawTerminal::Take() {
  // The settings as they are now: the user may have changed them while the player was stopped.
  if (raw_ || !InForeground(descriptor_) || ::tcgetattr(descriptor_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw_ = ::tcsetattr(descriptor_, TCSANOW, &raw) == 0;
}

void RawTerminal::Release() {
  if (!raw_) return;
  ::tcsetattr(descriptor_, TCSANOW, &saved_);
  raw_ = false;
}

std::vector<KeyPress> RawTerminal::ReadKeys(std::chrono::milliseconds timeout) {
  if (!raw_) {
    // Not the terminal's to read: it would stop the process.
    ::poll(nullptr, 0, static_cast<int>(timeout.count()));
    return {};
  }
  pollfd waiting{descriptor_, POLLIN, 0};
  const int ready = ::poll(&waiting, 1, static_cast<int>((decoder_.Waiting() ? decoder_.Pause() : timeout).count()));
  if (ready < 0) return {};  // a signal came
  if (ready > 0) {
    char bytes[256];
    const ssize_t got = ::read(descriptor_, bytes, sizeof bytes);
    if (got > 0) {
      decoder_.Push(bytes, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      hungUp_ = true;
      return {};
    }
  }
  return decoder_.Take(ready == 0 && decoder_.Waiting());
}

}  // namespace virdanix::player
