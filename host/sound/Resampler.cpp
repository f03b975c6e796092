/*
 * Wraps one libsoxr stereo stream: it is made for fixed rates, sample types and quality, and each
 * call to Process turns input frames into output frames.
 */
#include "host/sound/Resampler.h"

#include <soxr.h>

#include <stdexcept>
#include <string>

namespace virdanix::host::sound {
namespace {

soxr_datatype_t DataType(Resampler::Samples samples) {
  return samples == Resampler::Samples::kInt16 ? SOXR_INT16_I : SOXR_FLOAT32_I;
}

}  // namespace

Resampler::Resampler(double inputRate, double outputRate, Samples input, Samples output, Quality quality) {
  soxr_io_spec_t io = soxr_io_spec(DataType(input), DataType(output));
  // Dithering is turned off for 16-bit output.
  if (output == Samples::kInt16) io.flags |= SOXR_NO_DITHER;
  // kHigh selects SOXR_HQ; any other quality selects SOXR_VHQ.
  const soxr_quality_spec_t spec = soxr_quality_spec(quality == Quality::kHigh ? SOXR_HQ : SOXR_VHQ, 0);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(inputRate, outputRate, 2, &error, &io, &spec, nullptr);
  if (error != nullptr) {
    soxr_delete(soxr_);
    throw std::runtime_error(std::string("cannot set up the resampler: ") + error);
  }
}

Resampler::~Resampler() { soxr_delete(soxr_); }

Resampler::Step Resampler::Process(const void* input, size_t inputFrames, void* output, size_t outputFrames) {
  Step step;
  // A null input passes no input and no count back, which asks soxr to flush what it still holds.
  const soxr_error_t error = soxr_process(soxr_, input, input == nullptr ? 0 : inputFrames,
                                          input == nullptr ? nullptr : &step.used, output, outputFrames, &step.made);
  // Failures are thrown; AudioPump catches them and fills the rest of its buffer with silence.
  if (error != nullptr) throw std::runtime_error(std::string("the resampler failed: ") + error);
  return step;
}

}  // namespace virdanix::host::sound
