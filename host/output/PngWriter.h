#pragma once
// PNG files of recorded frames. The files hold only the picture (no time or text chunks), so the
// same picture always gives the same bytes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

namespace virdanix::host::output {

// 256 entries of red, green, blue, 8 bits each.
using Rgb8Palette = std::array<uint8_t, 768>;

// The DAC's 6-bit components widened to 8 bits (machine::Vga::Dac8).
Rgb8Palette WidenDac(std::span<const uint8_t, 768> dac);

// Each file is put in place complete (see OutputFile). Throw std::runtime_error naming the file if it
// cannot be written.
void WriteIndexedPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                     std::span<const uint8_t> indices, const Rgb8Palette& palette);
void WriteRgbPng(const std::filesystem::path& file, uint32_t width, uint32_t height,
                 std::span<const uint8_t> rgb);

}  // namespace virdanix::host::output
