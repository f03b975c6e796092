#include "effects/Picture.h"

#include <span>

#include "effects/DataFile.h"

namespace virdanix::effects {
namespace {

constexpr uint16_t kLineBytes = 320;
constexpr uint16_t kScreenLines = 300;
constexpr uint32_t kPictureBytes = 200 * kLineBytes;

}  // namespace

void Picture::LoadPicture() {
  DataFile file(pc_, "virdanix.001", "the picture file");
  if (!file.IsOpen()) {
    return;  // the lines stay colour 0
  }
  column = 0;
  screenLine = 0;
  repeatToggle = 0;
  // A read at or past the end of a short file leaves the buffer as the last read left it, so the
  // loop still makes 200 reads and draws 300 lines.
  do {
    file.Read(std::span(fileBuffer_).first(kLineBytes));
    DrawPictureLine();
    ++repeatToggle;
    if (repeatToggle != 1) {
      repeatToggle = 0;
      DrawPictureLine();
    }
  } while (screenLine != kScreenLines);
  file.Close();
  file.ReportIfShort(kPictureBytes);
}

void Picture::DrawPictureLine() {
  for (column = 0; column < kLineBytes; ++column) {
    const uint8_t colour = fileBuffer_[column];
    screen_.PutPixel(column, screenLine, colour);
    screen_.PutPixel(static_cast<uint16_t>(column + 320), screenLine, colour);
  }
  ++screenLine;
  column = 0;
}

}  // namespace virdanix::effects
