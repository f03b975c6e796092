/*
 * Plays the card's sound live on the default device, or keeps emulated time moving without one.
 * Start loads SDL and opens a device whose callback, OnCallback, has an AudioPump fill each
 * buffer. The pump advances the timeline by just the card samples that buffer needs, then applies
 * the gain. When no device opens, or it is removed later, RunWallClock advances the same timeline
 * from a thread of its own instead. Pausing either pauses the device or stops that thread, and
 * Stop closes the device before ending the thread.
 */
#include "host/sound/LiveAudio.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>

#include "host/sound/AudioPump.h"
#include "host/sound/SdlAudio.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "platform/Files.h"

namespace virdanix::host::sound {

namespace {
constexpr int kFallbackRate = 48000;
constexpr auto kWallClockStep = std::chrono::milliseconds(10);

// The largest power of two of frames that lasts no more than about 16 ms: 512 at 44.1 and 48 kHz.
Uint16 BufferFrames(int rate) {
  // Never fewer than 256, even where 16 ms holds less: at 8000 Hz the limit is 128 frames, and the
  // loop never doubles.
  Uint16 frames = 256;
  while (frames * 2 <= rate * 16 / 1000) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// ALSA and some other audio libraries print their own diagnostics on stderr when there is no
// device; the user gets one line of ours instead. Nothing else of the program runs meanwhile.
class QuietStderr {
 public:
  QuietStderr() : saved_(::dup(STDERR_FILENO)) {
    const int null = platform::OpenNullDevice();
    if (null >= 0) {
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace

LiveAudio::LiveAudio(machine::Pc& pc, std::string program, std::string what, int rate, bool quiet)
    : pc_(pc), program_(std::move(program)), what_(std::move(what)), wantedRate_(rate), quiet_(quiet) {}

LiveAudio::~LiveAudio() { Stop(); }

void LiveAudio::Start() {
  // Calling Start again while a device or the clock thread runs does nothing, so neither is opened
  // twice.
  if (device_ != 0 || clock_.joinable()) return;
  // Kept in an optional so that stderr can be restored before our own line is written.
  std::optional<QuietStderr> quiet;
  quiet.emplace();
  std::string why;
  sdl_ = SdlAudio::Load(why);
  audioInitialised_ = sdl_ != nullptr && sdl_->InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (audioInitialised_) {
    SDL_AudioSpec preferred{};
    // The rate asked for wins; otherwise the device's own, then 48000 when SDL reports none.
    const int rate = wantedRate_ > 0 ? wantedRate_
                     : sdl_->GetDefaultAudioInfo(nullptr, &preferred, 0) == 0 && preferred.freq > 0 ? preferred.freq
                                                                                                    : kFallbackRate;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = BufferFrames(rate);
    want.callback = &LiveAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The frequency may change only when no rate was asked, so an asked rate is held. The buffer
    // size may always change, so have.samples can differ from BufferFrames.
    device_ = sdl_->OpenAudioDevice(nullptr, 0, &want, &have,
                                    (wantedRate_ > 0 ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ != 0) {
      deviceRate_ = have.freq;
      // For example, a counter of 1,000,000,000 per second, 512 frames and 48000 Hz give
      // 10,666,666 counts, about 10.7 ms.
      bufferCounts_ = sdl_->GetPerformanceFrequency() * have.samples / static_cast<uint64_t>(have.freq);
      // The pump must exist before the device is unpaused, because every callback uses it.
      pump_ = std::make_unique<AudioPump>(pc_, have.freq);
      sdl_->PauseAudioDevice(device_, 0);
      return;
    }
  }
  if (sdl_ != nullptr) why = sdl_->GetError();
  if (audioInitialised_) {
    sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    audioInitialised_ = false;
  }
  quiet.reset();
  // Written after stderr is restored, so this line is the only one the user sees.
  if (!quiet_) std::cerr << program_ << ": no sound device (" << why << "); " << what_ << " runs silent\n";
  StartWallClock();
}

void LiveAudio::StartWallClock() {
  // Cleared before the thread starts, so that an earlier stop does not end the new thread at once.
  stopping_ = false;
  clock_ = std::thread([this] { RunWallClock(); });
}

void LiveAudio::StopWallClock() {
  if (!clock_.joinable()) return;
  {
    const std::lock_guard lock(clockMutex_);
    // Set under the mutex that the waiting predicate reads, so the wake-up cannot be missed.
    stopping_ = true;
  }
  clockWake_.notify_all();
  clock_.join();
}

void LiveAudio::SetPaused(bool paused) {
  // A repeated call with the same state returns here, so the clock thread is never started twice.
  if (paused == paused_) return;
  paused_ = paused;
  if (device_ != 0) {
    sdl_->PauseAudioDevice(device_, paused ? 1 : 0);
  } else if (paused) {
    StopWallClock();
  } else {
    StartWallClock();  // from where the timeline stood
  }
}

void LiveAudio::CloseDevice() {
  if (device_ == 0) return;
  sdl_->CloseAudioDevice(device_);  // waits for a callback under way
  device_ = 0;
  // Reset only after the device is closed, so no callback can still reach the pump.
  pump_.reset();
}

void LiveAudio::DeviceRemoved(SDL_AudioDeviceID which) {
  if (device_ == 0 || which != device_) return;
  CloseDevice();
  std::cerr << program_ << ": the sound device went away; " << what_ << " goes on silent\n";
  // While paused, the clock waits until SetPaused(false) starts it.
  if (!paused_) StartWallClock();
}

void LiveAudio::Stop() {
  CloseDevice();
  if (audioInitialised_) {
    sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    audioInitialised_ = false;
  }
  StopWallClock();
}

void LiveAudio::Callback(void* self, Uint8* stream, int length) {
  static_cast<LiveAudio*>(self)->OnCallback(reinterpret_cast<int16_t*>(stream),
                                            static_cast<size_t>(length) / (2 * sizeof(int16_t)));
}

void LiveAudio::OnCallback(int16_t* out, size_t frames) {
  const uint64_t now = sdl_->GetPerformanceCounter();
  // A gap of more than two buffers between callbacks counts as one underrun.
  if (lastCallback_ != 0 && now - lastCallback_ > 2 * bufferCounts_) underruns_.fetch_add(1);
  lastCallback_ = now;
  const uint64_t silentBefore = pump_->SilentSamples();
  pump_->Fill(out, frames);
  const float gain = gain_.load();
  if (gain != 1.0f) {
    uint64_t clipped = 0;
    for (size_t i = 0; i < 2 * frames; ++i) {
      // With gain 2.0, a sample of 20000 gives 40000; it is clamped to 32767 and counted as
      // clipped.
      const long sample = std::lround(static_cast<float>(out[i]) * gain);
      clipped += sample < -32768L || sample > 32767L ? 1u : 0u;
      out[i] = static_cast<int16_t>(std::clamp(sample, -32768L, 32767L));
    }
    if (clipped != 0) clipped_.fetch_add(clipped);
  }
  if (pump_->SilentSamples() != silentBefore) underruns_.fetch_add(1);
}

// Emulated time follows the wall clock from where the timeline stood, in steps of about 10 ms. The
// schedule is taken from the clock at each step, so late wake-ups do not add up to drift.
void LiveAudio::RunWallClock() {
  using Clock = std::chrono::steady_clock;
  machine::Timeline& timeline = pc_.timeline();
  // Read under the CPU lock, so the wall clock starts exactly where emulated time stood.
  const machine::Ticks origin = [&] {
    const std::lock_guard lock(pc_.cpuLock());
    return timeline.Now();
  }();
  const Clock::time_point begin = Clock::now();
  std::unique_lock lock(clockMutex_);
  while (!clockWake_.wait_for(lock, kWallClockStep, [this] { return stopping_; })) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - begin).count();
    // The product of nanoseconds and ticks per second is taken in 128 bits, so it does not
    // overflow on a long run.
    const auto ticks = static_cast<machine::Ticks>(static_cast<machine::Uint128>(elapsed) *
                                                   machine::kTicksPerSecond / 1'000'000'000u);
    // Released while the timeline runs, so StopWallClock can set stopping_ meanwhile. The loop
    // ends at the next wait.
    lock.unlock();
    timeline.AdvanceTo(origin + ticks);
    lock.lock();
  }
}

}  // namespace virdanix::host::sound
