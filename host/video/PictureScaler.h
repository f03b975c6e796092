#pragma once
// The emulated screen as a video picture: the same sharp 4:3 scaling as the window (whole-number
// nearest-neighbour enlargement, then a smooth step to the final size), into the encoder's pixels.
// Both screens are scaled from palette indices, and from one picture to the next only where they
// changed: the picture handed out is kept for the next.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/video/SmoothPicture.h"

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::video {

class PictureScaler {
 public:
  // Pictures of width x height (4:3) in `format`; YUV pictures are BT.709 in the limited range.
  PictureScaler(int width, int height, AVPixelFormat format);

  // What the VGA shows from retrace `frame` on (the frame number sets the text mode's blink), into
  // `out`, a writable frame of the size and format above that holds the picture given last.
  void Scale(const machine::Vga& vga, uint64_t frame, AVFrame& out);

 private:
  void IndexText(const machine::Vga& vga, uint64_t frame);
  void IndexPlanar(const machine::Vga& vga);
  // Draws indices_ through colours_ with `screen`; the other screen starts anew when it is next shown.
  void Draw(std::optional<SmoothPicture>& screen, std::optional<SmoothPicture>& other, int sourceWidth,
            int sourceHeight, AVFrame& out);

  int width_;
  int height_;
  AVPixelFormat format_;
  std::optional<SmoothPicture> text_;
  std::optional<SmoothPicture> planar_;
  std::vector<uint8_t> rgb_;
  std::vector<uint8_t> indices_;
  std::array<uint32_t, 256> colours_{};  // 0x00RRGGBB
  size_t textColours_ = 0;               // of colours_, those the text screen has shown so far
};

}  // namespace virdanix::host::video
