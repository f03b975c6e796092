#pragma once
// The planar screen at the video's size, straight from its palette indices: enlarged by whole numbers
// with sharp edges, then smoothly to the video's size as FFmpeg's bilinear scaling does it (a
// triangle about each pixel's centre, as wide as an enlarged pixel or, scaling down, as a video
// pixel), and rounded once into the video's pixels (BT.709 YUV 4:2:0 in the limited range, or BGR0). From one picture to the next only the rows that the
// changed pixels of the screen reach are drawn again; the rest of the frame is kept as it was.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/scaling/PaletteRows.h"

namespace virdanix::host::video {

class SmoothPicture {
 public:
  // Screens of sourceWidth x sourceHeight indices, enlarged factorX x factorY times, into frames of
  // width x height in `format` (AV_PIX_FMT_YUV420P or AV_PIX_FMT_BGR0).
  SmoothPicture(int sourceWidth, int sourceHeight, int factorX, int factorY, int width, int height,
                AVPixelFormat format);

  // Brings `out`, which holds the picture drawn last (anything the first time), up to this screen.
  void Draw(std::span<const uint8_t> indices, std::span<const uint32_t, 256> colours, AVFrame& out);

 private:
  // One pixel of the output along an axis: the weights of `count` neighbouring source pixels from `first`.
  static constexpr size_t kMostTaps = 8;
  struct Kernel {
    size_t first = 0;
    size_t count = 0;
    std::array<float, kMostTaps> weights{};
  };
  static std::vector<Kernel> Kernels(int source, int factor, int target);
  scaling::Columns Reached(const Kernel& row) const;
  void SmoothAcross(size_t row, scaling::Columns columns);
  void SmoothDown(const Kernel& row, scaling::Columns columns, float* out) const;
  void PutYuvRows(const float* upper, const float* lower, int y, scaling::Columns columns, AVFrame& out) const;
  void PutBgrRow(const float* row, int y, scaling::Columns columns, AVFrame& out) const;

  scaling::PaletteRows source_;
  size_t width_;
  AVPixelFormat format_;
  std::array<float, 9> channels_;  // each smoothed channel as a sum of red, green and blue
  std::vector<Kernel> columns_;
  std::vector<Kernel> rows_;
  std::vector<scaling::Columns> outputColumns_;  // for each source column, the output columns it reaches
  std::vector<scaling::Columns> acrossChanged_;  // for each source row, the output columns changed this time
  std::vector<float> across_;     // each source row smoothed across: three planes of width_
  std::vector<float> converted_;  // a source row in the three channels
  std::vector<float> upper_;   // two output rows in three planes
  std::vector<float> lower_;
};

}  // namespace virdanix::host::video
