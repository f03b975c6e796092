// The page's two ways in: the live show, and a key script run in virtual time whose frame lines and
// sound checksum equal those of `virdanix --record` with the same keys.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/run/FrameLine.h"
#include "host/keys/KeyScript.h"
#include "host/run/RunEnd.h"
#include "host/run/ScriptedRun.h"
#include "host/web/AudioChecksum.h"
#include "host/web/Crc32.h"
#include "host/web/SlicedVirtualTime.h"
#include "host/web/WebHost.h"
#include "host/web/WebSound.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "shell/Program.h"

namespace {

using namespace virdanix;

// Where the package's embedded data files are: the DOS current directory of the show.
constexpr const char* kDataDir = "/data";

}  // namespace

// Runs the show until the program ends and returns its return code; the end screen stays drawn.
// With `frameLines` not 0, the page is also given the line of frames.tsv of each frame drawn.
extern "C" EMSCRIPTEN_KEEPALIVE int virdanix_show(int frameLines) {
  host::web::WebHost host(frameLines != 0);
  machine::Pc pc(host, kDataDir);
  host::web::WebSound sound(pc);
  host.Attach(pc, sound);
  int code = 0;
  try {
    shell::RunProgram(pc, host.Watch());
  } catch (const machine::ProgramExit& exit) {
    code = exit.code;
  }
  host.PresentNow();
  return code;
}

// The lines of frames.tsv, then "audio<TAB>CRC<TAB>frames", then "end<TAB>return code". A run
// whose program has not ended stops as a native recorded run does, 10 s after the script's end, with
// "virdanix: ..." lines that say why in place of the end; a script that cannot be read gives only
// such a line. The text stays valid until the next call. The run gives the page its turn between
// slices (SlicedVirtualTime), so the page calls this asynchronously.
extern "C" EMSCRIPTEN_KEEPALIVE const char* virdanix_scripted(const char* script) {
  static std::string text;
  text.clear();
  host::keys::KeyScript keys;
  try {
    keys = host::keys::ReadKeyScript(script);
  } catch (const host::keys::KeyScriptError& e) {
    text = std::string("virdanix: ") + e.what() + "\n";
    return text.c_str();
  }
  const uint32_t lastFrame = host::run::LastFrameOfRun(keys, std::nullopt);
  host::web::SlicedVirtualTime virtualTime(lastFrame);
  machine::Pc pc(virtualTime, kDataDir);
  virtualTime.Attach(pc);
  host::web::AudioChecksum audio(pc.gus());
  pc.timeline().SetSink(&audio);
  std::vector<uint8_t> picture;
  const host::run::ScriptedRunResult result = host::run::RunScripted(
      pc, virtualTime, keys.events, lastFrame, [&](uint32_t frame) {
        text += host::run::FrameLine(host::run::FactsOf(pc.vga(), frame, picture, host::web::Crc32));
      });
  pc.timeline().SetSink(nullptr);
  char tail[64];
  std::snprintf(tail, sizeof tail, "audio\t%08x\t%llu\n", audio.Crc(), static_cast<unsigned long long>(audio.Samples()));
  text += tail;
  if (const auto note = host::run::EarlyEscapeNote(keys, result)) text += "virdanix: " + *note + "\n";
  if (result.ended) {
    text += "end\t" + std::to_string(result.code) + "\n";
  } else {
    text += "virdanix: " + host::run::StoppedLine(result, std::nullopt, "add @N to the script to run on until frame N") + "\n";
  }
  return text.c_str();
}
