#include "host/Png.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace virdanix::host {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& why) {
  throw std::runtime_error("cannot write " + file.string() + ": " + why);
}

// libpng reports errors by longjmp unless the error callback leaves another way; a C++ exception out
// of the callback would cross C frames, so the callback only records the message and longjmps.
struct PngErrors {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngErrors*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The part libpng may leave by longjmp. Only plain values live in this frame, so nothing can be
// clobbered or skipped on the way out; the containers belong to the caller.
bool WriteRows(png_structp png, png_infop info, std::FILE* out, uint32_t width, uint32_t height, int colourType,
               png_colorp colours, int colourCount, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  // Recorded runs may write every frame: fast compression without row filters (which flat,
  // few-coloured screens hardly need) keeps that near the speed of the run.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colours != nullptr) png_set_PLTE(png, info, colours, colourCount);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

void Write(const std::filesystem::path& file, uint32_t width, uint32_t height, int colourType,
           uint32_t bytesPerPixel, std::span<const uint8_t> pixels, const Rgb8Palette* palette) {
  if (pixels.size() != size_t{width} * height * bytesPerPixel) Fail(file, "picture size does not match");
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) {
    rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * width * bytesPerPixel);
  }
  std::array<png_color, 256> colours{};
  if (palette != nullptr) {
    for (size_t i = 0; i < colours.size(); ++i) {
      colours[i] = {(*palette)[i * 3], (*palette)[i * 3 + 1], (*palette)[i * 3 + 2]};
    }
  }
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(file.c_str(), "wb"));
  if (!out) Fail(file, "cannot open the file");

  PngErrors errors;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
  if (png == nullptr) Fail(file, "out of memory");
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WriteRows(png, info, out.get(), width, height, colourType,
                                                    palette != nullptr ? colours.data() : nullptr,
                                                    static_cast<int>(colours.size()), rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) Fail(file, errors.message.empty() ? "out of memory" : errors.message);
  if (std::fflush(out.get()) != 0 || std::ferror(out.get())) Fail(file, "write error");
}

}  // namespace

Rgb8Palette WidenDac(std::span<const uint8_t, 768> dac) {
  Rgb8Palette wide{};
  for (size_t i = 0; i < wide.size(); ++i) {
    const auto v = static_cast<uint8_t>(dac[i] & 0x3F);
    wide[i] = static_cast<uint8_t>(v << 2 | v >> 4);
  }
  return wide;
}

void WriteIndexedPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                     std::span<const uint8_t> indices, const Rgb8Palette& palette) {
  Write(file, width, height, PNG_COLOR_TYPE_PALETTE, 1, indices, &palette);
}

void WriteRgbPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                 std::span<const uint8_t> rgb) {
  Write(file, width, height, PNG_COLOR_TYPE_RGB, 3, rgb, nullptr);
}

}  // namespace virdanix::host
