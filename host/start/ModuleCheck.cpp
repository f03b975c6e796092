/*
 * Looks at the show's music module before the run, in three steps that stop at the first problem.
 * It checks that the data folder has an entry by the module's DOS name, that this entry is a
 * readable regular file that is not empty, and that the module loads whole on a machine of its
 * own. Every message ends with what the show will lack.
 */
#include "host/start/ModuleCheck.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "host/notation/ModuleLoad.h"
#include "machine/Dos.h"
#include "machine/Pc.h"
#include "machine/VirtualTimeHost.h"
#include "platform/Files.h"
#include "music/Music.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::start {
namespace {

constexpr const char* kModuleName = "virdanix.003";

// The file DOS will open for the name; without one, another entry by that name (a folder, a FIFO, a
// link to nothing), so that the message can say what is there instead of a file.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& dataDir) {
  // The file DOS itself would open comes first; only without one is another entry with a matching
  // DOS name taken.
  if (auto file = machine::FindDosFile(dataDir, kModuleName)) return file;
  std::error_code error;
  // increment(error) does not throw, and the loop ends on the first error, so an unreadable folder
  // yields nothing.
  for (std::filesystem::directory_iterator it(dataDir, error), end; !error && it != end; it.increment(error)) {
    if (machine::SameDosName(platform::Utf8Text(it->path().filename()), kModuleName)) return it->path();
  }
  return std::nullopt;
}

std::optional<std::string> WhatIsWrongWithTheFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // status follows links, and the entry is known to exist, so not_found here means a link whose
  // target is gone.
  if (status.type() == std::filesystem::file_type::not_found) return "is a link to nothing";
  if (status.type() == std::filesystem::file_type::directory) return "is a folder, not a file";
  if (status.type() != std::filesystem::file_type::regular) return "is not a regular file";
  // Opening proves the file can be read; it is closed at once.
  const int fd = platform::OpenToRead(path);
  if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  ::close(fd);
  // On error, file_size returns -1 as an unsigned count, not 0, so only a file known to be empty
  // is called empty.
  if (std::filesystem::file_size(path, error) == 0) return "is empty";
  return std::nullopt;
}

// What the show will lack for the worst of the loader's problems.
std::string_view WhatTheShowLacks(notation::LoadProblem problem) {
  using notation::LoadProblem;
  if (notation::LeavesNothingToPlay(problem)) return "the show will have no music";
  if (problem == LoadProblem::kFileEndedEarly) return "the show's music will have silent parts";
  if (problem == LoadProblem::kNoSampleMemory) return "the show's music will be silent";
  return "parts of the show's music will be missing";
}

std::optional<std::string> WhatTheLoaderLeftOut(const std::filesystem::path& dataDir) {
  // The host is attached before the player uses the Pc, and the module is loaded by its DOS name
  // from dataDir, as the show loads it.
  machine::VirtualTimeHost host;
  machine::Pc pc(host, dataDir);
  host.Attach(pc);
  music::Music player(pc, notation::kGusBasePort);
  notation::LoadModule(player, kModuleName);
  const std::vector<notation::LoadProblem> problems = notation::LoadProblems(player);
  if (problems.empty()) return std::nullopt;
  // Only the first problem the loader lists is described.
  return std::string(notation::Described(problems.front())) + ": " + std::string(WhatTheShowLacks(problems.front()));
}

}  // namespace

std::optional<std::string> ShowModuleProblem(const std::filesystem::path& dataDir) {
  const std::optional<std::filesystem::path> entry = FindEntry(dataDir);
  if (!entry) return std::string(kModuleName) + " is missing from " + platform::Utf8Text(dataDir) + ": the show will have no music";
  if (const std::optional<std::string> wrong = WhatIsWrongWithTheFile(*entry)) {
    return platform::Utf8Text(*entry) + " " + *wrong + ": the show will have no music";
  }
  if (const std::optional<std::string> leftOut = WhatTheLoaderLeftOut(dataDir)) return platform::Utf8Text(*entry) + " " + *leftOut;
  return std::nullopt;
}

}  // namespace virdanix::host::start
