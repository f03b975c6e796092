#include "fuzz/module/SampleBound.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace virdanix::fuzz {
namespace {

// The layout the loader reads: 15 or 31 instrument records of 30 bytes from byte 20, then the song
// (length, restart, 128 orders) and, with 31 instruments, a four-byte signature that gives the channels.
constexpr size_t kFirstRecord = 20;
constexpr size_t kRecordBytes = 30;
constexpr size_t kLengthInRecord = 22;
constexpr size_t kSignatureAt = 1080;
constexpr size_t kPatternBytesPerChannel = 64 * 4;

struct Layout {
  size_t instruments = 15;
  size_t songAt = 470;
  size_t headerBytes = 600;
  size_t channels = 4;
};

Layout LayoutOf(std::span<const uint8_t> file) {
  constexpr std::array<std::pair<std::string_view, size_t>, 5> kSignatures = {
      {{"M.K.", 4}, {"FLT4", 4}, {"6CHN", 6}, {"8CHN", 8}, {"OCTA", 8}}};
  if (file.size() < kSignatureAt + 4) return {};
  for (const auto& [signature, channels] : kSignatures) {
    if (std::memcmp(&file[kSignatureAt], signature.data(), 4) == 0) return {31, 950, 1084, channels};
  }
  return {};
}

}  // namespace

std::vector<uint8_t> WithSamplesBoundedByFile(std::span<const uint8_t> file) {
  std::vector<uint8_t> bounded(file.begin(), file.end());
  // The loader reads a header the file does not hold in full as zeros.
  const auto byteAt = [&bounded](size_t at) -> uint8_t { return at < bounded.size() ? bounded[at] : 0; };
  const Layout layout = LayoutOf(file);
  size_t highestPattern = 0;
  for (size_t order = 0; order < 128; ++order) {
    highestPattern = std::max<size_t>(highestPattern, byteAt(layout.songAt + 2 + order));
  }
  const size_t sampleStart =
      layout.headerBytes + (highestPattern + 1) * kPatternBytesPerChannel * layout.channels;
  size_t left = bounded.size() > sampleStart ? bounded.size() - sampleStart : 0;
  for (size_t i = 0; i < layout.instruments; ++i) {
    const size_t at = kFirstRecord + kRecordBytes * i + kLengthInRecord;
    const size_t words = std::min<size_t>((size_t{byteAt(at)} << 8) | byteAt(at + 1), left / 2);
    if (at < bounded.size()) bounded[at] = static_cast<uint8_t>(words >> 8);
    if (at + 1 < bounded.size()) bounded[at + 1] = static_cast<uint8_t>(words);
    left -= 2 * words;
  }
  return bounded;
}

}  // namespace virdanix::fuzz
