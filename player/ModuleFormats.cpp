#include "player/ModuleFormats.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "music/ModuleSignatures.h"

namespace virdanix::player {

namespace {

struct Magic {
  size_t offset;
  std::string_view bytes;
  const char* format;
};

// Signatures that no MOD file carries where they stand: a title or an instrument name would have to
// begin with them.
constexpr std::array<Magic, 27> kMagics = {{
    {0, "Extended Module: ", "an XM module"},
    {0, "IMPM", "an IT module"},
    {44, "SCRM", "an S3M module"},
    {0, std::string_view("MTM\x10", 4), "an MTM module"},
    {0, "MMD0", "a MED module"},
    {0, "MMD1", "a MED module"},
    {0, "MMD2", "a MED module"},
    {0, "MMD3", "a MED module"},
    {0, "OKTASONG", "an Oktalyzer module"},
    {0, "FAR\xFE", "a FAR module"},
    {0, "MAS_UTrack_V00", "an ULT module"},
    {44, "PTMF", "a PTM module"},
    {0, "DBM0", "a DBM module"},
    {0, "ASYLUM Music Format", "an AMF module"},
    {0, "PSM\xFE", "a PSM module"},
    {0, "MT20", "an MT2 module"},
    {0, "DMDL", "an MDL module"},
    {60, "IM10", "an IMF module"},
    {0, "AMShdr\x1A", "an AMS module"},
    {0, "Extreme", "an AMS module"},
    {0, "DSMF", "a DSM module"},
    {0, "DIGI Booster module", "a DIGI module"},
    {0, "\xC1\x83\x2A\x9E", "a UMX package (a module inside a game's package)"},
    {0, "\x1F\x8B", "a gzip-compressed file"},
    {0, "PK\x03\x04", "a ZIP archive"},
    {0, std::string_view("\xFD" "7zXZ\0", 6), "an xz-compressed file"},
    {0, "PP20", "a PowerPacker-compressed file"},
}};

bool Has(const uint8_t* head, size_t size, size_t offset, std::string_view bytes) {
  return offset + bytes.size() <= size && std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// "if" or "JN" is all a 669 file has, so the header behind it has to fit: at most 64 samples, 1 to
// 128 patterns and an order list of those patterns, ended by FFh.
bool Is669(const uint8_t* head, size_t size) {
  constexpr size_t kSamples = 110, kPatterns = 111, kOrders = 113, kOrderCount = 128;
  if (size < kOrders + kOrderCount || !(Has(head, size, 0, "if") || Has(head, size, 0, "JN"))) return false;
  const uint8_t patterns = head[kPatterns];
  if (head[kSamples] > 64 || patterns == 0 || patterns > 128 || head[kOrders] == 0xFF) return false;
  for (size_t i = 0; i < kOrderCount; ++i) {
    const uint8_t order = head[kOrders + i];
    if (order != 0xFF && order >= patterns) return false;
  }
  return true;
}

// Signatures at the MOD signature's place of layouts this replay does not read.
std::string ModVariant(const uint8_t* head, size_t size, music::ReplayRules rules) {
  constexpr size_t kAt = 1080;
  if (size < kAt + 4) return {};
  const uint8_t* s = head + kAt;
  if (rules == music::ReplayRules::kTracker && music::TrackerSignatureOf(s).channelCount != 0) return {};
  char signature[5] = {static_cast<char>(s[0]), static_cast<char>(s[1]), static_cast<char>(s[2]),
                       static_cast<char>(s[3]), '\0'};
  const std::string_view text(signature, 4);
  unsigned channels = 0;
  if (IsDigit(s[0]) && text.substr(1) == "CHN" && s[0] != '6' && s[0] != '8') channels = s[0] - '0';
  if (IsDigit(s[0]) && IsDigit(s[1]) && (text.substr(2) == "CH" || text.substr(2) == "CN")) {
    channels = 10u * (s[0] - '0') + (s[1] - '0');
  }
  if (text == "FLT8" || text == "CD81" || text == "OKTA") channels = 8;
  if (text.starts_with("TDZ") && s[3] >= '1' && s[3] <= '3') channels = s[3] - '0';
  char format[64];
  if (channels > 0) {
    const bool vowel = channels == 8 || channels == 11 || channels == 18 || channels / 10 == 8;
    std::snprintf(format, sizeof format, "%s %u-channel MOD module (%s)", vowel ? "an" : "a", channels, signature);
    return format;
  }
  if (text == "M!K!") return "a MOD module of more than 64 patterns (M!K!)";
  return {};
}

// Signatures that need more than a few letters, which a title could begin with: each is checked with
// what stands beside it in its own format.
std::string_view LongFormat(const uint8_t* head, size_t size) {
  // PSM: "PSM ", the file's size, then "FILE".
  if (Has(head, size, 0, "PSM ") && Has(head, size, 8, "FILE")) return "a PSM module";
  // A DSM in a RIFF file.
  if (Has(head, size, 0, "RIFF") && Has(head, size, 8, "DSMF")) return "a DSM module";
  // bzip2: "BZh", the block size 1 to 9, and the block's magic (the digits of pi).
  if (Has(head, size, 0, "BZh") && size > 3 && head[3] >= '1' && head[3] <= '9' &&
      Has(head, size, 4, "\x31\x41\x59\x26\x53\x59")) {
    return "a bzip2-compressed file";
  }
  return {};
}

constexpr size_t kTitleBytes = 20;

std::string Format(const uint8_t* head, size_t size, bool titleMayBeMod) {
  for (const Magic& magic : kMagics) {
    if (titleMayBeMod && magic.offset + magic.bytes.size() <= kTitleBytes) continue;
    if (Has(head, size, magic.offset, magic.bytes)) return magic.format;
  }
  if (const std::string_view format = LongFormat(head, size); !format.empty()) return std::string(format);
  if (titleMayBeMod) return {};
  if (size >= 4 && std::memcmp(head, "AMF", 3) == 0 && head[3] >= 10 && head[3] <= 14) return "an AMF module";
  if (size >= 30 && head[28] == 0x1A && head[29] == 2 &&
      (Has(head, size, 20, "!Scream!") || Has(head, size, 20, "BMOD2STM") || Has(head, size, 20, "WUZAMOD!"))) {
    return "an STM module";
  }
  if (Is669(head, size)) return "a 669 module";
  return {};
}

}  // namespace

std::string OtherFormatOf(const uint8_t* head, size_t size, music::ReplayRules rules, bool titleMayBeMod) {
  const std::string variant = ModVariant(head, size, rules);
  if (!variant.empty()) {
    if (rules == music::ReplayRules::kTracker) {
      return variant + "; this player plays MOD modules of up to 32 channels";
    }
    return variant + "; by the intro's rules this player plays MOD modules signed M.K., FLT4, 6CHN, 8CHN or OCTA, "
                     "or of 15 instruments";
  }
  const std::string format = Format(head, size, titleMayBeMod);
  return format.empty() ? format : format + "; this player plays MOD modules";
}

}  // namespace virdanix::player
