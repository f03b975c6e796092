// The speed of a recorded run, in frames per wall-clock second, against the bare machine running the
// same script in the same process: `virdanix-bench-record [--repeat N] [--keys SCRIPT]`.
//
//   machine      the program in virtual time with the scripted keys, nothing kept (the baseline)
//   recorded     virdanix --record DIR --keys SCRIPT: frames.tsv, console.txt, audio.wav
//   with PNGs    the same with --png-frames all
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "host/record/RecordedRun.h"
#include "host/keys/KeyScript.h"
#include "host/run/RunEnd.h"
#include "host/run/ScriptedRun.h"
#include "host/start/CommandLine.h"
#include "machine/Pc.h"
#include "machine/VirtualTimeHost.h"

namespace {

using virdanix::host::run::ShowOptions;

// The best of `repeat` runs, in seconds: the least disturbed by the rest of the machine.
double BestSeconds(int repeat, const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < repeat; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  std::string keys = "N @3000 Esc";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--repeat") {
      repeat = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--keys") {
      keys = argv[i + 1];
    } else {
      std::cerr << "usage: virdanix-bench-record [--repeat N] [--keys SCRIPT]\n";
      return 2;
    }
  }
  const auto script = virdanix::host::keys::ReadKeyScript(keys);
  const auto dir = std::filesystem::temp_directory_path() / ("virdanix-bench-record-" + std::to_string(getpid()));

  uint32_t frames = 0;
  const double machine = BestSeconds(repeat, [&] {
    virdanix::machine::VirtualTimeHost host;
    virdanix::machine::Pc pc(host, VIRDANIX_DATA_DIR);
    host.Attach(pc);
    frames = virdanix::host::run::RunScripted(pc, host, script.events,
                                              virdanix::host::run::LastFrameOfRun(script, std::nullopt), nullptr)
                 .frames;
  });

  const auto record = [&](const char* pngFrames) {
    ShowOptions options;
    options.recordDir = dir;
    options.keys = script;
    if (pngFrames != nullptr) options.pngFrames = virdanix::host::run::FrameList::Parse(pngFrames);
    std::ostringstream out, err;
    if (virdanix::host::record::RunRecorded(options, VIRDANIX_DATA_DIR, out, err) != 0) {
      std::cerr << err.str();
      std::exit(1);
    }
  };
  const double recorded = BestSeconds(repeat, [&] { record(nullptr); });
  const double withPngs = BestSeconds(1, [&] { record("all"); });
  std::filesystem::remove_all(dir);

  std::cout << "script \"" << keys << "\": " << frames << " frames, best of " << repeat << " runs\n";
  const auto line = [&](const char* name, double seconds) {
    std::cout << "  " << name << ": " << static_cast<uint64_t>(frames / seconds) << " frames/s ("
              << machine / seconds << " x the machine alone)\n";
  };
  line("machine alone      ", machine);
  line("recorded, no PNGs  ", recorded);
  line("recorded, all PNGs ", withPngs);
  return 0;
}
