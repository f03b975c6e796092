#include "host/output/WavWriter.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "host/process/StandardStreams.h"
#include "machine/GusCard.h"
#include "platform/Files.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::output {

namespace {
constexpr size_t kFlushSamples = 16384;
// Plain 16-bit writes end on these boundaries of the file, so the page cache takes them as whole large
// folios: about a fifth less kernel time than writes of the same size that straddle them.
constexpr uint64_t kWriteAlignment = 1u << 16;
constexpr uint64_t kPlainSampleBytes = 2 * sizeof(int16_t);
// Plain WAV counts the data in 32 bits; a little is kept back for the header and for an estimate
// that falls short.
constexpr double kPlainWavDataBytes = 4294967295.0 - (1u << 24);

// libsndfile's words for a failed write, or the system's ("No space left on device") when it was one.
std::string WriteError(SNDFILE* sound) {
  return sf_error(sound) == SF_ERR_SYSTEM ? std::strerror(errno) : sf_strerror(sound);
}

int OpenStdout(bool& copyAtEnd) {
  if (process::StdoutWasClosed()) throw std::runtime_error("cannot write to stdout: it was closed");
  // libsndfile writes the header last, so it needs to seek: a pipe, a terminal or a file opened for
  // appending (`>>`, where every write lands at the end) gets a temporary file, copied to it once
  // complete.
  const bool appending = platform::OpenedForAppending(STDOUT_FILENO);
  struct stat file {};
  const off_t offset = appending && ::fstat(STDOUT_FILENO, &file) == 0 ? file.st_size : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
  // Written after what a file holds already, the WAV would be one that no reader finds.
  if (offset > 0) {
    throw std::runtime_error("cannot write to stdout: it is a file with " + std::to_string(offset) +
                             " bytes in it already, and a WAV must start at its beginning");
  }
  copyAtEnd = offset < 0 || appending;
  if (!copyAtEnd) return platform::Duplicate(STDOUT_FILENO);
  return platform::OpenNamelessFile();
}
}  // namespace

WavWriter::WavWriter(std::filesystem::path file, const machine::GusCard& card, WavFormat format)
    : file_(std::move(file)), format_(format), card_(card), silenceBeforeStart_(card) {
  if (file_ == "-") {
    bool copyAtEnd = false;
    descriptor_ = OpenStdout(copyAtEnd);
    if (copyAtEnd) stdoutCopy_ = STDOUT_FILENO;
    if (descriptor_ < 0) throw std::runtime_error(std::string("cannot write to stdout: ") + std::strerror(errno));
  } else {
    output_.emplace(file_);
    // libsndfile closes what it is given; the OutputFile keeps its own descriptor.
    descriptor_ = platform::Duplicate(output_->Descriptor());
    if (descriptor_ < 0) throw std::runtime_error("cannot create " + platform::Utf8Text(file_) + ": " + std::strerror(errno));
  }
  pending_.reserve(2 * kFlushSamples);
}

WavWriter::~WavWriter() {
  if (sound_ != nullptr) sf_close(sound_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

void WavWriter::Open() {
  rate_ = static_cast<int>(std::lround(card_.OutputRate()));
  voicesAtOpen_ = card_.ActiveVoices();
  SF_INFO info{};
  info.samplerate = SampleRate();
  info.channels = 2;
  const int sampleBytes = format_.floatSamples ? 4 : 2;
  const double dataBytes = format_.expectedSeconds * info.samplerate * 2 * sampleBytes;
  const bool large = dataBytes > kPlainWavDataBytes;
  info.format = (large ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | (format_.floatSamples ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
  const bool keepDescriptor = stdoutCopy_ >= 0;
  sound_ = sf_open_fd(descriptor_, SFM_WRITE, &info, keepDescriptor ? SF_FALSE : SF_TRUE);
  if (sound_ == nullptr) {
    Fail(sf_strerror(nullptr));
    return;
  }
  // libsndfile has written the header: the samples start here.
  const off_t dataStart = ::lseek(descriptor_, 0, SEEK_CUR);
  nextWriteAt_ = dataStart > 0 ? static_cast<uint64_t>(dataStart) : 0;
  if (!keepDescriptor) descriptor_ = -1;  // libsndfile closes it now
  // Should the estimate be too high, the file becomes plain WAV again when it is closed.
  if (large) sf_command(sound_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  if (!Plain()) sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  if (!Plain() && format_.rate != 0 && format_.rate != rate_) {
    try {
      resampler_.emplace(rate_, format_.rate, sound::Resampler::Samples::kFloat32, sound::Resampler::Samples::kFloat32,
                         sound::Resampler::Quality::kHigh);
    } catch (const std::runtime_error& e) {
      Fail(e.what());
    }
  }
  silenceBeforeStart_.PutCardSamples([this](const machine::StereoSample* quiet, size_t count) { Buffer(quiet, count); });
}

void WavWriter::PutSamples(const machine::StereoSample* samples, size_t count) {
  if (finished_ || !error_.empty()) return;
  if (sound_ == nullptr) {
    if (silenceBeforeStart_.Count(count)) return;
    Open();
    if (sound_ == nullptr) return;
  }
  if (card_.ActiveVoices() != voicesAtOpen_ && !warnedRateChange_) {
    warnedRateChange_ = true;
    std::cerr << platform::Utf8Text(file_) << ": the card's rate changed from " << rate_ << " Hz to "
              << std::lround(card_.OutputRate()) << " Hz; the file keeps " << rate_ << " Hz\n";
  }
  Buffer(samples, count);
}

void WavWriter::Buffer(const machine::StereoSample* samples, size_t count) {
  static_assert(sizeof(machine::StereoSample) == 2 * sizeof(int16_t));
  const auto* values = reinterpret_cast<const int16_t*>(samples);
  pending_.insert(pending_.end(), values, values + 2 * count);
  if (pending_.size() >= 2 * kFlushSamples) Flush(false);
}

size_t WavWriter::PlainSamplesToWrite(bool all) const {
  const size_t samples = pending_.size() / 2;
  const uint64_t end = nextWriteAt_ + samples * kPlainSampleBytes;
  const uint64_t boundary = end / kWriteAlignment * kWriteAlignment;
  if (all || boundary <= nextWriteAt_ || (boundary - nextWriteAt_) % kPlainSampleBytes != 0) return samples;
  return static_cast<size_t>((boundary - nextWriteAt_) / kPlainSampleBytes);
}

void WavWriter::Flush(bool all) {
  if (pending_.empty() || sound_ == nullptr) return;
  if (Plain()) {
    const size_t samples = PlainSamplesToWrite(all);
    const sf_count_t written = sf_writef_short(sound_, pending_.data(), static_cast<sf_count_t>(samples));
    if (written != static_cast<sf_count_t>(samples)) Fail(WriteError(sound_));
    samplesWritten_ += static_cast<uint64_t>(written);
    nextWriteAt_ += samples * kPlainSampleBytes;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(2 * samples));
    return;
  }
  const size_t samples = pending_.size() / 2;
  const auto scale = static_cast<float>(std::pow(10.0, format_.gainDb / 20.0) / 32768.0);
  converted_.resize(pending_.size());
  // Counted where the gain is applied, in the same pass over the samples.
  uint64_t over = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    converted_[i] = static_cast<float>(pending_[i]) * scale;
    over += std::fabs(converted_[i]) > 1.0f ? 1u : 0u;
  }
  overFullScale_ += over;
  pending_.clear();
  if (!resampler_) {
    WriteFloat(converted_.data(), samples);
    return;
  }
  const double ratio = static_cast<double>(format_.rate) / rate_;
  resampled_.resize(2 * (static_cast<size_t>(static_cast<double>(samples) * ratio) + 256));
  const float* in = converted_.data();
  size_t left = samples;
  while (left > 0 && error_.empty()) {
    sound::Resampler::Step step;
    try {
      step = resampler_->Process(in, left, resampled_.data(), resampled_.size() / 2);
    } catch (const std::runtime_error& e) {
      Fail(e.what());
      break;
    }
    WriteFloat(resampled_.data(), step.made);
    in += 2 * step.used;
    left -= step.used;
    if (step.used == 0 && step.made == 0) break;
  }
}

void WavWriter::WriteFloat(const float* values, size_t count) {
  if (count == 0) return;
  const sf_count_t written = sf_writef_float(sound_, values, static_cast<sf_count_t>(count));
  if (written != static_cast<sf_count_t>(count)) Fail(WriteError(sound_));
  samplesWritten_ += static_cast<uint64_t>(written);
}

void WavWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = "cannot write " + (file_ == "-" ? std::string("to stdout") : platform::Utf8Text(file_)) + ": " + what;
}

void WavWriter::CopyToStdout() {
  if (::lseek(descriptor_, 0, SEEK_SET) < 0) {
    Fail(std::strerror(errno));
    return;
  }
  std::vector<char> block(1 << 16);
  for (;;) {
    const ssize_t got = platform::ReadSome(descriptor_, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(std::strerror(errno));
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = platform::WriteSome(stdoutCopy_, block.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return Fail(std::strerror(errno));
      done += put;
    }
  }
}

void WavWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  if (sound_ == nullptr && error_.empty()) Open();
  Flush(true);
  if (resampler_ && sound_ != nullptr) {
    // What the resampler still holds: the last few milliseconds.
    resampled_.resize(2 * 4096);
    try {
      for (size_t made = 1; made > 0 && error_.empty();) {
        made = resampler_->Process(nullptr, 0, resampled_.data(), resampled_.size() / 2).made;
        WriteFloat(resampled_.data(), made);
      }
    } catch (const std::runtime_error& e) {
      Fail(e.what());
    }
  }
  if (sound_ != nullptr && sf_close(sound_) != 0 && error_.empty()) Fail("closing failed");
  sound_ = nullptr;
  if (error_.empty() && stdoutCopy_ >= 0) CopyToStdout();
  if (error_.empty()) {
    if (output_) output_->Commit();
  } else {
    if (output_) output_->Discard();
    throw std::runtime_error(error_);
  }
}

}  // namespace virdanix::host::output
