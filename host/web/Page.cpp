#include "host/web/Page.h"

#include <emscripten.h>

// Each call goes to the object web/page.js sets up; the page's side does the DOM and Web Audio work.
// clang-format off
EM_JS(int, virdanix_page_canvas_width, (), { return virdanixPage.canvasSize()[0]; });
EM_JS(int, virdanix_page_canvas_height, (), { return virdanixPage.canvasSize()[1]; });
EM_JS(void, virdanix_page_present, (const uint8_t* rgba, int width, int height, int factorX, int factorY,
                                    int targetX, int targetY, int targetWidth, int targetHeight), {
  virdanixPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, factorX, factorY,
                       targetX, targetY, targetWidth, targetHeight);
});
EM_JS(int, virdanix_page_take_key, (char* name, int nameSize), {
  const key = virdanixPage.takeKey();
  if (!key) return -1;
  stringToUTF8(key.name, name, nameSize);
  return key.down ? 1 : 0;
});
EM_JS(double, virdanix_page_sound_ahead, (double rate), { return virdanixPage.soundAhead(rate); });
EM_JS(void, virdanix_page_play, (const int16_t* frames, int count, double rate), {
  virdanixPage.play(HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2), count, rate);
});
// clang-format on

namespace virdanix::host::web {

CanvasSize PageCanvasSize() { return {virdanix_page_canvas_width(), virdanix_page_canvas_height()}; }

void PagePresent(const uint8_t* rgba, int width, int height, int factorX, int factorY, int targetX, int targetY,
                 int targetWidth, int targetHeight) {
  virdanix_page_present(rgba, width, height, factorX, factorY, targetX, targetY, targetWidth, targetHeight);
}

bool PageTakeKey(char* name, size_t nameSize, bool& down) {
  const int result = virdanix_page_take_key(name, static_cast<int>(nameSize));
  if (result < 0) return false;
  down = result == 1;
  return true;
}

double PageSoundAhead(double rate) { return virdanix_page_sound_ahead(rate); }

void PagePlay(const int16_t* frames, size_t count, double rate) {
  virdanix_page_play(frames, static_cast<int>(count), rate);
}

}  // namespace virdanix::host::web
