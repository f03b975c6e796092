#include "effects/DataFile.h"

#include <algorithm>
#include <string>

namespace virdanix::effects {

DataFile::DataFile(machine::Pc& pc, std::string_view name, std::string_view what)
    : pc_(pc), name_(name), what_(what) {
  const machine::DosResult opened = pc_.DosOpen(name_, 0x00);
  if (opened.carry) {
    Report("cannot open " + std::string(what_) + "; the show goes on without it");
    return;
  }
  opened_ = true;
  handle_ = opened.ax;
}

uint16_t DataFile::Read(std::span<uint8_t> destination) {
  if (!handle_) {
    return 0;
  }
  const auto count = static_cast<uint16_t>(std::min<size_t>(destination.size(), 0xFFFF));
  const machine::DosResult read = pc_.DosRead(*handle_, count, destination.first(count));
  const uint16_t delivered = read.carry ? uint16_t{0} : std::min(read.ax, count);
  bytesDelivered_ += delivered;
  return delivered;
}

void DataFile::Close() {
  if (handle_) {
    pc_.DosClose(*handle_);
    handle_.reset();
  }
}

void DataFile::ReportIfShort(uint32_t expected) {
  if (opened_ && bytesDelivered_ < expected) {
    Report(std::string(what_) + " is short (" + std::to_string(bytesDelivered_) + " of " +
           std::to_string(expected) + " bytes); the show goes on without the rest");
  }
}

void DataFile::Report(std::string_view problem) {
  // DOS line breaks are 0Ah then 0Dh.
  const std::string line = std::string(name_) + ": " + std::string(problem) + "\n\r";
  pc_.DosWrite(2, {reinterpret_cast<const uint8_t*>(line.data()), line.size()});
}

}  // namespace virdanix::effects
