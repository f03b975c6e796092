/*
 * Writes inspector.tsv: a header at construction, then one line per retrace from the inspector's
 * snapshot, through an OutputFile that Finish() commits or discards.
 */
#include "host/record/InspectorRecorder.h"

#include <stdexcept>

#include "host/inspect/InspectorTable.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::record {

InspectorRecorder::InspectorRecorder(const std::filesystem::path& dir, machine::Pc& pc)
    : path_(dir / "inspector.tsv"), output_(path_), inspector_(pc) {
  tsv_ = output_.Stream();
  Write(inspect::TableHeader());
}

void InspectorRecorder::Record(uint32_t frame) { Write(inspect::TableLine(inspector_.Take(frame))); }

void InspectorRecorder::Write(const std::string& line) {
  // A short write only sets failed_. Finish() then discards the file and throws.
  if (std::fwrite(line.data(), 1, line.size(), tsv_) != line.size()) failed_ = true;
}

void InspectorRecorder::Finish() {
  if (failed_) {
    output_.Discard();
    throw std::runtime_error("cannot write " + platform::Utf8Text(path_));
  }
  output_.Commit();
}

}  // namespace virdanix::host::record
