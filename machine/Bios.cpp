#include "machine/Bios.h"

#include "machine/Memory.h"
#include "machine/Pc.h"
#include "machine/VideoModes.h"
#include "machine/Vga.h"

namespace virdanix::machine {
namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint16_t kColumns = 0x004A;      // word
constexpr uint16_t kCursorEnd = 0x0060;    // then the start line at 0061h
constexpr uint16_t kActivePage = 0x0062;
constexpr uint16_t kCrtcPort = 0x0063;     // word
constexpr uint16_t kLastRow = 0x0084;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr unsigned kColumnsPerRow = Vga::kTextColumns;
constexpr unsigned kRows = Vga::kTextRows;

}  // namespace

Bios::Bios(Pc& pc) : pc_(pc) {}

void Bios::PowerOn() {
  pc_.DosSetVector(kTimerVector, pc_.InstallCodeIn(Pc::kBiosSegment, [this] { TimerInterrupt(); }));
  pc_.DosSetVector(kKeyboardVector, pc_.InstallCodeIn(Pc::kBiosSegment, [this] { KeyboardInterrupt(); }));
  pc_.Write16({kDataSegment, kCrtcPort}, 0x03D4);
  pc_.Write8({kDataSegment, kLastRow}, kRows - 1);
  SetMode(0x03);
}

void Bios::TimerInterrupt() {
  const uint32_t ticks = static_cast<uint32_t>(pc_.Read16({kDataSegment, kTickCount}) |
                                               uint32_t{pc_.Read16({kDataSegment, kTickCount + 2})} << 16);
  const uint32_t next = ticks + 1;
  pc_.Write16({kDataSegment, kTickCount}, static_cast<uint16_t>(next));
  pc_.Write16({kDataSegment, kTickCount + 2}, static_cast<uint16_t>(next >> 16));
  pc_.Out8(0x20, kEndOfInterrupt);
}

void Bios::KeyboardInterrupt() {
  // The byte is taken and acknowledged; this PC keeps no BIOS keyboard buffer.
  pc_.In8(0x60);
  const uint8_t portB = pc_.In8(0x61);
  pc_.Out8(0x61, static_cast<uint8_t>(portB | 0x80));
  pc_.Out8(0x61, static_cast<uint8_t>(portB & 0x7F));
  pc_.Out8(0x20, kEndOfInterrupt);
}

bool Bios::SetMode(uint8_t mode) {
  Vga& vga = pc_.vga();
  if (!LoadVideoMode(vga, mode)) return false;
  if (mode == 0x13) {
    vga.FillPlanes(0);
  } else {
    vga.FillText(' ', kTeletypeAttribute);
  }
  pc_.Write8({kDataSegment, kVideoMode}, mode);
  pc_.Write16({kDataSegment, kColumns}, mode == 0x13 ? 40 : kColumnsPerRow);
  pc_.Write8({kDataSegment, kActivePage}, 0);
  pc_.Write8({kDataSegment, kCursorEnd}, vga.Crtc(0x0B));
  pc_.Write8({kDataSegment, kCursorEnd + 1}, vga.Crtc(0x0A));
  MoveCursor(0, 0);
  return true;
}

void Bios::SetCursorShape(uint8_t startLine, uint8_t endLine) {
  pc_.Write8({kDataSegment, kCursorEnd}, endLine);
  pc_.Write8({kDataSegment, kCursorEnd + 1}, startLine);
  pc_.vga().SetCrtc(0x0A, startLine & 0x3F);
  pc_.vga().SetCrtc(0x0B, endLine & 0x1F);
}

void Bios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page == 0) {
    MoveCursor(row, column);
  } else if (page < 8) {  // kept for that page; only page 0 is ever shown
    pc_.Write8({kDataSegment, static_cast<uint16_t>(kCursorColumn + page * 2)}, column);
    pc_.Write8({kDataSegment, static_cast<uint16_t>(kCursorRow + page * 2)}, row);
  }
}

void Bios::MoveCursor(unsigned row, unsigned column) {
  pc_.Write8({kDataSegment, kCursorColumn}, static_cast<uint8_t>(column));
  pc_.Write8({kDataSegment, kCursorRow}, static_cast<uint8_t>(row));
  const uint16_t cell = static_cast<uint16_t>(row * kColumnsPerRow + column);
  pc_.vga().SetCrtc(0x0E, static_cast<uint8_t>(cell >> 8));
  pc_.vga().SetCrtc(0x0F, static_cast<uint8_t>(cell));
}

void Bios::ScrollUp() {
  Vga& vga = pc_.vga();
  constexpr uint16_t kRowBytes = kColumnsPerRow * 2;
  for (uint16_t i = 0; i < kRowBytes * (kRows - 1); ++i) {
    vga.WriteText(i, vga.ReadText(static_cast<uint16_t>(i + kRowBytes)));
  }
  for (uint16_t i = kRowBytes * (kRows - 1); i < kRowBytes * kRows; i += 2) {
    vga.WriteText(i, ' ');
    vga.WriteText(static_cast<uint16_t>(i + 1), kTeletypeAttribute);
  }
}

void Bios::Teletype(uint8_t byte) {
  unsigned row = pc_.Read8({kDataSegment, kCursorRow});
  unsigned column = pc_.Read8({kDataSegment, kCursorColumn});
  switch (byte) {
    case 0x07:  // BEL: this PC has no speaker
      return;
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      ++row;
      break;
    default:
      if (pc_.vga().IsTextMode() && row < kRows && column < kColumnsPerRow) {
        pc_.vga().WriteText(static_cast<uint16_t>((row * kColumnsPerRow + column) * 2), byte);
      }
      if (++column >= kColumnsPerRow) {
        column = 0;
        ++row;
      }
      break;
  }
  if (row >= kRows) {
    if (pc_.vga().IsTextMode()) ScrollUp();
    row = kRows - 1;
  }
  MoveCursor(row, column);
}

}  // namespace virdanix::machine
