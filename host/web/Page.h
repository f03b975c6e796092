#pragma once
// What the web host asks of the page around it (host/web/page/page.js): the canvas, the keys, the sound.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "host/inspect/PanelImage.h"
#include "host/scaling/Scaling.h"

namespace virdanix::host::web {

// The page's clock in milliseconds. It stands still while the page is hidden, and so does the show.
double PageClockMilliseconds();

// The canvas's size in device pixels.
scaling::Size PageCanvasSize();

// Draws the picture of retrace `frame`, `width` x `height` pixels of red, green, blue and alpha in memory
// order: enlarged by whole numbers (factorX, factorY) without smoothing, then smoothed into the target
// rectangle, the rest of the canvas black. The page draws it at its next paint, from where it lies: it
// must stay as it is until the next call.
void PagePresent(uint32_t frame, const uint32_t* rgba, int width, int height, int factorX, int factorY, int targetX,
                 int targetY, int targetWidth, int targetHeight);

// The line of frames.tsv of a frame drawn, for a page that has asked for them.
void PageFrameLine(const std::string& line);

// The next key event the page has seen, by its name in the key table; false when there is none.
bool PageTakeKey(char* name, size_t nameSize, bool& down);

// The key names the PC has now been given, as retrace `frame` began.
void PageKeyGiven(const char* name, bool down, uint32_t frame);

// The keys that answer what the show asks now, names separated by spaces (none: empty).
void PageAsks(const std::string& keys);

// Seconds of sound queued ahead of what the speakers play, for sound at `rate` frames per second, or a
// negative number while the page's sound is not running (not asked for, no Web Audio, suspended).
double PageSoundAhead(double rate);

// Whether the page has put the panel it was last given, so that one given now is shown at its next paint.
bool PageInspectorDue();

// The size in device pixels the inspector's panel is shown at, 0 x 0 while the visitor has it closed.
scaling::Size PageInspectorSize();

// The panel, `width` x `height` pixels as PagePresent takes them, changed in `changed` since the last
// call; `text`, when not empty, its text rows as UTF-16 code units, one line each. The page puts the
// changed rectangles at its next paint, from where the panel lies: it must stay there until then.
void PageInspector(const uint32_t* rgba, int width, int height, std::span<const scaling::Rect> changed,
                   const std::u16string& text);

// Queues `frames` interleaved stereo frames at `rate` frames per second after what is queued.
void PagePlay(const int16_t* frames, size_t count, double rate);

}  // namespace virdanix::host::web
