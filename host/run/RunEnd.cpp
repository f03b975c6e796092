/*
 * Decides where a run whose program does not end by itself stops, and words the messages for such
 * a run. Each message rests on pictureFrame, the first retrace outside text mode, or 0 when there
 * was none.
 */
#include "host/run/RunEnd.h"

#include <algorithm>

namespace virdanix::host::run {
namespace {

// The show tests Escape once a frame from its first picture on, so an Esc of the script counts when
// it is still down at that picture's retrace.
uint32_t FirstEscapeFrame(const ScriptedRunResult& result) { return result.pictureFrame + 1 - keys::kKeyHoldFrames; }

}  // namespace

uint32_t LastFrameOfRun(const keys::KeyScript& script, std::optional<uint32_t> until) {
  // --until wins even when it comes before the script's end. Otherwise a script ending at frame
  // 500 stops at 1201, capped at kLastFrame.
  return until ? *until : std::min(script.end + kFramesAfterScript, keys::kLastFrame);
}

std::string StoppedLine(const ScriptedRunResult& result, std::optional<uint32_t> until, std::string_view longer) {
  const std::string at = "stopped at frame " + std::to_string(result.frames);
  if (until) return at + " (--until): the program had not ended";
  const std::string why = at + ", 10 seconds after the key script's end, as the program had not ended: ";
  // A run that never left text mode is still at the program's opening question.
  if (result.pictureFrame == 0) {
    return why + "it still waited for the answer to its question (Y and a port 1 to 6, or N)";
  }
  return why + "end the script with Esc (at frame " + std::to_string(FirstEscapeFrame(result)) + " or later) or " +
         std::string(longer);
}

std::optional<std::string> EarlyEscapeNote(const keys::KeyScript& script, const ScriptedRunResult& result) {
  const auto early = std::find_if(script.events.begin(), script.events.end(), [&](const keys::KeyEvent& event) {
    // An Esc released at or before the picture's retrace is early. The frame reported is
    // kKeyHoldFrames before that release.
    return event.key == keys::kEscape && !event.down && result.pictureFrame != 0 && event.frame <= result.pictureFrame;
  });
  if (early == script.events.end()) return std::nullopt;
  return "the key script's Esc at frame " + std::to_string(early->frame - keys::kKeyHoldFrames) +
         " did nothing: the show reads Escape once its picture is up (an Esc at frame " +
         std::to_string(FirstEscapeFrame(result)) + " or later in this run)";
}

}  // namespace virdanix::host::run
