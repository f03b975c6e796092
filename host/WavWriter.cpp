#include "host/WavWriter.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "machine/GusCard.h"

namespace virdanix::host {

namespace {
constexpr size_t kFlushFrames = 16384;
}

WavWriter::WavWriter(std::filesystem::path file, const machine::GusCard& card)
    : file_(std::move(file)), output_(file_), card_(card) {
  descriptor_ = ::open(output_.WritePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor_ < 0) {
    throw std::runtime_error("cannot create " + file_.string() + ": " + std::strerror(errno));
  }
  pending_.reserve(2 * kFlushFrames);
}

WavWriter::~WavWriter() {
  if (sound_ != nullptr) sf_close(sound_);
  if (descriptor_ >= 0) ::close(descriptor_);
}

void WavWriter::Open() {
  rate_ = static_cast<int>(std::lround(card_.OutputRate()));
  voicesAtOpen_ = card_.ActiveVoices();
  SF_INFO info{};
  info.samplerate = rate_;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  sound_ = sf_open_fd(descriptor_, SFM_WRITE, &info, SF_TRUE);
  if (sound_ == nullptr) {
    Fail(sf_strerror(nullptr));
    return;
  }
  descriptor_ = -1;  // libsndfile closes it now
  // The silence of the held card, as long as it lasted, at the file's rate.
  const machine::Ticks frameTicks = card_.FrameTicks();
  const uint64_t silentFrames = (silentTicks_ + frameTicks / 2) / frameTicks;
  const machine::StereoFrame quiet[64] = {};
  for (uint64_t left = silentFrames; left > 0;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(left, 64));
    Buffer(quiet, count);
    left -= count;
  }
}

void WavWriter::PutFrames(const machine::StereoFrame* frames, size_t count) {
  if (finished_ || !error_.empty()) return;
  if (sound_ == nullptr) {
    if (!card_.Running()) {
      silentTicks_ += count * card_.FrameTicks();
      return;
    }
    Open();
    if (sound_ == nullptr) return;
  }
  if (card_.ActiveVoices() != voicesAtOpen_ && !warnedRateChange_) {
    warnedRateChange_ = true;
    std::cerr << file_.string() << ": the card's rate changed from " << rate_ << " Hz to "
              << std::lround(card_.OutputRate()) << " Hz; the file keeps " << rate_ << " Hz\n";
  }
  Buffer(frames, count);
}

void WavWriter::Buffer(const machine::StereoFrame* frames, size_t count) {
  static_assert(sizeof(machine::StereoFrame) == 2 * sizeof(int16_t));
  const auto* samples = reinterpret_cast<const int16_t*>(frames);
  pending_.insert(pending_.end(), samples, samples + 2 * count);
  if (pending_.size() >= 2 * kFlushFrames) Flush();
}

void WavWriter::Flush() {
  if (pending_.empty() || sound_ == nullptr) return;
  const auto frames = static_cast<sf_count_t>(pending_.size() / 2);
  const sf_count_t written = sf_writef_short(sound_, pending_.data(), frames);
  if (written != frames) Fail(sf_strerror(sound_));
  framesWritten_ += static_cast<uint64_t>(written);
  pending_.clear();
}

void WavWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = "cannot write " + file_.string() + ": " + what;
}

void WavWriter::Finish() {
  if (finished_) return;
  finished_ = true;
  if (sound_ == nullptr && error_.empty()) Open();
  Flush();
  if (sound_ != nullptr && sf_close(sound_) != 0 && error_.empty()) Fail("closing failed");
  sound_ = nullptr;
  if (error_.empty()) {
    output_.Commit();
  } else {
    output_.Discard();
    throw std::runtime_error(error_);
  }
}

}  // namespace virdanix::host
