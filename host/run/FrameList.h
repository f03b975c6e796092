#pragma once
// Which frames of a recorded run are written as pictures: "all", or numbers and ranges such as
// "1,100-120". Frames count from 1.
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace virdanix::host::run {

class FrameListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FrameList {
 public:
  // No frames at all.
  FrameList() = default;

  // Throws FrameListError, naming the faulty item, for anything else than the forms above.
  static FrameList Parse(std::string_view text);

  bool Contains(uint32_t frame) const;
  bool IsEmpty() const { return !all_ && ranges_.empty(); }

 private:
  struct Range {
    uint32_t first = 0;
    uint32_t last = 0;
  };
  bool all_ = false;
  std::vector<Range> ranges_;
};

}  // namespace virdanix::host::run
