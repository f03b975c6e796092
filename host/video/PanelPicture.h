#pragma once
// The inspector's panel in a video: beside the picture, the height of the frame, its glyphs at a whole
// scale, and from one picture to the next drawn again only where it changed.
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstdint>

#include "host/inspect/Inspector.h"
#include "host/inspect/PanelImage.h"
#include "host/inspect/PanelLayout.h"

namespace virdanix::host::video {

class PanelPicture {
 public:
  // The width a panel takes beside a picture of this height.
  static int WidthFor(int height) { return inspect::PanelImage::WidthAt(inspect::PanelImage::ScaleFor(height)); }

  // A panel `height` high from column `left` (even) of frames in `format` (AV_PIX_FMT_YUV420P or
  // AV_PIX_FMT_BGR0), showing what `pc` is doing.
  PanelPicture(machine::Pc& pc, int left, int height, AVPixelFormat format);

  // What the program run must be given to be seen.
  shell::ProgramWatch Watch() { return inspector_.Watch(); }

  // The panel at retrace `frame` into `out`, which holds the picture drawn last.
  void Draw(uint64_t frame, AVFrame& out);

 private:
  void Put(const scaling::Rect& rect, AVFrame& out);
  void PutYuvPair(int y, int from, int to, AVFrame& out);

  inspect::Inspector inspector_;
  inspect::PanelImage image_;
  inspect::PanelLayout layout_;
  int left_;
  AVPixelFormat format_;
  std::array<float, 9> channels_;
  // The channels of the colour met last: the panel's rows are long runs of one colour.
  uint32_t lastColour_ = 0xFFFFFFFF;
  std::array<float, 3> lastChannels_{};
};

}  // namespace virdanix::host::video
