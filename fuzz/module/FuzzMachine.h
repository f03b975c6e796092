#pragma once
// The one machine every run of a fuzz target uses, powered on afresh before each run, with the
// process's scratch folder as its DOS current directory.
#include "machine/Pc.h"
#include "machine/VirtualTimeHost.h"

namespace virdanix::fuzz {

class FuzzMachine {
 public:
  // The machine, reset to power-on.
  static machine::Pc& Reset();

 private:
  FuzzMachine();

  machine::VirtualTimeHost host_;
  machine::Pc pc_;
};

}  // namespace virdanix::fuzz
