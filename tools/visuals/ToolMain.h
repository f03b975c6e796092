#pragma once
// The frame of every content tool: its work, with any failure turned into one line on stderr.

namespace virdanix::tools {

// Runs run(argc, argv) and returns its exit code; a thrown error becomes "NAME: message" and exit 1.
int RunTool(const char* name, int (*run)(int, char**), int argc, char** argv);

}  // namespace virdanix::tools
