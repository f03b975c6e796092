#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "machine/Time.h"
#include "music/ModuleSignatures.h"
#include "music/Music.h"
#include "music/VolumeTables.h"

namespace virdanix::music {

namespace {

constexpr uint16_t kLongHeaderBytes = 1084;
constexpr uint16_t kShortHeaderBytes = 600;
constexpr uint16_t kSignatureOffset = 1080;
constexpr uint16_t kLongSongOffset = 950;
constexpr uint16_t kShortSongOffset = 470;
constexpr uint16_t kInstrumentRecords = 20;
constexpr uint16_t kInstrumentRecordBytes = 30;
constexpr uint16_t kSampleBufferParagraphs = 4096;
constexpr uint16_t kMaxDosRead = 0xFFFF;
constexpr uint32_t kDramBytes = 1u << 20;
constexpr uint32_t kMaxSampleBytes = 0xFFFF;  // `SampleLength` holds 16 bits

constexpr char ModuleSignatures[] = "M.K.FLT46CHN8CHNOCTA";

struct SignatureRow {
  uint16_t channelCount;
  uint16_t volumeScale;
};
constexpr std::array<SignatureRow, 5> kSignatureRows = {{{4, 64}, {4, 64}, {6, 48}, {8, 64}, {8, 64}}};

constexpr std::array<uint8_t, 4> kPans4 = {2, 13, 13, 2};
constexpr std::array<uint8_t, 6> kPans6 = {2, 13, 13, 13, 2, 2};
constexpr std::array<uint8_t, 8> kPans8 = {2, 7, 13, 13, 13, 6, 2, 2};

// The Amiga's channels: 0 and 3 of every four on the left, 1 and 2 on the right, fully apart.
uint8_t AmigaPan(uint16_t channel) { return ((channel + 1) & 2u) != 0 ? 15 : 0; }

std::span<const uint8_t> PanTable(uint16_t channelCount) {
  if (channelCount == 8) return kPans8;
  if (channelCount == 6) return kPans6;
  return kPans4;
}

uint16_t BigEndianWord(const std::array<uint8_t, kLongHeaderBytes>& header, size_t at) {
  return static_cast<uint16_t>((header[at] << 8) | header[at + 1]);
}

machine::SegOff At(uint16_t segment, uint32_t offset) {
  return {static_cast<uint16_t>(segment + (offset >> 4)), static_cast<uint16_t>(offset & 0xFu)};
}

}  // namespace

void Music::LoadModule(std::string_view fileName) {
  ModuleInfo& module = state_.module;
  const machine::DosResult opened = pc_.DosOpen(fileName, 0);
  if (opened.carry) {
    module.LoaderStatus = LoaderOpenFailed;
    return;
  }
  const uint16_t ModuleHandle = opened.ax;

  module.VolumeScale = 64;
  ReadHeader(ModuleHandle, kLongHeaderBytes);
  module.ChannelCount = 4;

  uint16_t songOffset = kShortSongOffset;
  module.ThirtyOneInstruments = 0;
  bool flt8 = false;
  if (state_.rules == ReplayRules::kTracker) {
    const TrackerSignature signature = TrackerSignatureOf(&HeaderBuffer[kSignatureOffset]);
    if (signature.channelCount != 0) {
      module.ChannelCount = signature.channelCount;
      module.ThirtyOneInstruments = 1;
      songOffset = kLongSongOffset;
      flt8 = signature.flt8;
    }
  }
  for (size_t s = 0; s < kSignatureRows.size() && state_.rules == ReplayRules::kIntro; ++s) {
    if (std::memcmp(&HeaderBuffer[kSignatureOffset], &ModuleSignatures[4 * s], 4) == 0) {
      module.ChannelCount = kSignatureRows[s].channelCount;
      module.VolumeScale = kSignatureRows[s].volumeScale;
      module.ThirtyOneInstruments = 1;
      songOffset = kLongSongOffset;
      break;
    }
  }
  if (module.ThirtyOneInstruments == 0) {
    pc_.DosSeek(ModuleHandle, 0, 0);
    ReadHeader(ModuleHandle, kShortHeaderBytes);
  }

  module.SongLength = HeaderBuffer[songOffset];
  module.RestartPosition = HeaderBuffer[songOffset + 1];
  std::copy_n(&HeaderBuffer[songOffset + 2], kOrderCount, module.OrderTable.begin());
  // FLT8's orders name the first of each pair of 4-channel patterns.
  if (flt8) {
    for (uint8_t& order : module.OrderTable) order = static_cast<uint8_t>(order / 2);
  }

  // 1 + 255 must not wrap to no patterns at all.
  const uint32_t patternCount = 1u + *std::max_element(module.OrderTable.begin(), module.OrderTable.end());
  const uint32_t size = patternCount * kRowsPerPattern * kCellBytes * module.ChannelCount;
  const machine::DosResult block = pc_.DosAllocate(static_cast<uint16_t>(size / 16));
  if (block.carry) {
    module.LoaderStatus = LoaderNoPatternMemory;
  } else {
    module.PatternMemory = block.ax;
    ReadPatterns(ModuleHandle, block.ax, size);
    if (flt8) InterleaveFlt8(block.ax, size);
    if (state_.rules == ReplayRules::kTracker) ScanForPcTracker();
    LoadSamples(ModuleHandle);
    module.LoaderStatus = LoaderLoaded;
  }
  if (state_.rules == ReplayRules::kTracker && module.ChannelCount > kSetUpVoices) UseMoreVoices();
  WritePans();
  pc_.DosClose(ModuleHandle);
}

// More channels than the card was set up with: as many voices as channels, at the lower mix rate
// that many voices give, with the pitch table for that rate.
void Music::UseMoreVoices() {
  const uint16_t count = state_.module.ChannelCount;
  ports_.WriteByte(gus::kActiveVoices, static_cast<uint8_t>(0xC0 | (count - 1)));
  for (uint16_t voice = kSetUpVoices; voice < count; ++voice) {
    ports_.SelectVoice(static_cast<uint8_t>(voice));
    ports_.WriteByte(gus::kRampRate, 0x3F);
    ports_.WriteWord(gus::kVolume, kSilence);
  }
  state_.TrackerPitchTable = BuildTrackerPitchTable(static_cast<double>(machine::kGusClockHz) / count);
}

void Music::ReadHeader(uint16_t handle, uint16_t count) {
  const machine::DosResult read = pc_.DosRead(handle, count, std::span(HeaderBuffer).first(count));
  const uint16_t got = read.carry ? 0 : std::min(read.ax, count);
  if (got < count) {
    // A short file leaves no stale bytes to be taken for a signature or an instrument.
    std::fill(HeaderBuffer.begin() + got, HeaderBuffer.begin() + count, uint8_t{0});
    warnings_.fileEndedEarly = true;
  }
}

void Music::ReadInto(uint16_t handle, uint16_t count, machine::SegOff destination) {
  const machine::DosResult read = pc_.DosRead(handle, count, destination);
  const uint16_t got = read.carry ? 0 : std::min(read.ax, count);
  if (got == count) return;
  warnings_.fileEndedEarly = true;
  pc_.Fill({destination.segment, static_cast<uint16_t>(destination.offset + got)},
           static_cast<uint16_t>(count - got), 0);
}

void Music::ReadPatterns(uint16_t handle, uint16_t segment, uint32_t size) {
  // One DOS read moves at most 65535 bytes, so each whole 64 KB goes in two reads.
  uint16_t window = segment;
  for (uint32_t k = 0; k < (size >> 16); ++k) {
    ReadInto(handle, kMaxDosRead, {window, 0});
    ReadInto(handle, 1, {window, 0xFFFF});
    window = static_cast<uint16_t>(window + 0x1000);
  }
  ReadInto(handle, static_cast<uint16_t>(size & 0xFFFFu), {window, 0});
}

void Music::LoadSamples(uint16_t handle) {
  const machine::DosResult buffer = pc_.DosAllocate(kSampleBufferParagraphs);
  std::optional<uint16_t> SampleBuffer;
  if (buffer.carry) {
    warnings_.noSampleBuffer = true;
  } else {
    SampleBuffer = buffer.ax;
  }
  uint32_t NextDramAddress = 0;
  const uint8_t count = state_.module.ThirtyOneInstruments ? 31 : 15;
  for (uint8_t i = 0; i < count; ++i) LoadInstrument(handle, i, SampleBuffer, NextDramAddress);
  if (SampleBuffer) pc_.DosFree(*SampleBuffer);
}

void Music::LoadInstrument(uint16_t handle, uint8_t i, std::optional<uint16_t> sampleBuffer,
                           uint32_t& nextDramAddress) {
  Instrument& instrument = state_.module.Instruments[i];
  const size_t record = kInstrumentRecords + kInstrumentRecordBytes * i;
  instrument.SampleLength = 0;

  const uint16_t w = BigEndianWord(HeaderBuffer, record + 22);
  if (w > 2) {
    // What does not fit a 16-bit length or the card's memory is skipped in the file, so that the
    // next sample is still read from its own place.
    const uint32_t fileBytes = 2u * w;
    const uint32_t room = nextDramAddress < kDramBytes ? kDramBytes - nextDramAddress - 1 : 0;
    const uint32_t kept = sampleBuffer ? std::min({fileBytes, kMaxSampleBytes, room}) : 0;
    if (kept > 0) {
      instrument.SampleLength = static_cast<uint16_t>(kept);
      ReadInto(handle, instrument.SampleLength, {*sampleBuffer, 0});
      instrument.DramAddress = nextDramAddress;
      UploadSample(*sampleBuffer, instrument);
      nextDramAddress = instrument.DramAddress + instrument.SampleLength + 1;
    }
    if (fileBytes > kept) {
      if (sampleBuffer) warnings_.samplesCut = true;
      pc_.DosSeek(handle, 1, fileBytes - kept);
    }
  }

  instrument.Finetune = HeaderBuffer[record + 24];
  instrument.DefaultVolume = HeaderBuffer[record + 25];

  uint32_t s = BigEndianWord(HeaderBuffer, record + 26);
  uint32_t l = BigEndianWord(HeaderBuffer, record + 28);
  if (state_.module.ThirtyOneInstruments) {
    s *= 2;
    l *= 2;
  }
  // Sums in 32 bits: a loop that starts beyond the sample's end, or whose end wraps past 16 bits,
  // must not become a loop through other samples' memory.
  if (s > instrument.SampleLength) {
    s = instrument.SampleLength;
    l = 0;
  } else if (s + l > instrument.SampleLength) {
    l = instrument.SampleLength - s;
  }
  instrument.LoopLength = static_cast<uint16_t>(l);
  instrument.LoopStart = static_cast<uint16_t>(s);
}

void Music::UploadSample(uint16_t sampleBuffer, const Instrument& instrument) {
  uint32_t address = instrument.DramAddress;
  uint8_t value = 0;
  for (uint32_t k = 0; k < instrument.SampleLength; ++k) {
    value = pc_.Read8(At(sampleBuffer, k));
    ports_.PokeDram(address, value);
    address = (address + 1) & 0xFFFFFFu;
  }
  // The card interpolates towards the byte after the last one. Under tracker rules a sample that does
  // not loop is followed by silence instead, which a stopped voice rests on: no level is left behind.
  const bool oneShot = instrument.LoopLength <= 2;
  ports_.PokeDram(address, state_.rules == ReplayRules::kTracker && oneShot ? 0 : value);
}

void Music::WritePans() {
  if (state_.rules == ReplayRules::kTracker) {
    for (uint8_t n = 0; n < state_.module.ChannelCount; ++n) {
      ports_.SelectVoice(n);
      ports_.WriteByte(gus::kPan, AmigaPan(n));
      state_.channels[n].tracker.pan = AmigaPan(n);
    }
    return;
  }
  const std::span<const uint8_t> pans = PanTable(state_.module.ChannelCount);
  for (uint8_t n = 0; n < state_.module.ChannelCount; ++n) {
    ports_.SelectVoice(n);
    ports_.WriteByte(gus::kPan, pans[n]);
  }
}

// FLT8 stores pattern q's channels 0 to 3 as 4-channel pattern 2q and channels 4 to 7 as 2q + 1;
// the replay reads 8-channel rows.
void Music::InterleaveFlt8(uint16_t segment, uint32_t size) {
  std::vector<uint8_t> stored(size);
  for (uint32_t k = 0; k < size; ++k) stored[k] = pc_.Read8(At(segment, k));
  constexpr uint32_t kHalfPattern = kRowsPerPattern * 4 * kCellBytes;
  constexpr uint32_t kHalfRow = 4 * kCellBytes;
  for (uint32_t k = 0; k < size; ++k) {
    const uint32_t pattern = k / (2 * kHalfPattern);
    const uint32_t row = (k / (2 * kHalfRow)) % kRowsPerPattern;
    const uint32_t half = (k / kHalfRow) % 2;
    const uint32_t from = (2 * pattern + half) * kHalfPattern + row * kHalfRow + k % kHalfRow;
    pc_.Write8(At(segment, k), stored[from]);
  }
}

// A module of more or fewer than 4 channels, or with a note beyond the Amiga tracker's three octaves
// (allowing for the periods of its finetunes), was written with a PC tracker.
void Music::ScanForPcTracker() {
  ModuleInfo& module = state_.module;
  module.PcTracker = module.ChannelCount != 4;
  if (module.PcTracker || !module.PatternMemory) return;
  const uint8_t songLength = std::min(module.SongLength, kOrderCount);
  for (uint8_t position = 0; position < songLength && !module.PcTracker; ++position) {
    const uint32_t first = uint32_t{module.OrderTable[position]} * kRowsPerPattern * module.ChannelCount * kCellBytes;
    for (uint32_t cell = 0; cell < kRowsPerPattern * module.ChannelCount; ++cell) {
      const uint32_t at = first + cell * kCellBytes;
      const auto period = static_cast<uint16_t>(((pc_.Read8(At(*module.PatternMemory, at)) << 8) |
                                                 pc_.Read8(At(*module.PatternMemory, at + 1))) & 0x0FFF);
      if (period != 0 && (period < FinetunePeriodTable[7][kNoteCount - 1] || period > FinetunePeriodTable[8][0])) {
        module.PcTracker = true;
        break;
      }
    }
  }
}

}  // namespace virdanix::music
