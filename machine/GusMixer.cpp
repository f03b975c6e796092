// The card's output: the active voices summed into stereo samples.
#include <algorithm>
#include <cstring>

#include "machine/GusCard.h"

namespace virdanix::machine {

namespace {
int16_t ToOutput(int64_t sum) {
  const int64_t scaled = sum >> GusCard::kMixShift;
  return static_cast<int16_t>(std::clamp<int64_t>(scaled, INT16_MIN, INT16_MAX));
}
}  // namespace

StereoSample GusCard::RenderSample() {
  StereoSample sample;
  RenderSamples(&sample, 1);
  return sample;
}

void GusCard::RenderSamples(StereoSample* out, size_t count) {
  while (count > 0) {
    const size_t batch = std::min(count, kBatch);
    RenderBatch(out, batch);
    out += batch;
    count -= batch;
  }
}

// Held in reset nothing moves and nothing sounds. With the DAC or the line out off the voices run on
// unheard, as on the card, whose synthesizer does not stop for either.
void GusCard::RenderBatch(StereoSample* out, size_t count) {
  if (!Running()) {
    std::fill_n(out, count, StereoSample{});
    return;
  }
  // With every voice parked all frames are alike, and the columns are not needed.
  const bool moving = std::any_of(voices_.begin(), voices_.begin() + activeVoices_,
                                  [](const gus::GusVoice& voice) { return !voice.Parked(); });
  if (moving) {
    std::fill_n(sumsLeft_.begin(), count, 0);
    std::fill_n(sumsRight_.begin(), count, 0);
  }
  const gus::MixColumns sums{sumsLeft_.data(), sumsRight_.data()};
  gus::MixSums constant;
  gus::MixSums unheardConstant;
  const gus::MixColumns unheard{unheardLeft_.data(), unheardRight_.data()};
  if (moving && mutedVoices_ != 0) {
    std::fill_n(unheardLeft_.begin(), count, 0);
    std::fill_n(unheardRight_.begin(), count, 0);
  }
  // Where a voice's share goes: the one place that decides whether it is heard.
  for (unsigned voice = 0; voice < activeVoices_; ++voice) {
    const bool muted = ((mutedVoices_ >> voice) & 1u) != 0;
    voices_[voice].Mix(dram_, muted ? unheard : sums, count, muted ? unheardConstant : constant, mixPath_);
  }
  if (!Audible()) {
    std::fill_n(out, count, StereoSample{});
    return;
  }
  if (!moving) {
    // One frame, then copies of what is there, doubling.
    out[0] = {ToOutput(constant.left), ToOutput(constant.right)};
    for (size_t filled = 1; filled < count; filled *= 2) {
      std::memcpy(out + filled, out, std::min(filled, count - filled) * sizeof(StereoSample));
    }
    return;
  }
  static_assert(sizeof(StereoSample) == 2 * sizeof(int16_t));
  const size_t done = gus::VectorOutput(mixPath_, sumsLeft_.data(), sumsRight_.data(), constant.left, constant.right,
                                        kMixShift, reinterpret_cast<int16_t*>(out), count);
  for (size_t i = done; i < count; ++i) {
    out[i] = {ToOutput(sumsLeft_[i] + constant.left), ToOutput(sumsRight_[i] + constant.right)};
  }
}

}  // namespace virdanix::machine
