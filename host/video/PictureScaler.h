#pragma once
// The emulated screen as a video picture: the same sharp 4:3 scaling as the window (whole-number
// nearest-neighbour enlargement, then a smooth step to the final size), into the encoder's pixels.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <cstdint>
#include <vector>

struct SwsContext;

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::video {

class PictureScaler {
 public:
  // Pictures of width x height (4:3) in `format`; YUV pictures are BT.709 in the limited range.
  PictureScaler(int width, int height, AVPixelFormat format);
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // What the VGA shows from retrace `frame` on (the frame number sets the text mode's blink), into
  // `out`, a writable frame of the size and format above.
  void Scale(const machine::Vga& vga, uint64_t frame, AVFrame& out);

 private:
  struct Stage {
    SwsContext* smooth = nullptr;  // from the enlarged screen to the output
    int factorX = 1;
    int factorY = 1;
  };
  Stage MakeStage(int sourceWidth, int sourceHeight) const;
  void Enlarge(const Stage& stage, int sourceWidth, int sourceHeight);

  int width_;
  int height_;
  AVPixelFormat format_;
  Stage text_;
  Stage planar_;
  std::vector<uint8_t> indices_;
  std::vector<uint8_t> screen_;    // red, green, blue
  std::vector<uint8_t> enlarged_;  // the screen enlarged by whole numbers
};

}  // namespace virdanix::host::video
