/*
 * Tells whether two paths are one file, by file identity where both can be read, else by resolved
 * paths. ClashingFiles checks each pair of the list in order and returns the message for the first
 * pair that clashes.
 */
#include "host/process/SameFile.h"

#include "host/process/EchoedText.h"
#include "platform/FileIdentity.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::process {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::optional<platform::FileIdentity> first = platform::IdentityOf(a);
  const std::optional<platform::FileIdentity> second = platform::IdentityOf(b);
  if (first && second) return *first == *second;
  std::error_code error;
  const std::filesystem::path resolvedA = std::filesystem::weakly_canonical(a, error);
  // If either resolution fails, both paths fall back to lexical normalisation, so "a/./b" equals
  // "a/b", but links are not followed.
  if (error) return a.lexically_normal() == b.lexically_normal();
  const std::filesystem::path resolvedB = std::filesystem::weakly_canonical(b, error);
  if (error) return a.lexically_normal() == b.lexically_normal();
  return resolvedA == resolvedB;
}

namespace {
// A device such as /dev/null takes any number of writers, and nothing there can be destroyed.
bool IsDevice(const std::filesystem::path& path) { return platform::KindOf(path) == platform::FileKind::kDevice; }
}  // namespace

std::optional<std::string> ClashingFiles(const std::vector<RunFile>& files) {
  const auto named = [](const RunFile& file) { return file.role + " " + EscapedText(platform::Utf8Text(file.path)); };
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t k = i + 1; k < files.size(); ++k) {
      const RunFile& a = files[i];
      const RunFile& b = files[k];
      // Two inputs may share a file freely, and a pair whose earlier path is a device is skipped.
      if ((!a.output && !b.output) || IsDevice(a.path) || !SameFile(a.path, b.path)) continue;
      if (a.output && b.output) return named(a) + " and " + named(b) + " are one file; give each output a name of its own";
      // Exactly one of the pair is an output here, and the message names it first.
      const RunFile& output = a.output ? a : b;
      const RunFile& input = a.output ? b : a;
      return named(output) + " is " + named(input) + "; an output never replaces what the run reads";
    }
  }
  return std::nullopt;
}

}  // namespace virdanix::host::process
