#include "machine/Pc.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "machine/Bios.h"
#include "machine/Dos.h"
#include "machine/GusCard.h"
#include "machine/InterruptController.h"
#include "machine/KeyboardController.h"
#include "machine/Memory.h"
#include "machine/Pit.h"
#include "machine/Timeline.h"
#include "machine/Vga.h"

namespace virdanix::machine {
namespace {

// How deep the current thread is in interrupt handlers. A handler runs with the interrupt flag
// clear, so its own cli and sti change nothing; it is per thread because the audio thread runs the
// timer handler while the main thread may be about to execute a cli of its own.
thread_local int tHandlerDepth = 0;

class HandlerScope {
 public:
  HandlerScope() { ++tHandlerDepth; }
  ~HandlerScope() { --tHandlerDepth; }
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

constexpr uint16_t kHandlerSpacing = 0x10;

uint32_t LinearOf(FarPtr address) { return Memory::Linear({address.segment, address.offset}); }

}  // namespace

Pc::Pc(Host& host, std::filesystem::path dosCurrentDirectory)
    : host_(host), cpuLock_(host.OneThread()), dosCurrentDirectory_(std::move(dosCurrentDirectory)) {
  Reset();
}

void Pc::Reset() {
  const std::lock_guard guard(cpuLock_);
  // The parts go in the reverse order of their making: the later ones hold references to the earlier.
  bios_.reset();
  dos_.reset();
  timeline_.reset();
  keyboard_.reset();
  pit_.reset();
  pic_.reset();
  programCode_.handlers.clear();
  biosCode_.handlers.clear();
  interruptsDisabled_ = false;

  if (vga_ == nullptr) {
    vga_ = std::make_unique<Vga>(host_);
    memory_ = std::make_unique<Memory>(*vga_);
    gus_ = std::make_unique<GusCard>();
  } else {
    // The parts with the big memories power on where they lie: fresh pages for the two mebibytes
    // cost more than the rest of a reset, and a fuzzer resets the machine for every input.
    std::destroy_at(vga_.get());
    std::construct_at(vga_.get(), host_);
    memory_->Clear();
    gus_->PowerOn();
  }
  pic_ = std::make_unique<InterruptController>();
  pit_ = std::make_unique<Pit>();
  keyboard_ = std::make_unique<KeyboardController>();
  timeline_ = std::make_unique<Timeline>(*this);
  bios_ = std::make_unique<Bios>(*this);
  dos_ = std::make_unique<Dos>(*this, *bios_, dosCurrentDirectory_);
  bios_->PowerOn();
}

Pc::~Pc() = default;

// --- Ports

namespace {

enum class Device : uint8_t { kNone, kVga, kKeyboard, kPic, kPit, kGus };

// Every device answers below 400h, so the device of a port is one look in a table.
constexpr uint16_t kDecodedPorts = 0x400;

const std::array<Device, kDecodedPorts> kPortDevices = [] {
  std::array<Device, kDecodedPorts> devices{};
  for (uint16_t port = 0; port < kDecodedPorts; ++port) {
    // In order of precedence, should two devices ever claim one port.
    if (GusCard::Decodes(port)) devices[port] = Device::kGus;
    if (Pit::Decodes(port)) devices[port] = Device::kPit;
    if (InterruptController::Decodes(port)) devices[port] = Device::kPic;
    if (KeyboardController::Decodes(port)) devices[port] = Device::kKeyboard;
    if (Vga::Decodes(port)) devices[port] = Device::kVga;
  }
  return devices;
}();

Device DeviceAt(uint16_t port) { return port < kDecodedPorts ? kPortDevices[port] : Device::kNone; }

}  // namespace

uint8_t Pc::In8(uint16_t port) {
  switch (DeviceAt(port)) {
    case Device::kVga: return vga_->In8(port);
    case Device::kKeyboard: return keyboard_->In8(port);
    case Device::kPic: {
      const std::lock_guard<CpuLock> guard(cpuLock_);
      return pic_->In8(port);
    }
    case Device::kPit: {
      const std::lock_guard<CpuLock> guard(cpuLock_);
      return pit_->In8(port);
    }
    case Device::kGus: {
      const std::lock_guard<CpuLock> guard(cpuLock_);
      return gus_->In8(port);
    }
    case Device::kNone: break;
  }
  return 0xFF;  // nothing answers: the bus floats high
}

void Pc::Out8(uint16_t port, uint8_t value) {
  switch (DeviceAt(port)) {
    case Device::kVga: vga_->Out8(port, value); break;
    case Device::kKeyboard: keyboard_->Out8(port, value); break;
    case Device::kPic: {
      const std::lock_guard<CpuLock> guard(cpuLock_);
      pic_->Out8(port, value);
      DeliverPendingInterrupts();  // an EOI or an unmask may let a waiting request through
      break;
    }
    case Device::kPit: {
      const std::lock_guard<CpuLock> guard(cpuLock_);
      pit_->Out8(port, value);
      break;
    }
    case Device::kGus: {
      const std::lock_guard<CpuLock> guard(cpuLock_);
      gus_->Out8(port, value);
      break;
    }
    case Device::kNone: break;
  }
}

uint16_t Pc::In16(uint16_t port) {
  if (DeviceAt(port) == Device::kGus) {
    const std::lock_guard<CpuLock> guard(cpuLock_);
    return gus_->In16(port);
  }
  const uint8_t low = In8(port);
  return static_cast<uint16_t>(low | In8(static_cast<uint16_t>(port + 1)) << 8);
}

void Pc::Out16(uint16_t port, uint16_t value) {
  if (DeviceAt(port) == Device::kGus) {
    const std::lock_guard<CpuLock> guard(cpuLock_);
    gus_->Out16(port, value);
    return;
  }
  Out8(port, static_cast<uint8_t>(value));
  Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// --- Memory

uint8_t Pc::Read8(SegOff address) { return memory_->Read8(Memory::Linear(address)); }
void Pc::Write8(SegOff address, uint8_t value) { memory_->Write8(Memory::Linear(address), value); }
void Pc::Fill(SegOff address, uint16_t count, uint8_t value) {
  const uint32_t toSegmentEnd = 0x10000u - address.offset;
  const uint32_t first = std::min<uint32_t>(count, toSegmentEnd);
  memory_->Fill(Memory::Linear(address), first, value);
  memory_->Fill(Memory::Linear({address.segment, 0}), count - first, value);
}
uint16_t Pc::Read16(SegOff address) { return memory_->Read16(Memory::Linear(address)); }
void Pc::Write16(SegOff address, uint16_t value) { memory_->Write16(Memory::Linear(address), value); }

// --- Interrupts

FarPtr Pc::InstallCode(Handler handler) { return InstallCodeIn(kProgramSegment, std::move(handler)); }

FarPtr Pc::InstallCodeIn(uint16_t segment, Handler handler) {
  const std::lock_guard<CpuLock> guard(cpuLock_);
  CodeArea& area = segment == kBiosSegment ? biosCode_ : programCode_;
  const size_t next = area.firstOffset + area.handlers.size() * kHandlerSpacing;
  if (next > 0xFFFF - kHandlerSpacing) throw std::length_error("Pc::InstallCode: the code segment is full");
  area.handlers.push_back(std::make_unique<Handler>(std::move(handler)));
  return FarPtr{static_cast<uint16_t>(next), segment};
}

const Pc::Handler* Pc::CodeArea::At(uint32_t linear) const {
  const uint32_t at = linear - LinearOf({firstOffset, segment});  // below the first wraps to far above
  if (at % kHandlerSpacing != 0 || at / kHandlerSpacing >= handlers.size()) return nullptr;
  return handlers[at / kHandlerSpacing].get();
}

void Pc::CallFar(FarPtr target) {
  const std::lock_guard<CpuLock> guard(cpuLock_);
  CallCodeAt(target);
}

void Pc::CallCodeAt(FarPtr target) {
  const uint32_t linear = LinearOf(target);
  const Handler* handler = programCode_.At(linear);
  if (handler == nullptr) handler = biosCode_.At(linear);
  if (handler == nullptr) return;  // no code there: it returns at once, like a bare IRET
  const HandlerScope scope;
  (*handler)();
}

void Pc::DeliverPendingInterrupts() {
  if (tHandlerDepth > 0 || interruptsDisabled_) return;
  while (const std::optional<unsigned> line = pic_->Pending()) {
    pic_->Acknowledge(*line);
    CallCodeAt(VectorAt(static_cast<uint8_t>(InterruptController::kVectorBase + *line)));
  }
}

void Pc::DisableInterrupts() {
  if (tHandlerDepth > 0) return;
  cpuLock_.lock();
  // Holding the lock with the flag already set means this thread set it: a second cli keeps the
  // one hold, as the one interrupt flag does.
  if (interruptsDisabled_) {
    cpuLock_.unlock();
    return;
  }
  interruptsDisabled_ = true;
}

void Pc::EnableInterrupts() {
  if (tHandlerDepth > 0) return;
  cpuLock_.lock();
  if (!interruptsDisabled_) {
    cpuLock_.unlock();
    return;
  }
  interruptsDisabled_ = false;
  DeliverPendingInterrupts();  // what arrived during the cli is taken right after the sti
  cpuLock_.unlock();
  cpuLock_.unlock();  // the hold of the cli
}

void Pc::RaiseIrq(unsigned line) {
  const std::lock_guard<CpuLock> guard(cpuLock_);
  pic_->Request(line);
  DeliverPendingInterrupts();
}

void Pc::DeliverPendingKeys() {
  const std::lock_guard<CpuLock> guard(cpuLock_);
  constexpr unsigned kKeyboardLine = 1;
  while ((pic_->Irr() >> kKeyboardLine & 1u) == 0) {
    if (!keyboard_->OfferNext()) break;
    RaiseIrq(kKeyboardLine);
  }
}

void Pc::WaitForInterrupt() {
  // A halt with a keyboard byte ready ends at once: its interrupt is due now, not at the next event.
  const bool keyDue = keyboard_->Waiting() > 0 && (pic_->Irr() >> 1 & 1u) == 0;
  if (!keyDue) host_.WaitForEvent();
  DeliverPendingKeys();
}

// --- DOS

void Pc::DosPrintString(std::string_view dollarTerminated) { dos_->PrintString(dollarTerminated); }
DosResult Pc::DosWrite(uint16_t handle, std::span<const uint8_t> bytes) { return dos_->Write(handle, bytes); }

void Pc::DosSetVector(uint8_t vector, FarPtr handler) {
  const std::lock_guard<CpuLock> guard(cpuLock_);
  const uint16_t entry = static_cast<uint16_t>(vector * 4u);
  Write16({0, entry}, handler.offset);
  Write16({0, static_cast<uint16_t>(entry + 2)}, handler.segment);
}

FarPtr Pc::DosGetVector(uint8_t vector) {
  const std::lock_guard<CpuLock> guard(cpuLock_);
  return VectorAt(vector);
}

FarPtr Pc::VectorAt(uint8_t vector) const {
  const uint32_t entry = vector * 4u;
  return {memory_->Read16(entry), memory_->Read16(entry + 2)};
}

DosResult Pc::DosOpen(std::string_view name, uint8_t accessMode) { return dos_->Open(name, accessMode); }
DosResult Pc::DosRead(uint16_t handle, uint16_t count, std::span<uint8_t> destination) {
  return dos_->Read(handle, count, destination);
}
DosResult Pc::DosRead(uint16_t handle, uint16_t count, SegOff destination) {
  return dos_->Read(handle, count, destination);
}
DosResult Pc::DosClose(uint16_t handle) { return dos_->Close(handle); }
DosResult Pc::DosSeek(uint16_t handle, uint8_t origin, uint32_t offset) {
  return dos_->Seek(handle, origin, offset);
}
DosResult Pc::DosAllocate(uint16_t paragraphs) { return dos_->Allocate(paragraphs); }
DosResult Pc::DosFree(uint16_t segment) { return dos_->Free(segment); }
void Pc::DosTerminate(uint8_t returnCode) {
  // DOS hands the machine back with interrupts on: a program that ends inside a cli must not leave
  // the audio thread locked out for good.
  if (tHandlerDepth == 0) {
    cpuLock_.lock();
    if (interruptsDisabled_) {
      interruptsDisabled_ = false;
      cpuLock_.unlock();
    }
    cpuLock_.unlock();
  }
  throw ProgramExit{returnCode};
}

// --- Video BIOS

void Pc::BiosSetMode(uint8_t mode) { bios_->SetMode(mode); }
void Pc::BiosSetCursorShape(uint8_t startLine, uint8_t endLine) { bios_->SetCursorShape(startLine, endLine); }
void Pc::BiosSetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  bios_->SetCursorPosition(page, row, column);
}

}  // namespace virdanix::machine
