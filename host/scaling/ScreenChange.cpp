#include "host/scaling/ScreenChange.h"

#include <utility>

#include "machine/Vga.h"

namespace virdanix::host::scaling {

using machine::Vga;

namespace {

// The register files as the host can read them, whole: a register the picture does not depend on
// costs a needless draw at worst, one left out a stale picture.
constexpr uint8_t kCrtcRegisters = 25;
constexpr uint8_t kAttributeRegisters = 21;

}  // namespace

bool ScreenChange::TextMayDiffer(const Vga& vga, uint64_t frame) {
  next_.clear();
  next_.push_back(static_cast<uint8_t>(Vga::TextBlinkPhase(frame)));
  for (uint8_t i = 0; i < kCrtcRegisters; ++i) next_.push_back(vga.Crtc(i));
  for (uint8_t i = 0; i < kAttributeRegisters; ++i) next_.push_back(vga.Attribute(i));
  next_.insert(next_.end(), vga.Dac().begin(), vga.Dac().end());
  const auto cells = vga.TextCells();
  next_.insert(next_.end(), cells.begin(), cells.end());
  if (next_ == textFrom_) return false;
  std::swap(next_, textFrom_);
  return true;
}

bool ScreenChange::TextDiffers(std::span<const uint8_t> rgb) { return Differs(rgb, {}); }

bool ScreenChange::IndexedDiffers(std::span<const uint8_t> indices, std::span<const uint8_t> dac) {
  // A text screen after this one is new to the display, whatever it was drawn from.
  textFrom_.clear();
  return Differs(indices, dac);
}

bool ScreenChange::Differs(std::span<const uint8_t> picture, std::span<const uint8_t> palette) {
  next_.assign(picture.begin(), picture.end());
  next_.insert(next_.end(), palette.begin(), palette.end());
  if (next_ == shown_) return false;
  std::swap(next_, shown_);
  return true;
}

}  // namespace virdanix::host::scaling
