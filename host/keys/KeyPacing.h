#pragma once
// When a host's key changes reach the PC. A key pressed and released (or released and pressed again)
// between two of the program's looks at its key table would never be seen, and the program looks
// once a retrace: so a key changes at most once a retrace, and a second change of a key waits for
// the next one, with every change after it, since the order of changes is what the user typed.
#include <algorithm>
#include <utility>
#include <vector>

#include "host/keys/Keys.h"

namespace virdanix::host::keys {

// `Change` is what a host carries for a change of a key: at least the `PcKey key` it changes.
template <typename Change>
class KeyPacing {
 public:
  // Gives `change` to the PC now through `give(const Change&)`, or holds it for a later retrace.
  template <typename Give>
  void Offer(Change change, Give&& give) {
    if (!held_.empty() || std::ranges::find(changed_, change.key) != changed_.end()) {
      held_.push_back(std::move(change));
      return;
    }
    changed_.push_back(change.key);
    give(std::as_const(change));
  }

  // A retrace has begun: the changes held until then are offered again, in their order.
  template <typename Give>
  void Retrace(Give&& give) {
    changed_.clear();
    for (Change& change : std::exchange(held_, {})) Offer(std::move(change), give);
  }

 private:
  std::vector<PcKey> changed_;  // since the last retrace
  std::vector<Change> held_;
};

}  // namespace virdanix::host::keys
