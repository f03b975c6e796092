#pragma once
// The line of frames.tsv for what the VGA shows, as the native recorded run writes it: the page's
// scripted mode and its live show give the lines that the tests hold against a recording.
#include <cstdint>
#include <vector>

#include "host/FrameLog.h"

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::web {

// `picture` is room for the rendered picture, kept by the caller from frame to frame.
FrameFacts FactsOf(const machine::Vga& vga, uint32_t frame, std::vector<uint8_t>& picture);

}  // namespace virdanix::host::web
