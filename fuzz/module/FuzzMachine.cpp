#include "fuzz/module/FuzzMachine.h"

#include "fuzz/common/ScratchFolder.h"

namespace virdanix::fuzz {

FuzzMachine::FuzzMachine() : pc_(host_, ScratchFolder()) {}

machine::Pc& FuzzMachine::Reset() {
  static FuzzMachine machine;
  machine.host_ = machine::VirtualTimeHost{};
  machine.pc_.Reset();
  machine.host_.Attach(machine.pc_);
  return machine.pc_;
}

}  // namespace virdanix::fuzz
