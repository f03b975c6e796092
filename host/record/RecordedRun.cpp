/*
 * Runs a program in virtual time with scripted keys and records every retrace into a folder
 * through RecordFolder, which owns the frame, WAV, card trace and inspector writers. RunRecorded
 * builds the host, the PC and the folder, and routes the sound card's samples into the WAV writer.
 * It then drives RunScripted with a retrace callback that records the frame and polls StopSignals.
 * After the run the sink is detached and Finish() completes every file; only after that does the
 * end screen or a stop message go out.
 */
#include "host/record/RecordedRun.h"

#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "host/output/CardTrace.h"
#include "host/output/OutputFile.h"
#include "host/output/TerminalScreen.h"
#include "host/output/WavWriter.h"
#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "host/process/StopSignals.h"
#include "host/record/FrameRecorder.h"
#include "host/run/RunEnd.h"
#include "host/run/ScriptedRun.h"
#include "machine/Dos.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Vga.h"
#include "machine/VirtualTimeHost.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::record {
namespace {

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  output::OutputFile output(file);
  // A short write throws before Commit() is reached.
  if (std::fwrite(bytes.data(), 1, bytes.size(), output.Stream()) != bytes.size()) {
    throw std::runtime_error("cannot write " + platform::Utf8Text(file));
  }
  output.Commit();
}

// The longest the run can last: its audio.wav is RF64 when that may pass the 4 GiB of plain WAV, and
// plain WAV again when the run ends sooner (libsndfile rewrites the header on closing).
double LongestSeconds(const run::ShowOptions& options) {
  // The retrace after the last frame marks the end of that frame, so its dot count divided by the
  // dot rate is the longest run in seconds.
  const uint64_t dots = machine::Vga::RetraceStartDots(run::LastFrameOfRun(options.keys, options.until) + 1);
  return static_cast<double>(dots) / static_cast<double>(machine::kDotHz);
}

// What a run puts in its folder besides the PNGs.
constexpr const char* kRunFiles[] = {"frames.tsv", "audio.wav", "console.txt", "inspector.tsv"};

// Returning the path lets dir_ be initialised from it before frames_ and wav_, which are declared
// after dir_ and write into it.
std::filesystem::path MadeFolder(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot make the folder " + platform::Utf8Text(dir) + ": " + error.message());
  return dir;
}

}  // namespace

RecordFolder::RecordFolder(const run::ShowOptions& options, machine::Pc& pc)
    : pc_(pc),
      dir_(MadeFolder(*options.recordDir)),
      frames_(dir_, options.pngFrames),
      wav_(dir_ / "audio.wav", pc.gus(), output::WavFormat{.expectedSeconds = LongestSeconds(options)}) {
  if (options.cardTrace) cardTrace_.emplace(pc, *options.cardTrace);
  if (options.inspector) inspector_.emplace(dir_, pc);
}

void RecordFolder::Record(uint32_t frame) {
  frames_.Record(pc_.vga(), frame);
  if (inspector_) inspector_->Record(frame);
}

std::string WhatTheFolderKeeps(const std::filesystem::path& dir) {
  std::error_code error;
  // A missing frames folder makes is_empty report an error, and it then counts as holding no run.
  bool run = !std::filesystem::is_empty(dir / "frames", error) && !error;
  for (const char* name : kRunFiles) run = run || std::filesystem::exists(dir / name, error);
  return process::EscapedText(platform::Utf8Text(dir)) + (run ? " keeps the earlier run" : " is left without a run");
}

RecordFolder::~RecordFolder() {
  if (finished_) return;
  std::error_code ignored;
  // Removes the run files and every frame PNG, this run's or an earlier one's.
  for (const char* name : kRunFiles) std::filesystem::remove(dir_ / name, ignored);
  frames_.RemovePngs(true);
}

void RecordFolder::Finish() {
  // Any of these may throw. finished_ is set only after all of them have succeeded, so on a throw
  // the destructor clears the folder.
  frames_.Finish();
  wav_.Finish();
  if (cardTrace_) cardTrace_->Finish();
  if (inspector_) inspector_->Finish();
  WriteFile(dir_ / "console.txt", pc_.dos().ConsoleLog());
  finished_ = true;
  std::error_code ignored;
  // An earlier run's inspector.tsv is removed only here, after this run's files are in place.
  if (!inspector_) std::filesystem::remove(dir_ / "inspector.tsv", ignored);
  frames_.RemovePngs(false);
}

int RunRecorded(const run::ShowOptions& options, const std::filesystem::path& dataDir, std::ostream& out,
                std::ostream& err) {
  try {
    machine::VirtualTimeHost host;
    machine::Pc pc(host, dataDir);
    host.Attach(pc);
    // Made after the PC, because the WAV writer takes pc.gus().
    RecordFolder folder(options, pc);
    pc.timeline().SetSink(&folder.Sound());

    run::ScriptedRunResult result;
    int stoppedBy = 0;
    try {
      const auto atRetrace = [&](uint32_t frame) {
        folder.Record(frame);
        result.frames = frame;
        // The frame is recorded before the signal is polled, so a stop keeps that frame.
        // result.frames is set here because the assignment from RunScripted never happens when
        // this throw leaves it; Unhook in RunScripted still clears the hook.
        if (process::StopSignals::Requested()) throw run::StoppedBySignal{process::StopSignals::Signal()};
      };
      result = run::RunScripted(pc, host, options.keys.events, run::LastFrameOfRun(options.keys, options.until),
                                atRetrace, folder.Watch());
    } catch (const run::StoppedBySignal& stopped) {
      stoppedBy = stopped.signal;
    }

    // Finish() needs the timeline to stop feeding the WAV writer first.
    pc.timeline().SetSink(nullptr);
    folder.Finish();
    if (const auto note = run::EarlyEscapeNote(options.keys, result)) err << "virdanix: " << *note << "\n";
    if (stoppedBy != 0) {
      err << "virdanix: stopped by " << process::StopSignals::Name(stoppedBy) << " at frame " << result.frames << ": "
          << process::EscapedText(platform::Utf8Text(*options.recordDir)) << " holds the run up to there\n";
      return process::ExitForSignal(stoppedBy);
    }
    return EndOfRun(result, options, pc.vga(), out, err);
  } catch (const std::runtime_error& e) {
    // The folder was declared inside this try, so its destructor has already cleared an unfinished
    // run when WhatTheFolderKeeps looks at the folder.
    err << "virdanix: " << process::EscapedText(e.what()) << "; " << WhatTheFolderKeeps(*options.recordDir) << "\n";
    return process::kExitFailed;
  }
}

int EndOfRun(const run::ScriptedRunResult& result, const run::ShowOptions& options, const machine::Vga& vga, std::ostream& out,
             std::ostream& err) {
  // The run hit its last frame before the program ended.
  if (!result.ended) {
    err << "virdanix: " << run::StoppedLine(result, options.until) << "\n";
    return process::kExitStopped;
  }
  const output::TextStyle style = options.plain ? output::TextStyle::kPlain : output::TextStyle::kColour;
  // Printing fails when stdout cannot take the screen, which costs the program's own return code.
  if (const std::string failure = output::PrintEndScreen(vga, style, out); !failure.empty()) {
    err << "virdanix: " << failure << "\n";
    return process::kExitFailed;
  }
  return result.code;
}

}  // namespace virdanix::host::record
