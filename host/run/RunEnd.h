#pragma once
// How a run in virtual time ends when its program does not: at --until when given, else ten seconds
// after its key script's end, so that a script without an Escape the show reads still ends. A
// scripted run in the page follows the same rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/keys/KeyScript.h"
#include "host/run/ScriptedRun.h"

namespace virdanix::host::run {

inline constexpr uint32_t kFramesAfterScript = 701;  // 10 s at 70.086 frames a second

// The frame at which a run whose program has not ended stops.
uint32_t LastFrameOfRun(const keys::KeyScript& script, std::optional<uint32_t> until);

// Why a run stopped before its program ended, as the message that says it (without the program's
// name); `longer` says how to make the run longer where the program is told differently.
std::string StoppedLine(const ScriptedRunResult& result, std::optional<uint32_t> until,
                        std::string_view longer = "give --until");

// The show reads Escape only once its picture is up: an Escape of the script released before then
// did nothing, which this says (nothing when every Escape came in time).
std::optional<std::string> EarlyEscapeNote(const keys::KeyScript& script, const ScriptedRunResult& result);

}  // namespace virdanix::host::run
