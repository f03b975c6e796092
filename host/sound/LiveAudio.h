#pragma once
// Live sound: the card's output to the default sound device through SDL2, the timeline advanced by the
// device's demand, so IRQ0 is delivered on the audio thread at its exact place between card samples.
// Without a sound device the timeline follows the wall clock from a thread of its own instead, and
// the show runs silent.
#include <SDL_audio.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host::sound {

class AudioPump;
struct SdlAudio;

class LiveAudio {
 public:
  // `program` and `what` make the one line said when there is no sound device ("virdanix: no sound
  // device (why); the show runs silent"), unless `quiet` (said already, or not wanted); `rate` asks
  // the device for that rate (0: the device's own).
  explicit LiveAudio(machine::Pc& pc, std::string program = "virdanix", std::string what = "the show", int rate = 0,
                     bool quiet = false);
  ~LiveAudio();
  LiveAudio(const LiveAudio&) = delete;
  LiveAudio& operator=(const LiveAudio&) = delete;

  // Opens the device and starts it, or says once on stderr that there is none and starts the wall
  // clock. Neither may be called while holding the CPU lock: the audio thread takes it.
  void Start();
  void Stop();

  // Paused, the machine's time stands still, with a device or without.
  void SetPaused(bool paused);
  // A factor on the output samples (clamped to 16 bits); 1 leaves them as the card made them.
  void SetGain(float gain) { gain_.store(gain); }
  // Output samples the gain took beyond 16 bits, clipped, since Start().
  uint64_t Clipped() const { return clipped_.load(); }

  // For SDL_AUDIODEVICEREMOVED of device `which`: when it is this one, says once on stderr that the
  // sound is gone, and the timeline follows the wall clock from where it stood, as without a device.
  // Called on the thread that pumps SDL's events, not holding the CPU lock.
  void DeviceRemoved(SDL_AudioDeviceID which);

  bool HasDevice() const { return device_ != 0; }
  SDL_AudioDeviceID Device() const { return device_; }
  int DeviceRate() const { return deviceRate_; }
  // Device buffers that most likely ran dry: a callback that came more than two buffers' time after
  // the one before, or one the resampler could not fill.
  uint64_t Underruns() const { return underruns_.load(); }

 private:
  static void Callback(void* self, Uint8* stream, int length);
  void OnCallback(int16_t* out, size_t frames);
  void RunWallClock();
  void StartWallClock();
  void StopWallClock();
  void CloseDevice();

  machine::Pc& pc_;
  std::string program_;
  std::string what_;
  int wantedRate_ = 0;
  bool quiet_ = false;
  bool paused_ = false;
  std::atomic<float> gain_{1.0f};
  std::atomic<uint64_t> clipped_{0};
  const SdlAudio* sdl_ = nullptr;  // loaded by Start()
  SDL_AudioDeviceID device_ = 0;
  bool audioInitialised_ = false;
  int deviceRate_ = 0;
  uint64_t bufferCounts_ = 0;      // a device buffer's length in performance-counter units
  uint64_t lastCallback_ = 0;
  std::unique_ptr<AudioPump> pump_;
  std::atomic<uint64_t> underruns_{0};

  std::thread clock_;
  std::mutex clockMutex_;
  std::condition_variable clockWake_;
  bool stopping_ = false;
};

}  // namespace virdanix::host::sound
