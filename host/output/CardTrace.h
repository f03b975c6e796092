#pragma once
// A text trace of what a program does to the sound card, one line per access, for comparing runs.
//
//   T V RR VALUE     a voice register: T the IRQ0s since the program set a fast timer rate (0 before),
//                    V the selected voice in decimal, RR the register index as selected (80h and up
//                    for reads), VALUE two hex digits for a byte access or four for a word, with `<`
//                    before it for a read
//   T - RR VALUE     a global register (41h, 45h, 49h, 4Ch, 8Fh...), the same but with no voice: they
//                    belong to the whole card. The active-voice count (0Eh) is written through the
//                    voice registers, so it shows the voice selected at the time
//   T - MIX VALUE    a mix control write
//
// The DRAM upload (registers 43h, 44h and the DRAM data port) is left out: it is bulk data, not
// control. Hex is uppercase.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/output/OutputFile.h"
#include "machine/GusCard.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host::output {

class CardTrace : public machine::GusObserver {
 public:
  // Creates `file` and attaches to the machine's card; throws std::runtime_error naming the file when
  // it cannot be created.
  CardTrace(machine::Pc& pc, std::filesystem::path file);
  ~CardTrace() override;
  CardTrace(const CardTrace&) = delete;
  CardTrace& operator=(const CardTrace&) = delete;

  // Detaches, writes what is buffered, closes and puts the file in place; throws std::runtime_error
  // (and removes the file) if a write failed. Without Finish() the file is removed.
  void Finish();

  void OnRegisterAccess(const machine::GusRegisterAccess& access) override;
  void OnMixControlWrite(uint8_t value) override;

  // One line of the trace, without its line break.
  static std::string Line(uint64_t t, const machine::GusRegisterAccess& access);
  static std::string MixLine(uint64_t t, uint8_t value);

 private:
  void Append(const std::string& line);
  void Flush();

  machine::Pc& pc_;
  std::filesystem::path file_;
  OutputFile output_;
  std::FILE* out_ = nullptr;  // output_'s stream until Finish
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace virdanix::host::output
