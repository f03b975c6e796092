#include "host/record/InspectorRecorder.h"

#include <stdexcept>

#include "host/inspect/InspectorTable.h"

namespace virdanix::host {

InspectorRecorder::InspectorRecorder(const std::filesystem::path& dir, machine::Pc& pc)
    : path_(dir / "inspector.tsv"), output_(path_), inspector_(pc) {
  tsv_.open(output_.WritePath(), std::ios::binary | std::ios::trunc);
  if (!tsv_) throw std::runtime_error("cannot write " + path_.string());
  tsv_ << inspect::TableHeader();
}

void InspectorRecorder::Record(uint32_t frame) { tsv_ << inspect::TableLine(inspector_.Take(frame)); }

void InspectorRecorder::Finish() {
  tsv_.close();
  if (!tsv_) {
    output_.Discard();
    throw std::runtime_error("cannot write " + path_.string());
  }
  output_.Commit();
}

}  // namespace virdanix::host
