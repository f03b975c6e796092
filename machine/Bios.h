#pragma once
// The ROM BIOS parts this PC needs: the timer and keyboard interrupt handlers installed at power-on,
// the video services (mode set, cursor shape and position) and the teletype output behind DOS's
// console. The BIOS data area at 0040h keeps what the real one keeps there for these services.
#include <cstdint>

namespace virdanix::machine {

class Pc;

class Bios {
 public:
  static constexpr uint16_t kDataSegment = 0x0040;
  static constexpr uint16_t kTickCount = 0x006C;  // dword, timer interrupts since power-on
  static constexpr uint16_t kVideoMode = 0x0049;
  static constexpr uint16_t kCursorColumn = 0x0050;  // page 0; the row follows
  static constexpr uint16_t kCursorRow = 0x0051;
  static constexpr uint8_t kTeletypeAttribute = 0x07;

  explicit Bios(Pc& pc);

  // Installs the handlers on vectors 8 and 9 and sets mode 03h.
  void PowerOn();

  // Int 10h, functions 00h, 01h, 02h. A mode other than 03h and 13h is refused, as a BIOS without
  // it would, and changes nothing.
  bool SetMode(uint8_t mode);
  void SetCursorShape(uint8_t startLine, uint8_t endLine);
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);

  // Int 10h, function 0Eh on page 0: CR, LF and BS move the cursor, BEL is not sounded, any other
  // byte is written with the cell's attribute kept; the last column wraps and the last row scrolls,
  // the new row blank with attribute 07h. In the graphics mode only the cursor moves.
  void Teletype(uint8_t byte);

 private:
  void TimerInterrupt();
  void KeyboardInterrupt();
  void MoveCursor(unsigned row, unsigned column);
  void ScrollUp();

  Pc& pc_;
};

}  // namespace virdanix::machine
