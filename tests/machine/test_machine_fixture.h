#pragma once
// A fresh machine on a virtual-time host, for the device tests.
#include <memory>

#include "machine/Pc.h"
#include "machine/VirtualTimeHost.h"

namespace virdanix::machine::testing {

struct MachineFixture {
  explicit MachineFixture(std::filesystem::path dosDirectory = {}) : pc(host, std::move(dosDirectory)) {
    host.Attach(pc);
  }
  VirtualTimeHost host;
  Pc pc;
};

}  // namespace virdanix::machine::testing
