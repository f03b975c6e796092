#include "display/Screen.h"

namespace virdanix::display {
namespace {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint16_t kVideoSegment = 0xA000;
constexpr uint8_t kVerticalRetrace = 0x08;

// One line of the virtual screen is 160 bytes of each plane; the offset wraps as a 16-bit address does.
uint16_t PlaneOffset(uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(y * 160u + (x >> 2));
}

// Index to the index port, read the data port, change the bits, write the result back.
void ReadModifyWrite(machine::Pc& pc, uint16_t indexPort, uint8_t index, uint8_t andMask, uint8_t orMask) {
  pc.Out8(indexPort, index);
  const uint8_t value = pc.In8(static_cast<uint16_t>(indexPort + 1));
  pc.Out8(static_cast<uint16_t>(indexPort + 1), static_cast<uint8_t>((value & andMask) | orMask));
}

}  // namespace

void Screen::SetPlanarMode() {
  pc_.BiosSetMode(0x13);
  ReadModifyWrite(pc_, kSequencerIndex, 0x04, 0xF7, 0x04);  // chain 4 off, odd/even addressing off
  ReadModifyWrite(pc_, kGraphicsIndex, 0x05, 0xEF, 0x00);   // host odd/even off
  ReadModifyWrite(pc_, kGraphicsIndex, 0x06, 0xFD, 0x00);   // chain odd/even off
  pc_.Out16(kSequencerIndex, 0x0F02);                        // writes reach all four planes
  // Memory is cleared before the CRTC geometry changes, so the changing display shows only colour 0.
  for (uint32_t word = 0; word < 32768; ++word) {
    pc_.Write16({kVideoSegment, static_cast<uint16_t>(word * 2)}, 0);
  }
  ReadModifyWrite(pc_, kCrtcIndex, 0x09, 0xE0, 0x00);  // one scan line per pixel line: 400 lines
  ReadModifyWrite(pc_, kCrtcIndex, 0x14, 0xBF, 0x00);  // double-word addressing off
  ReadModifyWrite(pc_, kCrtcIndex, 0x17, 0xFF, 0x40);  // byte addressing
  pc_.Out8(kCrtcIndex, 0x13);
  pc_.Out8(kCrtcIndex + 1, 0x50);  // 160 bytes a line: the 640-pixel virtual width
}

void Screen::PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const uint16_t offset = PlaneOffset(x, y);
  const auto mapMask = static_cast<uint16_t>(1u << (x & 3));
  pc_.Out16(kSequencerIndex, static_cast<uint16_t>(mapMask << 8 | 0x02));
  pc_.Write8({kVideoSegment, offset}, colour);
}

uint8_t Screen::GetPixel(uint16_t x, uint16_t y) {
  const uint16_t offset = PlaneOffset(x, y);
  pc_.Out16(kGraphicsIndex, static_cast<uint16_t>((x & 3u) << 8 | 0x04));
  return pc_.Read8({kVideoSegment, offset});
}

void Screen::ShowPage(uint8_t page) {
  // Only Start Address Low changes; the high byte keeps the 00h of the mode set.
  pc_.Out16(kCrtcIndex, page == 1 ? 0x500D : 0x000D);
}

void Screen::WaitRetrace() {
  while ((pc_.In8(kInputStatus1) & kVerticalRetrace) != 0) {
    pc_.WaitForInterrupt();
  }
  while ((pc_.In8(kInputStatus1) & kVerticalRetrace) == 0) {
    pc_.WaitForInterrupt();
  }
}

}  // namespace virdanix::display
