/*
 * Finds the first two modules that would be written to one file before anything is rendered. Each
 * module's OutputFor() path goes into a map keyed by its canonical form, and the first key already
 * present yields a line naming both modules.
 */
#include "player/OutputNames.h"

#include <map>

#include "host/process/EchoedText.h"
#include "player/Player.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

std::optional<std::string> CollidingOutputs(const std::vector<ModuleEntry>& modules, const std::string& wav) {
  std::map<std::filesystem::path, size_t> firstFor;  // the output, as one path however it is spelt
  for (size_t i = 0; i < modules.size(); ++i) {
    const std::optional<std::filesystem::path> output = OutputFor(wav, modules[i], i, modules.size());
    if (!output || *output == "-") continue;
    std::error_code error;
    const std::filesystem::path same = std::filesystem::weakly_canonical(*output, error);
    // When canonicalising fails, the lexically normal path is the key instead, so "a/./x.wav" and
    // "a/x.wav" still collide.
    const auto [earlier, fresh] = firstFor.emplace(error ? output->lexically_normal() : same, i);
    if (!fresh) {
      return host::process::EscapedText(platform::Utf8Text(modules[earlier->second].path)) + " and " +
             host::process::EscapedText(platform::Utf8Text(modules[i].path)) +
             " would both be rendered to " + host::process::EscapedText(platform::Utf8Text(*output)) +
             "; give --wav a name with %n";
    }
  }
  return std::nullopt;
}

}  // namespace virdanix::player
