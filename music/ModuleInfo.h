#pragma once
// The loaded module: song structure, where the patterns lie, and the instruments. Read-only once loaded.
#include <array>
#include <cstdint>
#include <optional>

namespace virdanix::music {

struct Instrument {
  uint32_t DramAddress = 0;   // card address of the sample's first byte; 0 without sample data
  uint16_t SampleLength = 0;  // bytes
  uint16_t DefaultVolume = 0; // as in the file; the replay limits it
  uint16_t Finetune = 0;      // as in the file; the replay keeps the low four bits
  uint16_t LoopStart = 0;     // bytes
  uint16_t LoopLength = 0;    // bytes, ending at or before the sample's end
};

// The trackers loop a sample whose loop is longer than one word; one of a word or none plays once.
inline bool Loops(const Instrument& instrument) { return instrument.LoopLength > 2; }

inline constexpr uint8_t kInstrumentCount = 31;
inline constexpr uint8_t kOrderCount = 128;
inline constexpr uint8_t kMaxChannels = 32;  // the card's voices; the intro's own modules have up to 8
inline constexpr uint16_t kSetUpVoices = 20;  // the voices `InitSoundCard` makes active
inline constexpr uint16_t kRowsPerPattern = 64;
inline constexpr uint16_t kCellBytes = 4;

enum LoaderOutcome : uint16_t {
  LoaderLoaded = 0,
  LoaderOpenFailed = 1,
  LoaderNoPatternMemory = 3,
};

struct ModuleInfo {
  uint16_t ChannelCount = 4;
  uint16_t VolumeScale = 64;
  uint8_t ThirtyOneInstruments = 0;
  uint8_t SongLength = 0;
  uint8_t RestartPosition = 0;
  std::array<uint8_t, kOrderCount> OrderTable{};
  std::optional<uint16_t> PatternMemory;  // segment of the DOS block; absent until loaded
  std::array<Instrument, kInstrumentCount> Instruments{};
  uint16_t LoaderStatus = 0;
  // Tracker rules: a module of more or fewer than 4 channels, or with notes beyond the Amiga's three
  // octaves, was written with a PC tracker and plays by its rules (wider periods, panning, the tempo
  // at once); any other by the 4-channel Amiga tracker's.
  bool PcTracker = false;

  // Instrument number i (1 to 31) is entry i - 1. Numbers beyond the tables, which only a damaged
  // cell can give, are instruments without sample data, like the unused ones of a 15-instrument file.
  const Instrument& InstrumentNumber(uint8_t i) const {
    static constexpr Instrument kEmpty{};
    return i >= 1 && i <= kInstrumentCount ? Instruments[i - 1] : kEmpty;
  }
};

}  // namespace virdanix::music
