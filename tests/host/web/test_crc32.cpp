// The page's CRC-32 gives the checksums of the native recorded run's frames.tsv and audio.wav, which
// libdeflate computes: the page's scripted mode is held against a recording by them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/output/Crc32.h"
#include "host/web/Crc32.h"

namespace virdanix::host::web {
namespace {

// Bytes that use every value, in no order that a table's fault could hide behind.
std::vector<uint8_t> Bytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 0x12345678u;
  for (uint8_t& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

TEST(Crc32, EqualsLibdeflatesWholeAndInPieces) {
  // Around the eight bytes folded in at a time, and a recorded frame (320 x 400) and more.
  const size_t sizes[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 1000, 128000, 1 << 20};
  for (const size_t size : sizes) {
    const std::vector<uint8_t> bytes = Bytes(size);
    const uint32_t expected = output::Crc32(bytes);
    EXPECT_EQ(Crc32(bytes), expected) << size << " bytes";
    // In pieces of every length that does not divide by eight, as the sound's batches come.
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{13}, size_t{1021}}) {
      uint32_t crc = 0;
      for (size_t at = 0; at < size; at += piece) {
        crc = Crc32Update(crc, std::span(bytes).subspan(at, std::min(piece, size - at)));
      }
      EXPECT_EQ(crc, expected) << size << " bytes in pieces of " << piece;
    }
  }
  // The check value of the CRC-32 that zlib and PNG use.
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0xCBF43926u);
}

}  // namespace
}  // namespace virdanix::host::web
