#pragma once
// The GF1 sound card: 32 voices reading 8-bit samples from 1 MiB of DRAM, logarithmic volumes with
// ramps, pan, mixed in stereo at 617400 / active voices samples a second.
// It answers at every base port from 210h to 260h: whichever port the dialogue picks has the card.
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/GusDram.h"
#include "machine/GusVoice.h"
#include "machine/Time.h"
#include "machine/Timeline.h"

namespace virdanix::machine {

// One access of a card register through the data ports (+104h, +105h), as the program made it.
struct GusRegisterAccess {
  uint8_t voice = 0;   // the selected voice
  uint8_t index = 0;   // the selected register, 80h and up for the read indexes
  uint16_t value = 0;  // the byte or word moved
  bool word = false;   // a 16-bit access of +104h
  bool read = false;
};

// Sees every register access and mix control write, in order, on the thread that makes it.
class GusObserver {
 public:
  virtual ~GusObserver() = default;
  virtual void OnRegisterAccess(const GusRegisterAccess& access) = 0;
  virtual void OnMixControlWrite(uint8_t value) = 0;
};

class GusCard {
 public:
  static constexpr unsigned kVoiceCount = 32;
  static constexpr unsigned kMinActiveVoices = 14;
  // Mix sums carry 2^(9 + 24 + 15) per unit of an 8-bit sample at full gain. Shifting by 40 puts one
  // full-scale voice at full volume and full pan at the full int16 range, as a card's DAC would: the
  // volumes players use give the headroom (the intro's loudest, DF80h, is 12 dB down, so four of its
  // voices on one side just reach full scale). Sums beyond the range are clamped.
  static constexpr int kMixShift = 40;

  GusCard();
  ~GusCard();
  GusCard(GusCard&&) = default;
  GusCard& operator=(GusCard&&) = default;

  // Everything as a new card has it, in the storage this one has.
  void PowerOn();

  // True for the card's ports (base + 0, + 6, + 102h..107h for a base of 210h..260h).
  static bool Decodes(uint16_t port);

  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);

  // Length of one output sample at the current active-voice count.
  Ticks SampleTicks() const;

  // Mixes one output sample and advances every running voice and ramp by it.
  StereoSample RenderSample();
  // The same for `count` samples in a row.
  void RenderSamples(StereoSample* out, size_t count);

  // How the voices' long runs are mixed; every path gives the same sums. The fastest the processor
  // runs unless set.
  void SetMixPath(gus::MixPath path) { mixPath_ = path; }

  unsigned ActiveVoices() const { return activeVoices_; }
  double OutputRate() const { return static_cast<double>(kGusClockHz) / activeVoices_; }
  // Out of reset: the voices move.
  bool Running() const { return (reset_ & kResetRun) != 0; }
  // Running with the DAC on and the line out on: the mix reaches the output.
  bool Audible() const;

  // One observer at most; null (the default) costs one test per data-port access.
  void SetObserver(GusObserver* observer) { observer_ = observer; }

  // The timeline that mixes this card's samples lazily: every access that could see or shape what the
  // voices play first has it render the samples due by then, so that it meets the card as it stands now.
  void SetTimeline(Timeline* timeline) { timeline_ = timeline; }

  // Voices a listener has silenced, bit n for voice n: they run exactly as usual, registers and
  // position included, and add nothing to the mix, from the sample due now on.
  void SetMutedVoices(uint32_t mask) {
    CatchUp();
    mutedVoices_ = mask;
  }
  uint32_t MutedVoices() const { return mutedVoices_; }

  // What a level meter looks at: a voice's registers and the samples it reads, as last rendered.
  const gus::GusVoice& Voice(unsigned n) const { return voices_[n % kVoiceCount]; }
  const gus::Dram& Memory() const { return dram_; }

 private:
  static constexpr uint8_t kResetRun = 0x01;
  static constexpr uint8_t kResetDac = 0x02;
  static constexpr uint8_t kMixLineOutOff = 0x02;
  static constexpr size_t kBatch = 1024;

  explicit GusCard(gus::Dram&& cleared);

  enum class DataAccess { kLowByte, kHighByte, kWord };
  static bool IsWordRegister(uint8_t index);
  uint16_t ReadRegister(uint8_t index) const;
  void WriteRegister(uint8_t index, uint16_t value);
  void OutRendered(uint16_t offset, uint8_t value);
  void WriteData(DataAccess access, uint16_t value);
  uint16_t ReadData(DataAccess access);
  uint32_t DramAddress() const;
  void CatchUp();
  void RenderBatch(StereoSample* out, size_t count);

  gus::Dram dram_;
  std::array<gus::GusVoice, kVoiceCount> voices_{};
  alignas(64) std::array<int64_t, kBatch> sumsLeft_{};
  alignas(64) std::array<int64_t, kBatch> sumsRight_{};
  alignas(64) std::array<int64_t, kBatch> unheardLeft_{};  // where muted voices mix to
  alignas(64) std::array<int64_t, kBatch> unheardRight_{};
  uint32_t mutedVoices_ = 0;
  gus::MixPath mixPath_ = gus::BestMixPath();
  unsigned activeVoices_ = kMinActiveVoices;
  uint8_t activeVoicesRegister_ = kMinActiveVoices - 1;
  uint8_t voiceSelect_ = 0;
  uint8_t registerSelect_ = 0;
  uint8_t mixControl_ = 0x03;  // line in and line out off until a program turns them on
  uint8_t reset_ = 0;          // held in reset at power-on
  uint8_t dmaControl_ = 0;
  uint8_t timerControl_ = 0;
  uint8_t samplingControl_ = 0;
  uint16_t dramAddressLow_ = 0;
  uint8_t dramAddressHigh_ = 0;
  GusObserver* observer_ = nullptr;
  Timeline* timeline_ = nullptr;
};

}  // namespace virdanix::machine
