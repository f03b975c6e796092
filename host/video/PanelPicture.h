#pragma once
// The inspector's panel in a video: beside the picture, the whole of it in the frame's height, and
// from one picture to the next drawn again only where it changed.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstdint>
#include <optional>

#include "host/inspect/Inspector.h"
#include "host/inspect/PanelImage.h"
#include "host/inspect/PanelLayout.h"
#include "host/inspect/PanelShrink.h"

namespace virdanix::host::video {

class PanelPicture {
 public:
  // The width the panel takes beside a picture of `pictureWidth` x `height` (even).
  static int WidthFor(int pictureWidth, int height);

  // A panel `width` x `height` from column `left` (even) of frames in `format` (AV_PIX_FMT_YUV420P or
  // AV_PIX_FMT_BGR0), showing what `pc` is doing. Narrower than its glyphs at a whole scale, it is
  // made smaller (PanelShrink) with its proportions, and the paper fills the height below it.
  PanelPicture(machine::Pc& pc, int left, int width, int height, AVPixelFormat format);
  PanelPicture(const PanelPicture&) = delete;
  PanelPicture& operator=(const PanelPicture&) = delete;

  // What the program run must be given to be seen.
  shell::ProgramWatch Watch() { return inspector_.Watch(); }

  // The panel at retrace `frame` into `out`, which holds the picture drawn last.
  void Draw(uint64_t frame, AVFrame& out);

 private:
  int Width() const { return shrink_ ? shrink_->Width() : image_.Width(); }
  int Height() const { return shrink_ ? shrink_->Height() : image_.Height(); }
  const uint32_t* Row(int y) const { return shrink_ ? shrink_->Row(y) : image_.Row(y); }
  void Put(const scaling::Rect& rect, AVFrame& out);
  void PutYuvPair(int y, int from, int to, AVFrame& out);

  inspect::Inspector inspector_;
  inspect::PanelImage image_;
  std::optional<inspect::PanelShrink> shrink_;  // holds on to image_
  inspect::PanelLayout layout_;
  int left_;
  AVPixelFormat format_;
  std::array<float, 9> channels_;
  // The channels of the colour met last: the panel's rows are long runs of one colour.
  uint32_t lastColour_ = 0xFFFFFFFF;
  std::array<float, 3> lastChannels_{};
};

}  // namespace virdanix::host::video
