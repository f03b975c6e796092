#pragma once
// Tracker rules: the signatures at byte 1080 that the trackers wrote, with their channel counts. The
// intro's loader knows five of them; the player, by tracker rules, reads them all.
#include <cstdint>
#include <string_view>

#include "music/ModuleInfo.h"

namespace virdanix::music {

struct TrackerSignature {
  uint16_t channelCount = 0;  // 0: not a signature
  bool flt8 = false;          // each 8-channel pattern kept as two 4-channel ones
};

constexpr bool SignatureDigit(uint8_t c) { return c >= '0' && c <= '9'; }

inline TrackerSignature TrackerSignatureOf(const uint8_t* s) {
  const std::string_view text(reinterpret_cast<const char*>(s), 4);
  if (text == "M.K." || text == "M!K!" || text == "FLT4") return {4, false};
  if (text == "FLT8") return {8, true};
  if (text == "OCTA" || text == "OKTA" || text == "CD81") return {8, false};
  if (text == "CD61") return {6, false};
  if (text.starts_with("FA0") && s[3] >= '4' && s[3] <= '8') return {static_cast<uint16_t>(s[3] - '0'), false};
  if (text.starts_with("TDZ") && s[3] >= '1' && s[3] <= '9') return {static_cast<uint16_t>(s[3] - '0'), false};
  if (s[0] >= '1' && s[0] <= '9' && text.substr(1) == "CHN") return {static_cast<uint16_t>(s[0] - '0'), false};
  if (SignatureDigit(s[0]) && SignatureDigit(s[1]) && (text.substr(2) == "CH" || text.substr(2) == "CN")) {
    const auto channels = static_cast<uint16_t>(10 * (s[0] - '0') + (s[1] - '0'));
    if (channels >= 1 && channels <= kMaxChannels) return {channels, false};
  }
  return {};
}

}  // namespace virdanix::music
