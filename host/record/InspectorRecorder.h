#pragma once
// DIR/inspector.tsv of a recorded run with --inspector: the inspector's snapshot at every retrace.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/inspect/Inspector.h"
#include "host/output/OutputFile.h"

namespace virdanix::host::record {

class InspectorRecorder {
 public:
  // Throws std::runtime_error naming the file when it cannot be written.
  InspectorRecorder(const std::filesystem::path& dir, machine::Pc& pc);

  // What the program run must be given to be seen.
  shell::ProgramWatch Watch() { return inspector_.Watch(); }
  void Record(uint32_t frame);
  // Completes the file and puts it in place; throws if it could not be written completely. Without
  // Finish() it is removed.
  void Finish();

 private:
  void Write(const std::string& line);

  std::filesystem::path path_;
  output::OutputFile output_;
  std::FILE* tsv_ = nullptr;  // output_'s
  bool failed_ = false;
  inspect::Inspector inspector_;
};

}  // namespace virdanix::host::record
