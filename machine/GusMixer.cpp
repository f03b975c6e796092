// The card's output: the active voices summed into stereo frames.
#include <algorithm>

#include "machine/GusCard.h"

namespace virdanix::machine {

namespace {
int16_t ToOutput(int64_t sum) {
  const int64_t scaled = sum >> GusCard::kMixShift;
  return static_cast<int16_t>(std::clamp<int64_t>(scaled, INT16_MIN, INT16_MAX));
}
}  // namespace

StereoFrame GusCard::RenderFrame() {
  StereoFrame frame;
  RenderFrames(&frame, 1);
  return frame;
}

void GusCard::RenderFrames(StereoFrame* out, size_t count) {
  while (count > 0) {
    const size_t batch = std::min(count, kBatch);
    RenderBatch(out, batch);
    out += batch;
    count -= batch;
  }
}

// Held in reset nothing moves and nothing sounds. With the DAC or the line out off the voices run on
// unheard, as on the card, whose synthesizer does not stop for either.
void GusCard::RenderBatch(StereoFrame* out, size_t count) {
  if (!Running()) {
    std::fill_n(out, count, StereoFrame{});
    return;
  }
  std::fill_n(sums_.begin(), count, gus::MixSums{});
  gus::MixSums constant;
  gus::MixSums unheardConstant;
  if (mutedVoices_ != 0) std::fill_n(unheard_.begin(), count, gus::MixSums{});
  for (unsigned voice = 0; voice < activeVoices_; ++voice) {
    const bool muted = ((mutedVoices_ >> voice) & 1u) != 0;
    voices_[voice].Mix(dram_, muted ? unheard_.data() : sums_.data(), count, muted ? unheardConstant : constant);
  }
  if (!Audible()) {
    std::fill_n(out, count, StereoFrame{});
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    out[i] = {ToOutput(sums_[i].left + constant.left), ToOutput(sums_[i].right + constant.right)};
  }
}

}  // namespace virdanix::machine
