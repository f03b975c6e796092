#pragma once
// A video file through FFmpeg's libraries: one picture per retrace, stamped in the dot clock's frame
// time base (359200 / 25175000 s) so that picture and sound never drift, and the sound at 48000 Hz.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/video/VideoFormat.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;
struct AVStream;

namespace virdanix::host::video {

class VideoEncoder {
 public:
  // Writes through `descriptor` (output::OutputFile's, which must outlive the encoder; `shownName`
  // is the name messages use). Throws std::runtime_error naming an encoder this FFmpeg lacks, or
  // what cannot be written.
  VideoEncoder(int descriptor, const std::filesystem::path& shownName, const VideoFormat& format, int width,
               int height);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  AVPixelFormat PixelFormat() const;
  // The picture to draw the next frame into.
  AVFrame& Picture();
  // Encodes Picture() as the next frame.
  void AddPicture();
  // Interleaved stereo samples in [-1, 1] at 48000 Hz, following those before.
  void AddSound(const float* samples, size_t frames);
  // Encodes what is left and completes the file.
  void Finish();

  uint64_t Pictures() const { return pictures_; }

 private:
  AVCodecContext* OpenEncoder(const EncoderChoice& choice, bool picture, int width, int height);
  AVStream* AddStream(AVCodecContext* encoder);
  void EncodeSound(size_t first, size_t frames);
  void Encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame);
  void Check(int result, const char* what) const;
  void Release();

  std::filesystem::path shownName_;
  AVFormatContext* container_ = nullptr;
  AVCodecContext* pictureEncoder_ = nullptr;
  AVCodecContext* soundEncoder_ = nullptr;
  AVStream* pictureStream_ = nullptr;
  AVStream* soundStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<float> pendingSound_;  // interleaved, fewer than a sound frame's worth after each call
  uint64_t pictures_ = 0;
  int64_t soundSamples_ = 0;
  int64_t soundLead_ = 0;  // added to the sound's times (see the constructor)
};

}  // namespace virdanix::host::video
