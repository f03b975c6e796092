#pragma once
// The VGA card: its register files (sequencer, graphics controller, CRTC, attribute controller, DAC),
// the four 64 KiB planes behind the A000h window, the 80x25 text cells behind the B800h window, and
// the beam timing that the vertical-retrace bit of input status 1 follows.
//
// CPU writes use write mode 0 as the BIOS leaves it (no set/reset, no logical operation, all bits
// through the bit mask): a byte goes to every plane the Map Mask enables. The text cells are kept as
// their own 32 KiB of character/attribute pairs rather than interleaved into planes 0 and 1, which is
// what the B800h window shows in the odd/even text mode.
#include <array>
#include <cstdint>
#include <span>

#include "machine/Host.h"

namespace virdanix::machine {

class Vga {
 public:
  // Beam timing: 25.175 MHz dots, 800 dots a line, 449 lines a frame (70.086 Hz). Bit 3 of input
  // status 1 is set for the two lines of the vertical sync pulse, lines 412 and 413.
  static constexpr uint64_t kDotsPerLine = 800;
  static constexpr uint64_t kLinesPerFrame = 449;
  static constexpr uint64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
  static constexpr uint64_t kRetraceFirstLine = 412;
  static constexpr uint64_t kRetraceEndLine = 414;  // first line after the pulse
  static constexpr uint64_t kVisibleLines = 400;
  static constexpr uint64_t kVisibleDots = 640;

  static constexpr size_t kPlaneSize = 0x10000;
  static constexpr size_t kTextSize = 0x8000;
  static constexpr unsigned kTextColumns = 80;
  static constexpr unsigned kTextRows = 25;
  static constexpr size_t kTextScreenBytes = kTextColumns * kTextRows * 2;

  static constexpr unsigned kIndexedWidth = 320;
  static constexpr unsigned kIndexedHeight = 400;
  static constexpr unsigned kTextPixelWidth = 720;
  static constexpr unsigned kTextPixelHeight = 400;

  explicit Vga(Host& host) noexcept;

  // Ports 3C0h to 3DFh.
  static bool Decodes(uint16_t port) { return port >= 0x3C0 && port <= 0x3DF; }
  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);

  // The A000h window (64 KiB) and the B800h window (32 KiB, offsets taken modulo its size).
  uint8_t ReadWindow(uint16_t offset) const;
  void WriteWindow(uint16_t offset, uint8_t value);
  uint8_t ReadText(uint16_t offset) const { return text_[offset % kTextSize]; }
  void WriteText(uint16_t offset, uint8_t value) { text_[offset % kTextSize] = value; }

  // --- Beam timing, in dots since power-on (dot 0 starts frame 0).
  // The dot at which the k-th retrace since power-on begins (k = 1, 2, ...).
  static constexpr uint64_t RetraceStartDots(uint64_t k) {
    return kRetraceFirstLine * kDotsPerLine + (k - 1) * kDotsPerFrame;
  }
  // How many retraces have begun by `dots`: the number of the last, 0 before the first. A frame is
  // complete, as the program left it, when its retrace begins, so this also numbers frames.
  static constexpr uint64_t RetracesBy(uint64_t dots) {
    return dots < RetraceStartDots(1) ? 0 : (dots - RetraceStartDots(1)) / kDotsPerFrame + 1;
  }
  static bool InRetrace(uint64_t dots);
  // The first dot after `dots` at which the retrace bit changes.
  static uint64_t NextEdgeAfter(uint64_t dots);

  // --- Register access for the BIOS mode set, the tests and the hosts.
  uint8_t Sequencer(uint8_t index) const { return sequencer_[index % sequencer_.size()]; }
  uint8_t Graphics(uint8_t index) const { return graphics_[index % graphics_.size()]; }
  uint8_t Crtc(uint8_t index) const { return crtc_[index % crtc_.size()]; }
  uint8_t Attribute(uint8_t index) const { return attribute_[index % attribute_.size()]; }
  void SetSequencer(uint8_t index, uint8_t value) { sequencer_[index % sequencer_.size()] = value; }
  void SetGraphics(uint8_t index, uint8_t value) { graphics_[index % graphics_.size()] = value; }
  void SetCrtc(uint8_t index, uint8_t value) { crtc_[index % crtc_.size()] = value; }
  void SetAttribute(uint8_t index, uint8_t value) { attribute_[index % attribute_.size()] = value; }
  void SetDac(const std::array<uint8_t, 768>& components);
  void FillPlanes(uint8_t value);
  void FillText(uint8_t character, uint8_t attribute);

  // --- What a host shows.
  bool IsTextMode() const { return (graphics_[kGcMisc] & 0x01) == 0; }
  uint16_t StartAddress() const { return static_cast<uint16_t>(crtc_[0x0C] << 8 | crtc_[0x0D]); }
  const std::array<uint8_t, 768>& Dac() const { return dac_; }
  // A DAC component (its low 6 bits) as the 8 bits a host shows, so that 63 becomes 255.
  static constexpr uint8_t Dac8(uint8_t component) {
    const auto six = static_cast<uint8_t>(component & 0x3F);
    return static_cast<uint8_t>(six << 2 | six >> 4);
  }
  std::span<const uint8_t> Plane(unsigned plane) const { return planes_[plane & 3]; }

  // The displayed 320x400 picture of palette indices (graphics modes).
  void RenderIndexed(std::span<uint8_t> out) const;

  // Text mode: the 4000 bytes of the shown screen, the cursor, and the picture in 8-bit RGB.
  std::span<const uint8_t> TextCells() const;
  unsigned CursorRow() const;
  unsigned CursorColumn() const;
  bool CursorVisible() const;
  void RenderTextRgb(std::span<uint8_t> out, uint64_t frameNumber) const;
  // Which of the four phases of the blinking (the cursor's, 8 frames on and 8 off, and the blinking
  // characters', 16 and 16) retrace `frameNumber` falls in: a text screen whose cells and registers
  // stay the same looks the same at every frame of one phase.
  static constexpr unsigned TextBlinkPhase(uint64_t frameNumber) {
    return static_cast<unsigned>(frameNumber / 8 % 4);
  }

 private:
  static constexpr uint8_t kSeqMapMask = 0x02;
  static constexpr uint8_t kSeqMemoryMode = 0x04;
  static constexpr uint8_t kGcReadMap = 0x04;
  static constexpr uint8_t kGcMisc = 0x06;

  uint8_t ReadInputStatus();
  void WriteAttributePort(uint8_t value);
  unsigned CursorCell() const;
  uint16_t TextStartByte() const;

  Host& host_;
  std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
  std::array<uint8_t, kTextSize> text_{};
  std::array<uint8_t, 5> sequencer_{};
  std::array<uint8_t, 9> graphics_{};
  std::array<uint8_t, 25> crtc_{};
  std::array<uint8_t, 21> attribute_{};
  std::array<uint8_t, 768> dac_{};
  uint8_t sequencerIndex_ = 0;
  uint8_t graphicsIndex_ = 0;
  uint8_t crtcIndex_ = 0;
  uint8_t attributeIndex_ = 0;  // with the palette-address-source bit 20h
  bool attributeExpectsData_ = false;
  uint8_t miscOutput_ = 0x67;
  uint8_t pelMask_ = 0xFF;
  uint8_t dacWriteEntry_ = 0;
  uint8_t dacWriteComponent_ = 0;
  uint8_t dacReadEntry_ = 0;
  uint8_t dacReadComponent_ = 0;
  bool dacLastWasRead_ = false;
};

}  // namespace virdanix::machine
