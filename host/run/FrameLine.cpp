/*
 * Reduces what the VGA shows at a retrace to the facts of one frames.tsv line and formats that
 * line. The CRC function is passed in so that each build supplies its own, and the caller keeps
 * the picture buffer from frame to frame.
 */
#include "host/run/FrameLine.h"

#include <cstdio>

#include "machine/Vga.h"

namespace virdanix::host::run {

FrameFacts FactsOf(const machine::Vga& vga, uint32_t frame, std::vector<uint8_t>& picture, Crc32Function crc32) {
  FrameFacts facts;
  facts.frame = frame;
  facts.textMode = vga.IsTextMode();
  facts.startAddress = vga.StartAddress();
  facts.dacCrc = crc32(vga.Dac());
  if (facts.textMode) {
    facts.pictureCrc = crc32(vga.TextCells().first(machine::Vga::kTextScreenBytes));
  } else {
    picture.resize(size_t{machine::Vga::kIndexedWidth} * machine::Vga::kIndexedHeight);
    // The indices stay in `picture` for the caller, which may write them as a PNG.
    vga.RenderIndexed(picture);
    facts.pictureCrc = crc32(picture);
  }
  return facts;
}

// Apart from the CRC, so that a build without zlib (the web page) writes the same lines.
std::string FrameLine(const FrameFacts& facts) {
  // The longest line is 41 characters (10 digits, "planar", 4 and twice 8 hex digits, 4 tabs and a
  // newline), so `length` stays within the buffer.
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%u\t%s\t%04x\t%08x\t%08x\n", facts.frame,
                                   facts.textMode ? "text" : "planar", unsigned{facts.startAddress},
                                   facts.pictureCrc, facts.dacCrc);
  return std::string(line, static_cast<size_t>(length));
}

}  // namespace virdanix::host::run
