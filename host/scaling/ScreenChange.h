#pragma once
// Whether a frame looks other than the last one a host showed, so that a host draws and presents only
// what is new and a screen that stands still costs next to nothing. A text screen is known to stand
// still before it is drawn: its picture follows from the cells shown, the registers, the DAC and the
// phase of the blinking.
#include <cstdint>
#include <span>
#include <vector>

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::scaling {

class ScreenChange {
 public:
  // False when the text screen at retrace `frame` is drawn from what the last text frame shown was
  // drawn from: it looks the same, and need not be drawn.
  bool TextMayDiffer(const machine::Vga& vga, uint64_t frame);
  // True when the picture drawn, 720x400 RGB or 320x400 palette indices with their DAC, differs from
  // the last one shown; it becomes the one shown.
  bool TextDiffers(std::span<const uint8_t> rgb);
  bool IndexedDiffers(std::span<const uint8_t> indices, std::span<const uint8_t> dac);

 private:
  bool Differs(std::span<const uint8_t> picture, std::span<const uint8_t> palette);

  std::vector<uint8_t> textFrom_;  // the cells, registers, DAC and blink phase of the last text frame
  std::vector<uint8_t> shown_;     // the last picture shown, then its palette
  std::vector<uint8_t> next_;
};

}  // namespace virdanix::host::scaling
