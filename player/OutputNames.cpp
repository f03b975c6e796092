#include "player/OutputNames.h"

#include <map>

#include "host/process/EchoedText.h"
#include "player/Player.h"

namespace virdanix::player {

std::optional<std::string> CollidingOutputs(const std::vector<ModuleEntry>& modules, const std::string& wav) {
  std::map<std::filesystem::path, size_t> firstFor;  // the output, as one path however it is spelt
  for (size_t i = 0; i < modules.size(); ++i) {
    const std::optional<std::filesystem::path> output = OutputFor(wav, modules[i], i, modules.size());
    if (!output || *output == "-") continue;
    std::error_code error;
    const std::filesystem::path same = std::filesystem::weakly_canonical(*output, error);
    const auto [earlier, fresh] = firstFor.emplace(error ? output->lexically_normal() : same, i);
    if (!fresh) {
      return host::process::EscapedText(modules[earlier->second].path.string()) + " and " +
             host::process::EscapedText(modules[i].path.string()) +
             " would both be rendered to " + host::process::EscapedText(output->string()) +
             "; give --wav a name with %n";
    }
  }
  return std::nullopt;
}

}  // namespace virdanix::player
