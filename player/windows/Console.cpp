// The live player's terminal on Windows: the console, which takes and sends a terminal's escape
// sequences in its virtual-terminal modes (Windows 10 and later). The screen is drawn with them, only
// the lines that changed; the keys are decoded here, as the console sends them (ESC [ C for Right).
// There is no Ctrl+Z for a console program, so the terminal is never given back while playing.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "player/ScreenTerminal.h"
#include "player/Suspend.h"
#include "player/Terminal.h"

namespace virdanix::player {

namespace {

HANDLE ConsoleOf(int descriptor) { return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)); }

constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";  // alternate screen, no cursor, no wrap
constexpr std::string_view kLeave = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

std::string_view Sgr(Ink ink) {
  switch (ink) {
    case Ink::kPlain: return "\x1b[0m";
    case Ink::kBold: return "\x1b[0;1m";
    case Ink::kDim: return "\x1b[0;2m";
    case Ink::kReverse: return "\x1b[0;7m";
    case Ink::kGreen: return "\x1b[0;32m";
    case Ink::kYellow: return "\x1b[0;33m";
    case Ink::kRed: return "\x1b[0;31m";
    case Ink::kCyan: return "\x1b[0;36m";
  }
  return "\x1b[0m";
}

// The length of the escape sequence at the start of `bytes` (ESC [ ... final, ESC O x, ESC and a
// character for Alt with it), 0 while it is not complete yet.
size_t SequenceLength(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
  if (bytes[1] != '[') return bytes[1] == '\x1b' ? 1 : 2;
  for (size_t k = 2; k < bytes.size(); ++k) {
    if (bytes[k] >= 0x40 && bytes[k] <= 0x7e) return k + 1;
  }
  return 0;
}

// As the terminal sequences are read elsewhere: Alt with a digit solos its channel, Shift with Left
// or Right goes by time, and any other key with a modifier is none of the player's.
KeyPress SequenceKey(std::string_view sequence) {
  if (sequence.size() == 2) {
    const KeyPress digit = CharacterKey(static_cast<unsigned char>(sequence[1]));
    return digit.key == Key::kMute ? KeyPress{Key::kSolo, digit.channel} : KeyPress{};
  }
  if (sequence == "\x1b[1;2D") return {Key::kBack};
  if (sequence == "\x1b[1;2C") return {Key::kForward};
  if (sequence.size() != 3) return {};
  switch (sequence[2]) {
    case 'A': return {Key::kGainUp};
    case 'B': return {Key::kGainDown};
    case 'C': return {Key::kRight};
    case 'D': return {Key::kLeft};
    default: return {};
  }
}

// A key the console gives by its code alone, not as the characters of its terminal input mode (wine's
// console does so): what a terminal sends for it, empty for a key of none of the player's.
std::string_view SequenceOfKeyCode(WORD code, DWORD modifiers) {
  const bool shift = (modifiers & SHIFT_PRESSED) != 0;
  switch (code) {
    case VK_UP: return "\x1b[A";
    case VK_DOWN: return "\x1b[B";
    case VK_RIGHT: return shift ? "\x1b[1;2C" : "\x1b[C";
    case VK_LEFT: return shift ? "\x1b[1;2D" : "\x1b[D";
    default: return {};
  }
}

}  // namespace

KeyDecoder::KeyDecoder(const char*) {}

KeyDecoder::~KeyDecoder() = default;

void KeyDecoder::Push(const char* bytes, size_t size) { pending_.append(bytes, size); }

std::vector<KeyPress> KeyDecoder::Take(bool cut) {
  std::vector<KeyPress> keys;
  waiting_ = false;
  while (!pending_.empty()) {
    if (pending_[0] != '\x1b') {
      keys.push_back(CharacterKey(static_cast<unsigned char>(pending_[0])));
      pending_.erase(0, 1);
      continue;
    }
    const size_t length = SequenceLength(pending_);
    if (length == 0 && !cut) {
      waiting_ = true;
      break;
    }
    if (length <= 1) {
      keys.push_back({Key::kQuit});  // Escape alone
      pending_.erase(0, 1);
      continue;
    }
    keys.push_back(SequenceKey(std::string_view(pending_).substr(0, length)));
    pending_.erase(0, length);
  }
  return keys;
}

std::chrono::milliseconds KeyDecoder::Pause() const { return std::chrono::milliseconds(50); }

std::vector<KeyPress> DecodeKeys(const std::string& bytes, const char* term) {
  KeyDecoder decoder(term);
  decoder.Push(bytes.data(), bytes.size());
  return decoder.Take(true);
}

bool InForeground(int descriptor) {
  DWORD mode = 0;
  return ::GetConsoleMode(ConsoleOf(descriptor), &mode) != 0;
}

RawTerminal::RawTerminal(int descriptor, const char* term) : descriptor_(descriptor), decoder_(term) {}

RawTerminal::~RawTerminal() { Release(); }

// Ctrl+C stays a stop (processed input); no echo, no line editing, and the keys as sequences.
void RawTerminal::Take() {
  DWORD mode = 0;
  if (raw_ || !::GetConsoleMode(ConsoleOf(descriptor_), &mode)) return;
  saved_ = mode;
  const DWORD raw = (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_VIRTUAL_TERMINAL_INPUT;
  raw_ = ::SetConsoleMode(ConsoleOf(descriptor_), raw) != 0;
}

void RawTerminal::Release() {
  if (!raw_) return;
  ::SetConsoleMode(ConsoleOf(descriptor_), saved_);
  raw_ = false;
}

std::vector<KeyPress> RawTerminal::ReadKeys(std::chrono::milliseconds timeout) {
  if (!raw_) {
    ::Sleep(static_cast<DWORD>(timeout.count()));
    return {};
  }
  // The console is also signalled for events that are no key (focus, mouse, size): those are read
  // and passed over, so that nothing blocks.
  const HANDLE console = ConsoleOf(descriptor_);
  const auto wait = decoder_.Waiting() ? decoder_.Pause() : timeout;
  const bool ready = ::WaitForSingleObject(console, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0;
  if (ready) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!::ReadConsoleInputA(console, records, 64, &got)) {
      hungUp_ = true;
      return {};
    }
    for (DWORD k = 0; k < got; ++k) {
      const KEY_EVENT_RECORD& key = records[k].Event.KeyEvent;
      if (records[k].EventType != KEY_EVENT || !key.bKeyDown) continue;
      const std::string_view typed = key.uChar.AsciiChar != 0
                                         ? std::string_view(&key.uChar.AsciiChar, 1)
                                         : SequenceOfKeyCode(key.wVirtualKeyCode, key.dwControlKeyState);
      if (typed.empty()) continue;
      for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) decoder_.Push(typed.data(), typed.size());
    }
  }
  return decoder_.Take(!ready && decoder_.Waiting());
}

bool TerminalDrawsScreens(const char* term) { return term == nullptr || std::string_view(term) != "dumb"; }

bool TerminalHasColours(const char* term, const char*, const char* noColor) {
  return (noColor == nullptr || *noColor == '\0') && TerminalDrawsScreens(term);
}

ScreenTerminal::ScreenTerminal(int descriptor, bool colour) : descriptor_(descriptor), colour_(colour) {
  released_ = true;  // not taken yet
  Take();
}

ScreenTerminal::~ScreenTerminal() { Release(); }

TerminalSize ScreenTerminal::Size() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(ConsoleOf(descriptor_), &info)) return {};
  return {static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1),
          static_cast<unsigned>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

void ScreenTerminal::Show(const std::vector<ScreenLine>& lines, TerminalSize size) {
  if (released_) return;
  std::string frame;
  if (size.width != shownSize_.width || size.height != shownSize_.height) {
    frame += "\x1b[2J";
    shown_.clear();
    shownSize_ = size;
  }
  const size_t rows = std::max(lines.size(), shown_.size());
  for (size_t y = 0; y < rows; ++y) {
    if (y < lines.size() && y < shown_.size() && shown_[y] == lines[y]) continue;
    frame += "\x1b[" + std::to_string(y + 1) + ";1H\x1b[2K";
    if (y >= lines.size()) continue;
    for (const Span& span : lines[y].spans) {
      if (colour_) frame += Sgr(span.ink);
      frame += span.text;
    }
    frame += "\x1b[0m";
  }
  shown_ = lines;
  DWORD written = 0;
  if (!frame.empty()) ::WriteFile(ConsoleOf(descriptor_), frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr);
}

void ScreenTerminal::Release() {
  if (released_) return;
  DWORD written = 0;
  ::WriteFile(ConsoleOf(descriptor_), kLeave.data(), static_cast<DWORD>(kLeave.size()), &written, nullptr);
  ::SetConsoleMode(ConsoleOf(descriptor_), savedMode_);
  released_ = true;
}

// The play loop asks at every turn: only a released console is taken again, or every frame would be
// drawn whole on a cleared screen.
bool ScreenTerminal::Take() {
  DWORD mode = 0;
  if (!released_ || !::GetConsoleMode(ConsoleOf(descriptor_), &mode)) return false;
  savedMode_ = mode;
  ::SetConsoleMode(ConsoleOf(descriptor_), mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  DWORD written = 0;
  ::WriteFile(ConsoleOf(descriptor_), kEnter.data(), static_cast<DWORD>(kEnter.size()), &written, nullptr);
  released_ = false;
  shown_.clear();
  shownSize_ = {0, 0};
  return true;
}

SuspendKey::SuspendKey() = default;

SuspendKey::~SuspendKey() = default;

bool SuspendKey::Requested() const { return false; }

void SuspendKey::StopNow() {}

}  // namespace virdanix::player
