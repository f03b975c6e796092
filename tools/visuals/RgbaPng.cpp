/*
 * Reads PNG files through libpng's simplified png_image interface into 8-bit RGBA, and writes
 * images by dropping alpha and passing the RGB bytes to the host's PNG writer.
 */
#include "RgbaPng.h"

#include <png.h>

#include <stdexcept>

#include "host/output/PngWriter.h"

namespace virdanix::tools::visuals {

RgbaImage ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    throw std::runtime_error(path + ": cannot read as PNG: " + png.message);
  }
  // Set after begin_read, so finish_read converts any stored format (grey, palette, 16-bit) to 4
  // bytes a pixel, which PNG_IMAGE_SIZE then sizes.
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error(path + ": cannot decode PNG: " + message);
  }
  return image;
}

void WritePng(const std::string& path, const RgbaImage& image) {
  std::vector<uint8_t> rgb;
  rgb.reserve(image.rgba.size() / 4 * 3);
  // Alpha is discarded, not composited; a trailing partial pixel is skipped.
  for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    rgb.insert(rgb.end(), {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]});
  }
  host::output::WriteRgbPng(path, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height), rgb);
}

}  // namespace virdanix::tools::visuals
