#pragma once
// PNG files as plain 8-bit RGBA images.
#include <cstdint>
#include <string>
#include <vector>

namespace virdanix::tools::visuals {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // row after row, 4 bytes a pixel
};

// Throws std::runtime_error naming the file when it cannot be read as a PNG.
RgbaImage ReadPng(const std::string& path);
// Writes the image without its alpha channel. Throws std::runtime_error on failure.
void WritePng(const std::string& path, const RgbaImage& image);

}  // namespace virdanix::tools::visuals
