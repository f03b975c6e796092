// virdanix-compose: builds the music module from the instrument definitions and the score.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "host/output/OutputFile.h"
#include "host/process/CliFailure.h"
#include "tools/compose/Instruments.h"
#include "tools/compose/ModuleWriter.h"
#include "tools/compose/Score.h"
#include "tools/compose/Synth.h"

namespace {

using namespace virdanix::tools::compose;

std::vector<ModuleInstrument> BuildInstruments(const std::filesystem::path& path) {
  std::vector<ModuleInstrument> built;
  for (const InstrumentSpec& spec : ReadInstruments(path)) {
    Params params(spec);
    ModuleInstrument instrument;
    instrument.number = spec.number;
    instrument.name = spec.name;
    instrument.volume = params.Integer("volume", 64, 0, 64);
    instrument.finetune = params.Integer("finetune", 0, -8, 7);
    instrument.sample = Synthesise(params);
    params.CheckAllUsed();
    built.push_back(std::move(instrument));
  }
  return built;
}

void PrintSummary(const Song& song, const std::vector<ModuleInstrument>& instruments) {
  size_t total = 0;
  for (const ModuleInstrument& instrument : instruments) {
    const SampleData& s = instrument.sample;
    std::printf("%02d %-22s %6zu bytes  loop %5u+%-5u volume %2d\n", instrument.number,
                instrument.name.c_str(), s.bytes.size(), s.loopStart, s.loopLength,
                instrument.volume);
    total += s.bytes.size();
  }
  std::printf("%d channels, %zu patterns, %zu order positions, %zu sample bytes\n", song.channels,
              song.patterns.size(), song.order.size(), total);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds the music module from its instrument definitions and its score.", "virdanix-compose"};
  app.failure_message(virdanix::host::process::CliFailureLine);
  std::filesystem::path instrumentsPath, scorePath, outPath;
  bool summary = false;
  app.add_option("--instruments", instrumentsPath, "instrument definitions")->required();
  app.add_option("--score", scorePath, "the score in tracker notation")->required();
  app.add_option("--out", outPath, "module file to write")->required();
  app.add_flag("--summary", summary, "list the instruments and the size of the module");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  try {
    const std::vector<ModuleInstrument> instruments = BuildInstruments(instrumentsPath);
    std::set<int> numbers;
    for (const ModuleInstrument& instrument : instruments) {
      numbers.insert(instrument.number);
    }
    const Song song = ReadScore(scorePath, numbers);
    const std::vector<uint8_t> module = WriteModule(song, instruments);
    // Written under a temporary name of this run's own and renamed, so that a failed run never leaves
    // half a module, nor touches a file that happens to hold that name.
    virdanix::host::output::OutputFile out(outPath);
    if (std::fwrite(module.data(), 1, module.size(), out.Stream()) != module.size()) {
      throw ComposeError(outPath.string() + ": cannot be written");
    }
    out.Commit();
    if (summary) {
      PrintSummary(song, instruments);
    }
  } catch (const ComposeError& error) {
    std::cerr << "virdanix-compose: " << error.what() << "\n";
    return 1;
  } catch (const std::runtime_error& error) {  // the output file's, with its name
    std::cerr << "virdanix-compose: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
