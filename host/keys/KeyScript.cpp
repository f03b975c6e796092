/*
 * Turns a key script into timed key events. Tokens splits the text on white space, and
 * ReadKeyScript walks the tokens with a running frame `now`, reading waits through FrameNumber and
 * key names through FindKey. Any token it cannot use throws KeyScriptError through Fail, so a bad
 * script never yields partial events.
 */
#include "host/keys/KeyScript.h"

#include "host/process/EchoedText.h"

#include <charconv>
#include <string>

namespace virdanix::host::keys {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Runs of white space only separate tokens, so an empty or all-blank script gives no tokens, and
// no token is ever empty, which makes token.front() in ReadKeyScript valid.
std::vector<std::string_view> Tokens(std::string_view script) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && IsSpace(script[i])) ++i;
    const size_t start = i;
    while (i < script.size() && !IsSpace(script[i])) ++i;
    if (i > start) tokens.push_back(script.substr(start, i - start));
  }
  return tokens;
}

[[noreturn]] void Fail(std::string_view token, std::string_view why) {
  throw KeyScriptError("key script: '" + process::CutLongWords(token) + "': " + std::string(why));
}

// Parses the digits after the first character; "@12x" fails on the trailing character. Parsing
// into 64 bits lets the bound check reject an oversized number before the narrowing cast.
uint32_t FrameNumber(std::string_view token) {
  const std::string_view digits = token.substr(1);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error == std::errc::invalid_argument || end != digits.data() + digits.size()) {
    Fail(token, "expected a frame number after '" + std::string(token.substr(0, 1)) + "'");
  }
  if (error == std::errc::result_out_of_range || value > kLastFrame) {
    Fail(token, "frame number beyond " + std::to_string(kLastFrame) + ", the longest run (24 hours)");
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

KeyScript ReadKeyScript(std::string_view script) {
  std::vector<KeyEvent> events;
  uint32_t now = 0;
  for (const std::string_view token : Tokens(script)) {
    if (token.front() == '@') {
      const uint32_t frame = FrameNumber(token);
      if (frame < now) {
        Fail(token, "frame " + std::to_string(frame) + " has passed: the script is at frame " +
                        std::to_string(now) + " here");
      }
      now = frame;
    } else if (token.front() == '+') {
      // Both addends are at most kLastFrame here, so the sum fits in 32 bits until the check below
      // rejects it.
      now += FrameNumber(token);
    } else if (const auto key = FindKey(token)) {
      // "A +10 B" gives A down at 0 and up at 5, then B down at 15 and up at 20, and an end of 20.
      events.push_back({now, *key, true});
      now += kKeyHoldFrames;
      events.push_back({now, *key, false});
    } else {
      Fail(token, "not a key name (see --help for the names)");
    }
    if (now > kLastFrame) Fail(token, "the script runs beyond frame " + std::to_string(kLastFrame) + ", the longest run (24 hours)");
  }
  return {events, now};
}

std::vector<KeyEvent> ParseKeyScript(std::string_view script) { return ReadKeyScript(script).events; }

}  // namespace virdanix::host::keys
