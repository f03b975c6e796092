#pragma once
// What the web host asks of the page around it (web/page.js): the canvas, the keys, the sound.
#include <cstddef>
#include <cstdint>

namespace virdanix::host::web {

struct CanvasSize {
  int width = 0;
  int height = 0;
};

// The canvas's size in device pixels.
CanvasSize PageCanvasSize();

// Draws an RGBA picture of `width` x `height`: enlarged by whole numbers (factorX, factorY) without
// smoothing, then smoothed into the target rectangle, the rest of the canvas black.
void PagePresent(const uint8_t* rgba, int width, int height, int factorX, int factorY, int targetX, int targetY,
                 int targetWidth, int targetHeight);

// The next key event the page has seen, by its name in the key table; false when there is none.
bool PageTakeKey(char* name, size_t nameSize, bool& down);

// Seconds of sound queued ahead of what the speakers play, for sound at `rate` frames per second, or a
// negative number while the page's sound is not running (not asked for, no Web Audio, suspended).
double PageSoundAhead(double rate);

// Queues `frames` interleaved stereo frames at `rate` frames per second after what is queued.
void PagePlay(const int16_t* frames, size_t count, double rate);

}  // namespace virdanix::host::web
