/*
 * Loads a module into the music player, then turns the loader's status and warnings into a list of
 * problems. Each problem can be asked whether it leaves anything to play, and gives a phrase that
 * follows the file's name.
 */
#include "host/notation/ModuleLoad.h"

#include "music/ModuleInfo.h"

namespace virdanix::host::notation {

void LoadModule(music::Music& music, std::string_view dosName) {
  music.InitSoundCard();
  music.SetSongDefaults();
  music.LoadModule(dosName);
}

std::vector<LoadProblem> LoadProblems(const music::Music& music) {
  // A failed open or patterns that do not fit make a list of one entry, and the warnings are not
  // read then.
  if (music.LoaderStatus() == music::LoaderOpenFailed) return {LoadProblem::kCannotOpen};
  if (music.LoaderStatus() == music::LoaderNoPatternMemory) return {LoadProblem::kPatternsDoNotFit};
  const music::LoadWarnings& warnings = music.Warnings();
  // Each warning adds one entry, in this fixed order. An empty list means no problem was reported.
  std::vector<LoadProblem> problems;
  if (warnings.fileEndedEarly) problems.push_back(LoadProblem::kFileEndedEarly);
  if (warnings.noSampleBuffer) problems.push_back(LoadProblem::kNoSampleMemory);
  if (warnings.samplesCut) problems.push_back(LoadProblem::kSamplesCut);
  return problems;
}

bool LeavesNothingToPlay(LoadProblem problem) {
  return problem == LoadProblem::kCannotOpen || problem == LoadProblem::kPatternsDoNotFit;
}

std::string_view Described(LoadProblem problem) {
  switch (problem) {
    case LoadProblem::kCannotOpen:
      return "cannot be opened";
    case LoadProblem::kPatternsDoNotFit:
      return "declares more patterns than the emulated PC's memory holds";
    case LoadProblem::kFileEndedEarly:
      return "is shorter than its header says";
    case LoadProblem::kNoSampleMemory:
      return "leaves the emulated PC no memory to load its samples";
    case LoadProblem::kSamplesCut:
      return "has sample data beyond what the sound card takes";
  }
  // Reached only for a value outside the enumeration. The view is then empty.
  return {};
}

}  // namespace virdanix::host::notation
