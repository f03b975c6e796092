/*
 * Turns the card's 16-bit stereo blocks into the video's float sound. Blocks are dropped while the
 * card has not started. The first block that counts emits silence for what came before and starts
 * a resampler at the card's rate, rounded to whole hertz. Every resampled frame passes through
 * Emit, which first drops the lead, then applies the fade and counts what was given out. Finish
 * drains the resampler and pads with silence, so the track ends at the length asked for.
 */
#include "host/video/SoundTrack.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "machine/GusCard.h"

namespace virdanix::host::video {

using machine::kDotHz;

// A 128-bit product keeps dots * 48000 from overflowing; adding kDotHz / 2 before the division
// rounds to nearest, so a quotient of 684.87 gives 685.
uint64_t SoundSamplesAtDots(uint64_t dots) {
  const auto scaled = static_cast<machine::Uint128>(dots) * kSoundRate;
  return static_cast<uint64_t>((scaled + kDotHz / 2) / kDotHz);
}

SoundTrack::SoundTrack(const machine::GusCard& card, uint64_t leadSamples, Output output)
    : card_(card), leadLeft_(leadSamples), output_(std::move(output)), silenceBeforeStart_(card) {}

void SoundTrack::Start() {
  EmitSilence(silenceBeforeStart_.SamplesAt(kSoundRate));
  const double inputRate = static_cast<double>(std::lround(card_.OutputRate()));
  resampler_.emplace(inputRate, kSoundRate, sound::Resampler::Samples::kInt16, sound::Resampler::Samples::kFloat32,
                     sound::Resampler::Quality::kVeryHigh);
}

void SoundTrack::PutSamples(const machine::StereoSample* samples, size_t count) {
  if (!resampler_) {
    // Blocks for which Count returns true are dropped here; the first block it lets through starts
    // the resampler.
    if (silenceBeforeStart_.Count(count)) return;
    Start();
  }
  static_assert(sizeof(machine::StereoSample) == 2 * sizeof(int16_t));
  Resample(reinterpret_cast<const int16_t*>(samples), count);
}

// With no input, the resampler gives out what it holds.
void SoundTrack::Resample(const int16_t* frames, size_t count) {
  size_t used = 0;
  do {
    resampled_.resize(2 * (count + 1024));
    const sound::Resampler::Step step = resampler_->Process(frames == nullptr ? nullptr : frames + 2 * used,
                                                            count - used, resampled_.data(), resampled_.size() / 2);
    used += step.used;
    Emit(resampled_.data(), step.made);
    // A flush (null input) loops until the resampler makes nothing more.
    if (frames == nullptr && step.made == 0) break;
  } while (used < count || frames == nullptr);
}

void SoundTrack::Emit(const float* samples, size_t frames) {
  const auto lead = static_cast<size_t>(std::min<uint64_t>(leadLeft_, frames));
  leadLeft_ -= lead;
  samples += 2 * lead;
  frames -= lead;
  if (frames == 0) return;
  // The gain falls linearly: with the fade at 1000 over 500 frames, frame 1250 is scaled by 0.5
  // and every frame from 1500 on by 0.
  if (fadeStart_ && emitted_ + frames > *fadeStart_) {
    std::vector<float> faded(samples, samples + 2 * frames);
    for (size_t i = 0; i < frames; ++i) {
      const uint64_t at = emitted_ + i;
      if (at < *fadeStart_) continue;
      const double gain = std::max(0.0, 1.0 - static_cast<double>(at - *fadeStart_) / static_cast<double>(fadeLength_));
      faded[2 * i] = static_cast<float>(faded[2 * i] * gain);
      faded[2 * i + 1] = static_cast<float>(faded[2 * i + 1] * gain);
    }
    output_(faded.data(), frames);
  } else {
    output_(samples, frames);
  }
  emitted_ += frames;
}

void SoundTrack::EmitSilence(uint64_t frames) {
  const std::vector<float> quiet(2 * 1024, 0.0f);
  while (frames > 0) {
    const auto count = static_cast<size_t>(std::min<uint64_t>(frames, 1024));
    Emit(quiet.data(), count);
    frames -= count;
  }
}

void SoundTrack::FadeOut(uint64_t start, uint64_t length) {
  fadeStart_ = start;
  fadeLength_ = std::max<uint64_t>(length, 1);
}

void SoundTrack::Finish(uint64_t total) {
  if (resampler_) Resample(nullptr, 0);
  // leadLeft_ is added because Emit drops any lead still owed before it counts frames.
  if (emitted_ < total) EmitSilence(total - emitted_ + leadLeft_);
}

}  // namespace virdanix::host::video
