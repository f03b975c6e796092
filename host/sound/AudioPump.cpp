#include "host/sound/AudioPump.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "machine/GusCard.h"
#include "machine/Pc.h"

namespace virdanix::host::sound {

AudioPump::AudioPump(machine::Pc& pc, double outputRate)
    : pc_(pc), outputRate_(outputRate), input_(2 * kInputSamples) {
  unsigned voices = 0;
  {
    const std::lock_guard lock(pc_.cpuLock());
    voices = pc_.gus().ActiveVoices();
    pc_.timeline().SetSink(this);
  }
  if (!MakeResampler(voices)) throw std::runtime_error("cannot set up the resampler");
}

AudioPump::~AudioPump() {
  {
    const std::lock_guard lock(pc_.cpuLock());
    pc_.timeline().SetSink(nullptr);
  }
}

bool AudioPump::MakeResampler(unsigned voices) {
  resampler_.reset();
  voices_ = voices;
  const double inputRate = static_cast<double>(machine::kGusClockHz) / voices;
  try {
    resampler_.emplace(inputRate, outputRate_, Resampler::Samples::kInt16, Resampler::Samples::kInt16,
                       Resampler::Quality::kHigh);
  } catch (const std::runtime_error&) {
    return false;  // the device plays silence
  }
  return true;
}

// Called by the timeline, under the CPU lock, right after each batch is rendered: the card's count is
// still the one the batch was rendered at.
void AudioPump::PutSamples(const machine::StereoSample* samples, size_t count) {
  const unsigned voices = pc_.gus().ActiveVoices();
  if (!rateChanged_ && voices != voices_) {
    rateChanged_ = true;
    rateChangeAt_ = inputSamples_;
  }
  // A second change within one collection is too short a stretch to matter: it plays at the newest rate.
  if (rateChanged_) newVoices_ = voices;
  const size_t room = kInputSamples - inputSamples_;
  const size_t taken = std::min(count, room);
  std::memcpy(&input_[2 * inputSamples_], samples, taken * sizeof(machine::StereoSample));
  inputSamples_ += taken;
}

void AudioPump::Collect(size_t wanted) {
  inputSamples_ = 0;
  inputRead_ = 0;
  pc_.timeline().AdvanceSamples(std::clamp<size_t>(wanted, 1, kInputSamples));
}

void AudioPump::Fill(int16_t* out, size_t samples) {
  static_assert(sizeof(machine::StereoSample) == 2 * sizeof(int16_t));
  size_t done = 0;
  int idle = 0;
  while (done < samples && resampler_) {
    const size_t limit = rateChanged_ ? rateChangeAt_ : inputSamples_;
    if (inputRead_ == limit) {
      if (rateChanged_) {
        rateChanged_ = false;
        if (!MakeResampler(newVoices_)) break;
        continue;
      }
      const double inputRate = static_cast<double>(machine::kGusClockHz) / voices_;
      Collect(static_cast<size_t>(std::ceil(static_cast<double>(samples - done) * inputRate / outputRate_)) + 1);
      continue;
    }
    Resampler::Step step;
    try {
      step = resampler_->Process(&input_[2 * inputRead_], limit - inputRead_, out + 2 * done, samples - done);
    } catch (const std::runtime_error&) {
      break;  // the rest of the device's buffer is silence
    }
    inputRead_ += step.used;
    done += step.made;
    idle = (step.used == 0 && step.made == 0) ? idle + 1 : 0;
    if (idle > 2) break;  // a resampler that neither takes nor gives: do not hang the device thread
  }
  if (done < samples) {
    std::fill(out + 2 * done, out + 2 * samples, int16_t{0});
    silentSamples_ += samples - done;
  }
}

}  // namespace virdanix::host::sound
