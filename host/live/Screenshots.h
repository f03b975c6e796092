#pragma once
// Screenshots of the live window: F12 or PrintScreen saves the emulated screen at its own size, as
// the recorder keeps frames: the planar screen as an indexed PNG with its true palette, the text
// screen as the 720x400 picture the monitor shows. These keys are the window's, never the PC's.
#include <SDL.h>

#include <filesystem>
#include <iosfwd>

#include "host/live/LiveHost.h"

namespace virdanix::host::live {

bool IsScreenshotKey(const SDL_KeyboardEvent& key);

class Screenshots {
 public:
  // Screenshots go into `dir` as virdanix-NNNN.png, numbered on from the last one there; `report` is
  // told where each went, or why it could not be saved.
  Screenshots(std::filesystem::path dir, std::ostream& report);

  // Saves the frame the window shows; with `panel`, the inspector's panel as it shows that frame
  // too, in a second file named after the first (virdanix-NNNN-inspector.png).
  void Take(const RetraceScreen& frame, bool panel);

 private:
  std::filesystem::path NextFile();

  std::filesystem::path dir_;
  std::ostream& report_;
  unsigned next_ = 1;
};

}  // namespace virdanix::host::live
