#include "host/Recorder.h"

#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "host/CardTrace.h"
#include "host/FrameRecorder.h"
#include "host/OutputFile.h"
#include "host/ScriptedRun.h"
#include "host/TerminalScreen.h"
#include "host/WavWriter.h"
#include "machine/Dos.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "machine/VirtualTimeHost.h"

namespace virdanix::host {
namespace {

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  OutputFile output(file);
  std::ofstream out(output.WritePath(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
  output.Commit();
}

}  // namespace

int RunRecorded(const Options& options, const std::filesystem::path& dataDir, std::ostream& out,
                std::ostream& err) {
  const std::filesystem::path& dir = *options.recordDir;
  try {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) throw std::runtime_error("cannot make the folder " + dir.string() + ": " + error.message());

    machine::VirtualTimeHost host;
    machine::Pc pc(host, dataDir);
    host.Attach(pc);
    FrameRecorder frames(dir, options.pngFrames);
    WavWriter wav(dir / "audio.wav", pc.gus());
    pc.timeline().SetSink(&wav);
    std::optional<CardTrace> cardTrace;
    if (options.cardTrace) cardTrace.emplace(pc, *options.cardTrace);

    const ScriptedRunResult result =
        RunScripted(pc, host, options.keys, options.until, [&](uint32_t frame) { frames.Record(pc.vga(), frame); });

    frames.Finish();
    pc.timeline().SetSink(nullptr);
    wav.Finish();
    if (cardTrace) cardTrace->Finish();
    WriteFile(dir / "console.txt", pc.dos().ConsoleLog());
    if (!result.ended) {
      err << "virdanix: stopped at frame " << result.frames << " (--until): the program had not ended\n";
      return kExitStopped;
    }
    const machine::Vga& vga = pc.vga();
    out << TerminalText(vga.TextCells().first<machine::Vga::kTextScreenBytes>(), vga.CursorRow(), vga.CursorColumn(),
                        options.plain ? TextStyle::kPlain : TextStyle::kColour);
    return result.code;
  } catch (const std::runtime_error& e) {
    err << "virdanix: " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace virdanix::host
