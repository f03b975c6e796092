#pragma once
// What a machine needs from whoever runs it: the video clock and a way to wait without spinning.
#include <cstdint>

namespace virdanix::machine {

class Host {
 public:
  virtual ~Host() = default;

  // VGA dot clocks (25.175 MHz) since power-on; the VGA derives its beam position from it.
  virtual uint64_t VideoDotsNow() = 0;

  // Returns once something a polling loop may be waiting for can have changed: a retrace edge,
  // an interrupt, a key. Recorded hosts advance virtual time to that event; live hosts sleep.
  virtual void WaitForEvent() = 0;

  // True when no thread but the one that creates the machine ever runs it: its CPU lock need not
  // guard against another.
  virtual bool OneThread() const { return false; }
};

}  // namespace virdanix::machine
