#include "host/start/ShowStart.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "host/output/TerminalScreen.h"
#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "host/start/DataDir.h"
#include "host/start/ExistingOutputs.h"
#include "host/start/ModuleCheck.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::start {

namespace {

// Whether the script's first Y or N is N, the answer the show takes.
bool AnswersNoSoundCard(const keys::KeyScript& keys) {
  const keys::PcKey yes = *keys::FindKey("Y");
  const keys::PcKey no = *keys::FindKey("N");
  for (const keys::KeyEvent& event : keys.events) {
    if (event.down && (event.key == yes || event.key == no)) return event.key == no;
  }
  return false;
}

}  // namespace

ShowStart StartShow(run::ShowOptions options) {
  using namespace virdanix::host;
  options.plain = output::ChooseTextStyle(options.plain, isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR")) ==
                  output::TextStyle::kPlain;

  std::error_code error;
  // Both taken from where the program is, so that an installed tree can be put under any prefix;
  // the installed one first, as the build's path seen from an installed program points anywhere.
  // Without the files, the show names those it misses in the build's folder in a build, else in
  // the installed one.
  const std::filesystem::path installed = BesideProgram(VIRDANIX_INSTALLED_DATA_DIR);
  const std::filesystem::path built = BesideProgram(VIRDANIX_BUILT_DATA_DIR);
  const std::filesystem::path candidates[] = {std::filesystem::current_path(error), installed, built};
  const std::filesystem::path dataDir =
      ChooseDataDir(options.dataDir, candidates, std::filesystem::is_directory(built, error) ? built : installed);
  if (!std::filesystem::is_directory(dataDir, error)) {
    std::cerr << "virdanix: the data folder " << process::EscapedText(platform::Utf8Text(dataDir)) << " does not exist (see --data)\n";
    ShowStart failed;
    failed.exitCode = process::kExitUsage;
    return failed;
  }
  if (!options.dataDir) {
    if (const auto note = DataDirNote(candidates[0], dataDir)) std::cerr << "virdanix: " << *note << "\n";
  }
  if (const auto clash = ClashingOutput(options, dataDir)) {
    std::cerr << "virdanix: " << *clash << "\n";
    ShowStart refused;
    refused.exitCode = process::kExitUsage;
    return refused;
  }
  if (const auto existing = ExistingOutput(options)) {
    std::cerr << "virdanix: " << *existing << "\n";
    ShowStart refused;
    refused.exitCode = process::kExitUsage;
    return refused;
  }
  // A key script that answers the sound-card question with N runs the show without music: the module
  // is never loaded, and nothing about it is worth a line.
  if (!AnswersNoSoundCard(options.keys)) {
    if (const auto problem = ShowModuleProblem(dataDir)) std::cerr << "virdanix: " << *problem << "\n";
  }
  ShowStart start;
  start.options = options;
  start.dataDir = dataDir;
  return start;
}

}  // namespace virdanix::host::start
