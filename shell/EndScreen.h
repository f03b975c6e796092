#pragma once
// The text screen left on the console at exit: 18 rows of 80 cells from "virdanix.002", read once at
// start-up and kept in FileBuffer until then.
#include "effects/FileBuffer.h"
#include "machine/Pc.h"

namespace virdanix::shell {

void LoadEndScreen(machine::Pc& pc, effects::FileBufferBytes& FileBuffer);
// Text mode 03h, the buffer copied to rows 0..17, the cursor at the start of row 18.
void ShowEndScreen(machine::Pc& pc, const effects::FileBufferBytes& FileBuffer);

}  // namespace virdanix::shell
