/*
 * Binds the web host's calls to the page object through EM_JS functions, each wrapped in C++ that
 * converts types: bools to 0 or 1, C strings to JavaScript strings, sizes to int. Pictures, the
 * panel and sound go as pointers into the program's memory, which the page views through HEAPU8,
 * HEAP16 or HEAP32, so that data must stay where it is until the page has used it.
 */
#include "host/web/Page.h"

#include <emscripten.h>

// Each call goes to the object page/page.js sets up; the page's side does the DOM and Web Audio work.
// clang-format off
EM_JS(double, virdanix_page_clock, (), { return virdanixPage.clock(); });
// Width and height each call fitCanvas, so the two come from separate fits.
EM_JS(int, virdanix_page_canvas_width, (), { return virdanixPage.fitCanvas().width; });
EM_JS(int, virdanix_page_canvas_height, (), { return virdanixPage.fitCanvas().height; });
// The page reads the picture where it lies in the program's memory, without a copy.
EM_JS(void, virdanix_page_present, (uint32_t frame, const uint32_t* rgba, int width, int height, int factorX,
                                    int factorY, int targetX, int targetY, int targetWidth, int targetHeight), {
  virdanixPage.present(frame >>> 0, HEAPU8.buffer, rgba, width, height, factorX, factorY, targetX, targetY,
                       targetWidth, targetHeight);
});
// UTF8ToString makes a JavaScript string during the call, so the caller's string need only live
// that long.
EM_JS(void, virdanix_page_frame_line, (const char* line), { virdanixPage.frameLine(UTF8ToString(line)); });
EM_JS(void, virdanix_page_key_given, (const char* name, int down, uint32_t frame), {
  virdanixPage.keyGiven(UTF8ToString(name), down !== 0, frame >>> 0);
});
EM_JS(void, virdanix_page_asks, (const char* keys), { virdanixPage.asks(UTF8ToString(keys)); });
// Gives -1 with no key, else 1 for down and 0 for up; stringToUTF8 writes at most nameSize bytes
// with the terminator, so a longer name is cut short.
EM_JS(int, virdanix_page_take_key, (char* name, int nameSize), {
  const key = virdanixPage.takeKey();
  if (!key) return -1;
  stringToUTF8(key.name, name, nameSize);
  return key.down ? 1 : 0;
});
EM_JS(double, virdanix_page_sound_ahead, (double rate), { return virdanixPage.soundAhead(rate); });
// frames >> 1 turns the byte address into an index of 16-bit values; count stereo frames span
// count * 2 of them, so 512 frames at byte 4096 are HEAP16 2048 up to 3072.
EM_JS(void, virdanix_page_play, (const int16_t* frames, int count, double rate), {
  virdanixPage.play(HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2), count, rate);
});
EM_JS(int, virdanix_page_inspector_due, (), { return virdanixPage.inspectorDue() ? 1 : 0; });
// Like the canvas size, width and height come from two separate calls.
EM_JS(int, virdanix_page_inspector_width, (), { return virdanixPage.inspectorShown().width; });
EM_JS(int, virdanix_page_inspector_height, (), { return virdanixPage.inspectorShown().height; });
// The changed rectangles as x, y, width, height each.
EM_JS(void, virdanix_page_inspector, (const uint32_t* rgba, int width, int height, const int* changed, int count,
                                      const char16_t* text, int textLength), {
  virdanixPage.inspector(HEAPU8.buffer, rgba, width, height, HEAP32.subarray(changed >> 2, (changed >> 2) + count * 4),
                         textLength > 0 ? UTF16ToString(text, textLength * 2) : null);
});
// clang-format on

namespace virdanix::host::web {

double PageClockMilliseconds() { return virdanix_page_clock(); }

scaling::Size PageCanvasSize() { return {virdanix_page_canvas_width(), virdanix_page_canvas_height()}; }

void PagePresent(uint32_t frame, const uint32_t* rgba, int width, int height, int factorX, int factorY, int targetX,
                 int targetY, int targetWidth, int targetHeight) {
  virdanix_page_present(frame, rgba, width, height, factorX, factorY, targetX, targetY, targetWidth, targetHeight);
}

void PageFrameLine(const std::string& line) { virdanix_page_frame_line(line.c_str()); }

// A negative result means no key; down is set only when a key is taken.
bool PageTakeKey(char* name, size_t nameSize, bool& down) {
  const int result = virdanix_page_take_key(name, static_cast<int>(nameSize));
  if (result < 0) return false;
  down = result == 1;
  return true;
}

void PageKeyGiven(const char* name, bool down, uint32_t frame) { virdanix_page_key_given(name, down ? 1 : 0, frame); }

void PageAsks(const std::string& keys) { virdanix_page_asks(keys.c_str()); }

double PageSoundAhead(double rate) { return virdanix_page_sound_ahead(rate); }

bool PageInspectorDue() { return virdanix_page_inspector_due() != 0; }

scaling::Size PageInspectorSize() { return {virdanix_page_inspector_width(), virdanix_page_inspector_height()}; }

void PageInspector(const uint32_t* rgba, int width, int height, std::span<const scaling::Rect> changed,
                   const std::u16string& text) {
  // The cast below hands the rectangles over as a run of ints, four per rectangle, which holds
  // only while a Rect is exactly four ints.
  static_assert(sizeof(scaling::Rect) == 4 * sizeof(int));
  // The text length goes in code units; the page doubles it to the byte count UTF16ToString takes,
  // and an empty text becomes null.
  virdanix_page_inspector(rgba, width, height, reinterpret_cast<const int*>(changed.data()),
                          static_cast<int>(changed.size()), text.c_str(), static_cast<int>(text.size()));
}

void PagePlay(const int16_t* frames, size_t count, double rate) {
  // count is in stereo frames, each two int16_t values in frames.
  virdanix_page_play(frames, static_cast<int>(count), rate);
}

}  // namespace virdanix::host::web
