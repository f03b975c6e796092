/*
 * Gathers one frame's facts: text mode, start address, the DAC's CRC-32, and a picture CRC over
 * the text cells or else over the rendered indexed picture.
 */
#include "host/web/FrameFactsOf.h"

#include "machine/Vga.h"

namespace virdanix::host::web {

FrameFacts FactsOf(const machine::Vga& vga, uint32_t frame, std::vector<uint8_t>& picture) {
  FrameFacts facts;
  facts.frame = frame;
  facts.textMode = vga.IsTextMode();
  facts.startAddress = vga.StartAddress();
  facts.dacCrc = Crc32(vga.Dac());
  if (facts.textMode) {
    facts.pictureCrc = Crc32(vga.TextCells().first(machine::Vga::kTextScreenBytes));
  } else {
    // The size is the same each frame, so the caller's kept buffer is reused.
    picture.resize(size_t{machine::Vga::kIndexedWidth} * machine::Vga::kIndexedHeight);
    vga.RenderIndexed(picture);
    facts.pictureCrc = Crc32(picture);
  }
  return facts;
}

}  // namespace virdanix::host::web
