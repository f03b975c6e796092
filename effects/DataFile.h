#pragma once
// One of the show's data files, read through DOS. A file that will not open, or that delivers fewer
// bytes than the show expects, is named in one line on handle 2 and the show goes on without the
// missing part; a failed open leaves no handle behind to read or close with.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "machine/Pc.h"

namespace virdanix::effects {

class DataFile {
 public:
  // Opens the file read-only; `what` names its role in the message, e.g. "the picture file".
  DataFile(machine::Pc& pc, std::string_view name, std::string_view what);

  bool IsOpen() const { return handle_.has_value(); }

  // Reads up to destination.size() bytes (at most FFFFh, a DOS read count) into destination; returns
  // the number delivered, 0 when the file is not open or the read fails. Bytes not delivered keep
  // what they held.
  uint16_t Read(std::span<uint8_t> destination);

  void Close();

  // After the last read of a file that opened: says so if fewer than `expected` bytes arrived in all.
  void ReportIfShort(uint32_t expected);

 private:
  void Report(std::string_view problem);

  machine::Pc& pc_;
  std::string_view name_;
  std::string_view what_;
  bool opened_ = false;
  std::optional<uint16_t> handle_;
  uint32_t bytesDelivered_ = 0;
};

}  // namespace virdanix::effects
