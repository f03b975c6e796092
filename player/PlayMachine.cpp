#include "player/PlayMachine.h"

#include <algorithm>
#include <mutex>
#include <ostream>

#include "host/notation/ModuleLoad.h"
#include "machine/GusCard.h"
#include "machine/Pit.h"
#include "machine/Timeline.h"
#include "machine/VirtualTimeHost.h"

namespace virdanix::player {

namespace {
constexpr uint8_t kTimerVector = 0x08;

// True when the replay's handler, run now, reads a row: its tick falls due and ends the row's ticks.
bool ReadsRowNow(const music::ReplayState& state) {
  const uint32_t accumulator = state.clock.TickAccumulator;
  return static_cast<uint32_t>(accumulator + state.clock.TickStep) < accumulator && state.song.TickCountdown == 1;
}
}  // namespace

PlayMachine::PlayMachine(machine::Host& host, const ModuleFolder& folder, music::ReplayRules rules)
    : pc(host, folder.Folder()), gusBasePort(host::notation::kGusBasePort), music(pc, gusBasePort, rules), folder_(folder) {}

bool PlayMachine::Load(const std::string& shownName, std::ostream& err, bool quiet) {
  using host::notation::LoadProblem;
  host::notation::LoadModule(music, folder_.DosName());
  for (const LoadProblem problem : host::notation::LoadProblems(music)) {
    const bool fatal = host::notation::LeavesNothingToPlay(problem);
    if (quiet && !fatal) continue;
    err << "virdanix-play: " << shownName << " " << host::notation::Described(problem);
    if (problem == LoadProblem::kFileEndedEarly) err << "; the missing part plays as silence";
    if (problem == LoadProblem::kNoSampleMemory) err << "; it plays without them";
    if (problem == LoadProblem::kSamplesCut) err << "; it plays without that data";
    err << "\n";
    if (fatal) return false;
  }
  return true;
}

void PlayMachine::Start(const SubsongBounds& bounds) {
  bounds_ = bounds;
  bounded_ = bounds.others.any();
  music.StartReplay();
  const std::lock_guard lock(pc.cpuLock());
  if (bounds.start != 0) JumpTo(bounds.start);
  // The timer takes the replay's rate at the end of the BIOS's count, up to 55 ms later: tracker rules
  // count the song from the replay's first interrupt, which reads its first row.
  start_ = music.State().rules == music::ReplayRules::kIntro ? pc.timeline().Now() : pc.pit().NextIrq();
  replayHandler_ = pc.DosGetVector(kTimerVector);
  pc.DosSetVector(kTimerVector, pc.InstallCode([this] {
    if (bounded_) BeforeReplay();
    pc.CallFar(replayHandler_);
    AfterReplay();
  }));
}

// A row of another sub-song is never read: the sub-song's first row is read in its place, in the same
// tick, so that a pass that ends there goes round without a gap, and the watch sees the repeat.
void PlayMachine::BeforeReplay() {
  const music::ReplayState& state = music.State();
  if (ReadsRowNow(state) && bounds_.others.test(PassWatch::NextRow(state))) JumpTo(bounds_.start);
}

void PlayMachine::AfterReplay() {
  if (watch_.RowRepeats(music.State())) ++passesEnded_;
}

void PlayMachine::JumpTo(uint16_t position, uint16_t row) {
  music::SongVariables& song = music.State().song;
  song.OrderPosition = position;
  song.PatternRow = music::kRowsPerPattern;
  song.BreakRow = row;
  song.TickCountdown = 1;  // the next tick reads the new position's row
  song.patternDelayLeft = 0;
  song.patternDelay = 0;
  song.loopBack = false;
  song.positionChange = false;
}

void PlayMachine::Seek(uint16_t position, uint16_t row, const RowSet& before) {
  JumpTo(position, row);
  watch_.Restart(before);
}

SongMeasure MeasurePasses(PlayMachine& machine, uint32_t passes, double longestPass,
                          const std::function<void(double seconds)>& afterEach) {
  SongMeasure length;
  length.cardRate = machine.pc.gus().OutputRate();
  length.activeVoices = machine.pc.gus().ActiveVoices();
  machine::Pit& pit = machine.pc.pit();
  const machine::Ticks start = std::max(machine.pc.timeline().Now(), machine.StartTime());
  const auto longest = static_cast<machine::Ticks>(longestPass * machine::kTicksPerSecond) * passes;
  while (machine.PassesEnded() < passes) {
    const machine::Ticks at = pit.NextIrq();
    if (at - start > longest) {
      length.cut = true;
      length.seconds = longestPass * passes;
      break;
    }
    pit.TakeIrq();
    machine.pc.RaiseIrq(0);
    length.seconds = static_cast<double>(at - start) / machine::kTicksPerSecond;
    if (afterEach) afterEach(length.seconds);
  }
  return length;
}

SongMeasure MeasurePasses(const ModuleFolder& folder, music::ReplayRules rules, uint32_t passes,
                          const SubsongBounds& bounds) {
  machine::VirtualTimeHost host;
  PlayMachine machine(host, folder, rules);
  host.Attach(machine.pc);
  std::ostream quiet(nullptr);
  if (!machine.Load("", quiet, true)) return {};
  machine.Start(bounds);
  return MeasurePasses(machine, passes, kLongestPass);
}

}  // namespace virdanix::player
