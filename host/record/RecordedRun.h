#pragma once
// `virdanix --record DIR`: the program in virtual time with scripted keys, no window and no sound
// device. Two runs with the same arguments write the same bytes.
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "host/output/CardTrace.h"
#include "host/output/TerminalScreen.h"
#include "host/output/WavWriter.h"
#include "host/record/FrameRecorder.h"
#include "host/record/InspectorRecorder.h"
#include "host/run/ScriptedRun.h"
#include "host/run/ShowOptions.h"

namespace virdanix::machine {
class Pc;
class Vga;
}

namespace virdanix::host::record {

// What a recorded run writes into DIR: DIR/frames.tsv, DIR/console.txt, DIR/audio.wav, the chosen
// DIR/frames/NNNNNN.png, the card trace and, with --inspector, DIR/inspector.tsv. Nothing is put in
// place before Finish().
class RecordFolder {
 public:
  // Makes DIR; the card's output goes to the WAV writer, Sound(), which the caller makes the
  // timeline's sink. Throws std::runtime_error naming what cannot be made.
  RecordFolder(const run::ShowOptions& options, machine::Pc& pc);
  // Without a Finish() that succeeded, DIR is left without a run: neither this one's PNGs nor the
  // files of an earlier one that --force was to replace, so that no mix of two runs looks like one.
  ~RecordFolder();
  RecordFolder(const RecordFolder&) = delete;
  RecordFolder& operator=(const RecordFolder&) = delete;

  machine::SampleSink& Sound() { return wav_; }
  // What the program run must be given for inspector.tsv (nothing without --inspector).
  shell::ProgramWatch Watch() { return inspector_ ? inspector_->Watch() : shell::ProgramWatch{}; }
  void Record(uint32_t frame);
  // Completes every file and removes what an earlier run left that this one did not replace; the
  // timeline must no longer feed Sound().
  void Finish();

 private:
  machine::Pc& pc_;
  std::filesystem::path dir_;
  FrameRecorder frames_;
  output::WavWriter wav_;
  std::optional<output::CardTrace> cardTrace_;
  std::optional<InspectorRecorder> inspector_;
  bool finished_ = false;
};

// Writes the files of RecordFolder; prints the end screen on `out`; returns the program's return
// code, or kExitStopped, kExitFailed or ExitForSignal of host/process/ExitCodes.h.
int RunRecorded(const run::ShowOptions& options, const std::filesystem::path& dataDir, std::ostream& out,
                std::ostream& err);

// How a run in virtual time ends, once its files are complete: the line that says why the program had
// not ended (kExitStopped), or the end screen on `out` and the program's return code (kExitFailed when
// stdout cannot take it).
int EndOfRun(const run::ScriptedRunResult& result, const run::ShowOptions& options, const machine::Vga& vga,
             std::ostream& out, std::ostream& err);

// After a run that failed or was not finished: "DIR is left without a run", or "DIR keeps the earlier
// run" when what failed came before anything of an earlier one was removed.
std::string WhatTheFolderKeeps(const std::filesystem::path& dir);

}  // namespace virdanix::host::record
