#pragma once
// Where the emulated screen goes in the window. The PC shows both of its screens (320x400 and
// 720x400) on a 4:3 monitor, so pixels are not square. The picture is first enlarged by whole
// numbers with nearest-neighbour to at least the size it is shown at, then scaled down smoothly to
// the final 4:3 rectangle: each edge between two pixels blurs over at most one pixel of the window,
// whatever its size.
namespace virdanix::host::scaling {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct ScalePlan {
  int factorX = 1;  // whole-number enlargement of the source, each at least 1
  int factorY = 1;
  Rect target;  // the largest 4:3 rectangle centred in the output, letterboxed
  friend bool operator==(const ScalePlan&, const ScalePlan&) = default;
};

// `maxTexture` bounds the enlarged picture's width and height (the renderer's largest texture).
ScalePlan PlanScaling(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int maxTexture);

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// 1280x960 where it fits in the usable desktop, else the largest 4:3 size that fits.
Size DefaultWindowSize(int usableWidth, int usableHeight);

// A window size asked for, made to fit the usable desktop.
Size FitWindow(Size asked, Size usable);

}  // namespace virdanix::host::scaling
