/*
 * Parses a frame list: "all", or comma-separated items that are each a frame number or an
 * inclusive N-M range. Contains() scans the ranges, so overlapping or repeated items do no harm.
 * Any bad item, including an empty one from "" or "1,", throws FrameListError quoting that item.
 */
#include "host/run/FrameList.h"

#include "host/process/EchoedText.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace virdanix::host::run {
namespace {

[[noreturn]] void Fail(std::string_view item, std::string_view why) {
  throw FrameListError("frame list: '" + process::CutLongWords(item) + "': " + std::string(why));
}

uint32_t Frame(std::string_view item, std::string_view digits) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // A number too large for 32 bits still consumes all its digits and so passes this check; the
  // next check catches it. Text after the digits, as in "5x", fails here.
  if (digits.empty() || error == std::errc::invalid_argument || end != digits.data() + digits.size()) {
    Fail(item, "expected a frame number or a range N-M");
  }
  if (error == std::errc::result_out_of_range) Fail(item, "frame number too large");
  // Frame numbers count from 1, so "0" is refused.
  if (value == 0) Fail(item, "frames count from 1");
  return value;
}

}  // namespace

FrameList FrameList::Parse(std::string_view text) {
  FrameList list;
  if (text == "all") {
    list.all_ = true;
    return list;
  }
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const size_t dash = item.find('-');
    Range range;
    if (dash == std::string_view::npos) {
      range.first = range.last = Frame(item, item);
    } else {
      range.first = Frame(item, item.substr(0, dash));
      // "1-2-3" fails here: the digits "2-3" stop at the second dash.
      range.last = Frame(item, item.substr(dash + 1));
      // Equal ends, as in "7-7", are allowed and list one frame.
      if (range.last < range.first) Fail(item, "the range ends before it starts");
    }
    list.ranges_.push_back(range);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
}

bool FrameList::Contains(uint32_t frame) const {
  return all_ || std::ranges::any_of(ranges_, [frame](const Range& r) { return r.first <= frame && frame <= r.last; });
}

}  // namespace virdanix::host::run
