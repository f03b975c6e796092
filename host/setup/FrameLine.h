#pragma once
// One line of frames.tsv per recorded frame: what the VGA shows from that retrace on, reduced to
// checksums that tell two runs apart.
#include <cstdint>
#include <string>

namespace virdanix::host {

struct FrameFacts {
  uint32_t frame = 0;
  bool textMode = false;
  uint16_t startAddress = 0;
  uint32_t pictureCrc = 0;  // of the 320x400 index image (planar) or the 4000 text bytes (text)
  uint32_t dacCrc = 0;      // of the 768 DAC bytes
};

// "frame<TAB>text|planar<TAB>start (4 hex digits)<TAB>picture CRC<TAB>DAC CRC (8 hex digits)\n".
std::string FrameLine(const FrameFacts& facts);

}  // namespace virdanix::host
