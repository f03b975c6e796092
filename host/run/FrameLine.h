#pragma once
// One line of frames.tsv per recorded frame: what the VGA shows from that retrace on, reduced to
// checksums that tell two runs apart.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::run {

struct FrameFacts {
  uint32_t frame = 0;
  bool textMode = false;
  uint16_t startAddress = 0;
  uint32_t pictureCrc = 0;  // of the 320x400 index image (planar) or the 4000 text bytes (text)
  uint32_t dacCrc = 0;      // of the 768 DAC bytes
};

// The CRC-32 of zlib and PNG, as each build computes it (natively with libdeflate, in the page itself).
using Crc32Function = uint32_t (*)(std::span<const uint8_t> bytes);

// The facts of what the VGA shows at retrace `frame`. `picture` is room for the rendered picture,
// kept by the caller from frame to frame; in graphics modes it holds the frame's 320x400 indices
// afterwards.
FrameFacts FactsOf(const machine::Vga& vga, uint32_t frame, std::vector<uint8_t>& picture, Crc32Function crc32);

// "frame<TAB>text|planar<TAB>start (4 hex digits)<TAB>picture CRC<TAB>DAC CRC (8 hex digits)\n".
std::string FrameLine(const FrameFacts& facts);

}  // namespace virdanix::host::run
