#pragma once
// The GF1 sound card: 32 voices reading 8-bit samples from 1 MiB of DRAM, logarithmic volumes with
// ramps, pan, mixed in stereo at 617400 / active voices frames a second.
// It answers at every base port from 210h to 260h: whichever port the dialogue picks has the card.
#include <cstdint>

#include "machine/Time.h"
#include "machine/Timeline.h"

namespace virdanix::machine {

class GusCard {
 public:
  GusCard();
  ~GusCard();

  // True for the card's ports (base + 0, + 6, + 102h..107h for a base of 210h..260h).
  static bool Decodes(uint16_t port);

  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);

  // Length of one output frame at the current active-voice count.
  Ticks FrameTicks() const;

  // Mixes one output frame and advances every running voice and ramp by it.
  StereoFrame RenderFrame();
};

}  // namespace virdanix::machine
