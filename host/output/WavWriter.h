#pragma once
// The card's output as a WAV file: 16-bit stereo at the card's rate, the same bytes for the same run;
// on request resampled, with a gain, or as 32-bit float, and to stdout.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/output/OutputFile.h"
#include "host/sound/Resampler.h"
#include "machine/SilenceBeforeStart.h"
#include "machine/Timeline.h"

struct sf_private_tag;

namespace virdanix::machine {
class GusCard;
}

namespace virdanix::host::output {

struct WavFormat {
  int rate = 0;               // resampled to this rate (libsoxr); 0 keeps the card's
  double gainDb = 0;
  bool floatSamples = false;  // 32-bit float samples instead of 16-bit integers
  // How many seconds the caller expects to write: past 4 GiB of data the file is RF64, which readers
  // of plain WAV cannot be misled by (its sizes do not wrap); smaller files stay plain WAV.
  double expectedSeconds = 0;
};

// A SampleSink for the timeline. The file's rate is the card's when it first runs (leaves reset): the
// samples rendered before that, silent as a held card is, become the same stretch of silence at that
// rate. A card that never runs gives a silent file at its rate at the end. Should a program change the
// active-voice count later, the samples go on at the file's rate and one line on stderr says so.
class WavWriter : public machine::SampleSink {
 public:
  // Creates `file` at once, under its temporary name, or writes to stdout for "-"; throws
  // std::runtime_error naming it when it cannot be created.
  WavWriter(std::filesystem::path file, const machine::GusCard& card, WavFormat format = {});
  // Without Finish() (an error or exception on the way) the file is removed, not left half written.
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void PutSamples(const machine::StereoSample* samples, size_t count) override;

  // Completes and closes the file and puts it in place; throws std::runtime_error naming it (and
  // removes it) if a write failed.
  void Finish();

  int SampleRate() const { return format_.rate != 0 ? format_.rate : rate_; }
  uint64_t SamplesWritten() const { return samplesWritten_; }
  // Samples the gain took beyond full scale (before any resampling): clipped in a 16-bit file, above
  // 1.0 in a float one.
  uint64_t SamplesOverFullScale() const { return overFullScale_; }

 private:
  void Open();
  void Buffer(const machine::StereoSample* samples, size_t count);
  // Writes what is pending: all of it, or as much as ends on a boundary of the file's blocks.
  void Flush(bool all);
  size_t PlainSamplesToWrite(bool all) const;
  void WriteFloat(const float* values, size_t count);
  void Fail(const std::string& what);
  bool Plain() const {
    return (format_.rate == 0 || format_.rate == rate_) && format_.gainDb == 0 && !format_.floatSamples;
  }
  void CopyToStdout();

  std::filesystem::path file_;
  WavFormat format_;
  std::optional<OutputFile> output_;  // none for stdout
  const machine::GusCard& card_;
  int descriptor_ = -1;
  int stdoutCopy_ = -1;  // stdout is a pipe: the file is made in a temporary file and copied at the end
  sf_private_tag* sound_ = nullptr;
  std::optional<sound::Resampler> resampler_;
  std::vector<float> converted_;
  std::vector<float> resampled_;
  int rate_ = 0;
  unsigned voicesAtOpen_ = 0;
  uint64_t overFullScale_ = 0;
  bool finished_ = false;
  bool warnedRateChange_ = false;
  machine::SilenceBeforeStart silenceBeforeStart_;
  uint64_t samplesWritten_ = 0;
  uint64_t nextWriteAt_ = 0;  // the file offset the next plain write starts at
  std::vector<int16_t> pending_;
  std::string error_;
};

}  // namespace virdanix::host::output
