/*
 * Observes the emulated card, turning each register access and mix-control write into a trace line
 * stamped with the PIT's fast IRQ count, and buffers the lines for its OutputFile; Finish
 * detaches, flushes and commits, while the destructor only detaches and leaves the file
 * uncommitted.
 */
#include "host/output/CardTrace.h"

#include <mutex>
#include <stdexcept>

#include "machine/Pc.h"
#include "machine/Pit.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::output {

namespace {
constexpr size_t kFlushBytes = 1 << 16;
constexpr uint8_t kDramAddressLow = 0x43;
constexpr uint8_t kDramAddressHigh = 0x44;
constexpr uint8_t kFirstGlobal = 0x0F;  // 00h..0Eh are written per voice, 80h..8Eh read per voice
constexpr uint8_t kReadIndex = 0x80;

// The read bit 80h is masked off, so 08h and 88h both count as voice registers and 8Fh does not.
bool IsVoiceRegister(uint8_t index) { return (index & ~kReadIndex) < kFirstGlobal; }
}  // namespace

CardTrace::CardTrace(machine::Pc& pc, std::filesystem::path file)
    : pc_(pc), file_(std::move(file)), output_(file_) {
  out_ = output_.Stream();
  // A line fits in its 64-byte formatting buffer, so the buffer need not grow before it flushes.
  buffer_.reserve(kFlushBytes + 64);
  // Attached under the CPU lock, because the thread that runs the machine calls the observer.
  const std::lock_guard lock(pc_.cpuLock());
  pc_.gus().SetObserver(this);
}

CardTrace::~CardTrace() {
  if (out_ == nullptr) return;
  const std::lock_guard lock(pc_.cpuLock());
  pc_.gus().SetObserver(nullptr);
}

std::string CardTrace::Line(uint64_t t, const machine::GusRegisterAccess& access) {
  char voice[4] = "-";
  if (IsVoiceRegister(access.index)) std::snprintf(voice, sizeof voice, "%u", unsigned{access.voice});
  char line[64];
  // A word read of 0x1234 at index 09h, voice 3, tick 5 gives "5 3 09 <1234".
  std::snprintf(line, sizeof line, access.word ? "%llu %s %02X %s%04X" : "%llu %s %02X %s%02X",
                static_cast<unsigned long long>(t), voice, unsigned{access.index}, access.read ? "<" : "",
                unsigned{access.value});
  return line;
}

std::string CardTrace::MixLine(uint64_t t, uint8_t value) {
  char line[48];
  std::snprintf(line, sizeof line, "%llu - MIX %02X", static_cast<unsigned long long>(t), unsigned{value});
  return line;
}

void CardTrace::OnRegisterAccess(const machine::GusRegisterAccess& access) {
  if (access.index == kDramAddressLow || access.index == kDramAddressHigh) return;
  Append(Line(pc_.pit().FastIrqCount(), access));
}

void CardTrace::OnMixControlWrite(uint8_t value) { Append(MixLine(pc_.pit().FastIrqCount(), value)); }

void CardTrace::Append(const std::string& line) {
  buffer_ += line;
  buffer_ += '\n';
  if (buffer_.size() >= kFlushBytes) Flush();
}

void CardTrace::Flush() {
  if (out_ == nullptr || buffer_.empty()) return;
  // A short write marks the trace failed, and the buffer is dropped anyway; Finish reports it.
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

void CardTrace::Finish() {
  if (out_ == nullptr) return;
  {
    const std::lock_guard lock(pc_.cpuLock());
    pc_.gus().SetObserver(nullptr);
  }
  Flush();
  // Cleared so that a second Finish or the destructor does nothing.
  out_ = nullptr;
  if (failed_) {
    output_.Discard();
    throw std::runtime_error("cannot write " + platform::Utf8Text(file_));
  }
  output_.Commit();
}

}  // namespace virdanix::host::output
