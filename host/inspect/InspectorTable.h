#pragma once
// inspector.tsv: a line for each retrace with the snapshot's main figures, so that what the panel
// shows can be diffed and tested without pictures. The first line names the columns:
//
//   frame phase page T mode start shown drawn flips timer_hz replay_irq bios_irq voices mix_hz
//   order pattern row speed tempo v0 .. v7
//
// T is the card trace's count of fast timer interrupts; page the text page from 1 (0 for none);
// order, pattern and row are "-" before the replay reads its first row. Each voice of the eight a
// module can drive is "NOTE CENTS|FREQ|VOL|PAN|FLAGS": "C-2 +3|01A8|DF8|7|ML-" (frequency register,
// 12-bit volume and pan in hex; moving, looping, ramping), "---" for a note that does not play.
#include <string>

#include "host/inspect/Snapshot.h"

namespace virdanix::host::inspect {

inline constexpr unsigned kTableVoices = 8;

std::string TableHeader();
std::string TableLine(const Snapshot& snapshot);

}  // namespace virdanix::host::inspect
