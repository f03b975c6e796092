#include "host/output/PngWriter.h"

#include <png.h>

#include <algorithm>

#include <stdexcept>
#include <string>

#include "host/output/OutputFile.h"
#include "machine/Vga.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::output {
namespace {

// libpng's simplified writer: it reports failure by its return value and a message, never by
// longjmp out of our frames. Fast compression: recorded runs may write every frame, and flat,
// few-coloured screens hardly need more.
void Write(const std::filesystem::path& file, uint32_t width, uint32_t height, uint32_t format,
           uint32_t bytesPerPixel, std::span<const uint8_t> pixels, const Rgb8Palette* palette) {
  if (pixels.size() != size_t{width} * height * bytesPerPixel) {
    throw std::runtime_error("cannot write " + platform::Utf8Text(file) + ": picture size does not match");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = format;
  image.flags = PNG_IMAGE_FLAG_FAST;
  if (palette != nullptr) image.colormap_entries = 256;
  OutputFile output(file);
  if (png_image_write_to_stdio(&image, output.Stream(), 0, pixels.data(), 0,
                               palette != nullptr ? palette->data() : nullptr) == 0) {
    const std::string message = image.message;
    png_image_free(&image);
    throw std::runtime_error("cannot write " + platform::Utf8Text(file) + ": " + message);
  }
  output.Commit();
}

}  // namespace

Rgb8Palette WidenDac(std::span<const uint8_t, 768> dac) {
  Rgb8Palette wide{};
  std::ranges::transform(dac, wide.begin(), machine::Vga::Dac8);
  return wide;
}

void WriteIndexedPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                     std::span<const uint8_t> indices, const Rgb8Palette& palette) {
  Write(file, width, height, PNG_FORMAT_RGB_COLORMAP, 1, indices, &palette);
}

void WriteRgbPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                 std::span<const uint8_t> rgb) {
  Write(file, width, height, PNG_FORMAT_RGB, 3, rgb, nullptr);
}

}  // namespace virdanix::host::output
