#pragma once
// The window's icon, drawn from the show's own picture: its ringed planet, on a transparent ground.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace virdanix::host::live {

struct Icon {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // row after row, 4 bytes a pixel
};

// `picture` is the picture file (320 x 200 palette indices, 0 the black of space); `colours` its
// palette entries 1 to 47 as the DAC takes them (red, green, blue, 0..63). Nothing for a picture
// of another size.
std::optional<Icon> IconFromPicture(std::span<const uint8_t> picture, std::span<const uint8_t> colours);

}  // namespace virdanix::host::live
