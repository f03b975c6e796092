#pragma once
// The emulated PC as the intro sees it: ports, the 1 MiB real-mode address space, interrupts, and the
// DOS and BIOS services. Everything the intro does to hardware goes through one of these calls.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "machine/CpuLock.h"
#include "machine/Host.h"

namespace virdanix::machine {

class Memory;
class InterruptController;
class Pit;
class KeyboardController;
class Vga;
class GusCard;
class Timeline;
class Dos;
class Bios;

// A real-mode far address: offset first, as the vector table and the intro's far pointers hold it.
struct FarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// A segment:offset address of data in the emulated memory.
struct SegOff {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// The outcome of a DOS call: the carry flag, AX, and DX where the call returns a second word (the
// high word of the position after a seek).
struct DosResult {
  bool carry = false;
  uint16_t ax = 0;
  uint16_t dx = 0;
};

// Thrown by DOS function 4Ch: the program has ended with this return code.
struct ProgramExit {
  uint8_t code = 0;
};

class Pc {
 public:
  // The segment the program's code and handlers live in, and where DOS's free memory begins and ends.
  static constexpr uint16_t kProgramSegment = 0x0800;
  static constexpr uint16_t kBiosSegment = 0xF000;

  Pc(Host& host, std::filesystem::path dosCurrentDirectory);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Power-on again: every device, the memory, the vector table and the installed code as a new Pc
  // has them, the same DOS current directory. What referred to the old parts must not be used again.
  void Reset();

  // --- Port I/O. A 16-bit access is the byte pair (port, port + 1), low byte first, except where a
  // device decodes a true 16-bit port (the GF1's data port).
  uint8_t In8(uint16_t port);
  uint16_t In16(uint16_t port);
  void Out8(uint16_t port, uint8_t value);
  void Out16(uint16_t port, uint16_t value);

  // --- Memory: linear address (segment x 16 + offset) modulo 1 MiB. A000h:0 goes to the VGA planes,
  // B800h:0 to the text cells, 0000h:0 holds the vector table.
  uint8_t Read8(SegOff address);
  void Write8(SegOff address, uint8_t value);
  uint16_t Read16(SegOff address);
  void Write16(SegOff address, uint16_t value);
  // rep stosb: `count` bytes from `address` on, the offset wrapping within the segment.
  void Fill(SegOff address, uint16_t count, uint8_t value);

  // --- Interrupts. A handler is code of the program at a far address of its own; the vector table in
  // memory holds far addresses, and an interrupt calls whatever handler its vector points at.
  using Handler = std::function<void()>;
  FarPtr InstallCode(Handler handler);  // a new far address in the program's code segment
  void CallFar(FarPtr target);          // chain to a handler, as a far jump into an old vector
  void DisableInterrupts();             // cli
  void EnableInterrupts();              // sti
  void WaitForInterrupt();              // hlt: what every polling loop calls between two polls

  // --- DOS, int 21h, by function.
  void DosPrintString(std::string_view dollarTerminated);                  // 09h
  DosResult DosWrite(uint16_t handle, std::span<const uint8_t> bytes);      // 40h (1 stdout, 2 stderr)
  void DosSetVector(uint8_t vector, FarPtr handler);                        // 25h
  FarPtr DosGetVector(uint8_t vector);                                      // 35h
  DosResult DosOpen(std::string_view name, uint8_t accessMode);             // 3Dh
  DosResult DosRead(uint16_t handle, uint16_t count, std::span<uint8_t> destination);  // 3Fh, own buffer
  DosResult DosRead(uint16_t handle, uint16_t count, SegOff destination);   // 3Fh, emulated memory
  DosResult DosClose(uint16_t handle);                                      // 3Eh
  DosResult DosSeek(uint16_t handle, uint8_t origin, uint32_t offset);      // 42h, DX:AX = position
  DosResult DosAllocate(uint16_t paragraphs);                               // 48h, AX = segment
  DosResult DosFree(uint16_t segment);                                      // 49h
  [[noreturn]] void DosTerminate(uint8_t returnCode);                       // 4Ch

  // --- Video BIOS, int 10h.
  void BiosSetMode(uint8_t mode);                                   // 00h: 03h or 13h
  void BiosSetCursorShape(uint8_t startLine, uint8_t endLine);      // 01h
  void BiosSetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // 02h

  // --- What a host drives and reads.
  Host& host() { return host_; }
  Memory& memory() { return *memory_; }
  InterruptController& pic() { return *pic_; }
  Pit& pit() { return *pit_; }
  KeyboardController& keyboard() { return *keyboard_; }
  Vga& vga() { return *vga_; }
  GusCard& gus() { return *gus_; }
  Timeline& timeline() { return *timeline_; }
  Dos& dos() { return *dos_; }
  Bios& bios() { return *bios_; }

  // Raises an interrupt request line; the handler runs now if the PIC and the CPU let it. Takes the
  // CPU lock, so it may be called from the audio thread.
  void RaiseIrq(unsigned line);

  // The lock that stands for the CPU's interrupt flag: held while interrupts are disabled and while a
  // handler runs. Device state shared with the audio thread (the GF1, the PIT) is touched under it.
  CpuLock& cpuLock() { return cpuLock_; }

  // Offers the keyboard bytes a host has pushed, one IRQ1 each, as long as the CPU takes them: a
  // byte waits while the previous one's interrupt is still pending.
  void DeliverPendingKeys();

 private:
  friend class Bios;  // installs its handlers in its own segment

  FarPtr InstallCodeIn(uint16_t segment, Handler handler);
  // Runs the handlers of every request the PIC lets through, unless the CPU holds interrupts off.
  // The caller holds the CPU lock, as do the callers of the two below: an interrupt's way to its
  // handler takes it once.
  void DeliverPendingInterrupts();
  FarPtr VectorAt(uint8_t vector) const;
  void CallCodeAt(FarPtr target);

  Host& host_;
  CpuLock cpuLock_;
  std::unique_ptr<Memory> memory_;
  std::unique_ptr<InterruptController> pic_;
  std::unique_ptr<Pit> pit_;
  std::unique_ptr<KeyboardController> keyboard_;
  std::unique_ptr<Vga> vga_;
  std::unique_ptr<GusCard> gus_;
  std::unique_ptr<Timeline> timeline_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Bios> bios_;
  // The handlers installed in one code segment, a fixed spacing apart from the first offset, so that
  // the one at a linear address is found by arithmetic. Each in its own allocation: a handler may
  // install another while it runs, and must stay where it is.
  struct CodeArea {
    uint16_t segment;
    uint16_t firstOffset;
    std::vector<std::unique_ptr<Handler>> handlers;
    const Handler* At(uint32_t linear) const;
  };
  CodeArea programCode_{kProgramSegment, 0x0100, {}};
  CodeArea biosCode_{kBiosSegment, 0xE000, {}};

  std::filesystem::path dosCurrentDirectory_;
  bool interruptsDisabled_ = false;  // set and cleared only by the thread that holds cpuLock_
};

}  // namespace virdanix::machine
