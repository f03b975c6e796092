// Any bytes as the text sources of a content tool: the tool writes its output or says on stderr which
// line is wrong, and never crashes or hangs. The tool's own main runs, under another name that the
// build gives it; a tool of VIRDANIX_TOOL_INPUTS sources takes the fuzzer's bytes split at NUL bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/common/ScratchFolder.h"

int VirdanixToolMain(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix;
  std::vector<std::string> arguments = {"tool"};
  std::span<const uint8_t> rest(data, size);
  for (int k = 0; k < VIRDANIX_TOOL_INPUTS; ++k) {
    const auto end = k + 1 < VIRDANIX_TOOL_INPUTS ? std::find(rest.begin(), rest.end(), uint8_t{0}) : rest.end();
    const size_t length = static_cast<size_t>(end - rest.begin());
    arguments.push_back(fuzz::PutScratchFile("input" + std::to_string(k) + ".txt", rest.first(length)).string());
    rest = rest.subspan(std::min(length + 1, rest.size()));
  }
  arguments.push_back((fuzz::ScratchFolder() / "output").string());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  VirdanixToolMain(static_cast<int>(arguments.size()), argv.data());
  return 0;
}
