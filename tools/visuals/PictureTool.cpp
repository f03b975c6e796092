// virdanix-picture PICTURE.png OUT.001 OUT.cpp
//
// Quantises the rendered 320 x 200 picture to the show's 47 picture colours plus the black background:
// black stays colour 0, through which the stars shine; the other colours become palette entries 1..47
// in order of brightness, posterised to the DAC's 6 bits. Writes the 64000-byte picture file and the
// C++ source of kPictureColours.
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneratedSource.h"
#include "RgbaPng.h"
#include "ToolMain.h"

namespace virdanix::tools::visuals {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPictureColours = 47;
// Full error diffusion makes the gradients smooth; black has no error to spread, so the star
// background stays clean.
constexpr float kDitherLevel = 0.6f;

struct Quantised {
  std::vector<uint8_t> pixels;                      // 0..47
  std::array<uint8_t, kPictureColours * 3> colours{};  // entries 1..47, 6-bit
};

template <typename T, void (*Destroy)(T*)>
struct Deleter {
  void operator()(T* p) const { Destroy(p); }
};
using Attr = std::unique_ptr<liq_attr, Deleter<liq_attr, liq_attr_destroy>>;
using Image = std::unique_ptr<liq_image, Deleter<liq_image, liq_image_destroy>>;
using Result = std::unique_ptr<liq_result, Deleter<liq_result, liq_result_destroy>>;

void Check(liq_error error, const char* what) {
  if (error != LIQ_OK) throw std::runtime_error(std::string("quantiser failed: ") + what);
}

// Anything not fully opaque is laid over black, the screen's background.
std::vector<uint8_t> OverBlack(const RgbaImage& image) {
  std::vector<uint8_t> rgba = image.rgba;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>(rgba[i + k] * rgba[i + 3] / 255);
    rgba[i + 3] = 255;
  }
  return rgba;
}

Quantised Quantise(const RgbaImage& image) {
  const std::vector<uint8_t> rgba = OverBlack(image);
  Attr attr(liq_attr_create());
  Check(liq_set_max_colors(attr.get(), kPictureColours + 1), "colour count");
  Check(liq_set_speed(attr.get(), 1), "speed");
  Check(liq_set_min_posterization(attr.get(), 2), "posterisation");  // the DAC has 6 bits a component
  Image input(liq_image_create_rgba(attr.get(), rgba.data(), kWidth, kHeight, 0.0));
  if (!input) throw std::runtime_error("quantiser failed: image");
  Check(liq_image_add_fixed_color(input.get(), liq_color{0, 0, 0, 255}), "fixed black");
  liq_result* raw = nullptr;
  Check(liq_image_quantize(input.get(), attr.get(), &raw), "quantise");
  Result result(raw);
  Check(liq_set_dithering_level(result.get(), kDitherLevel), "dithering");
  std::vector<uint8_t> remapped(static_cast<size_t>(kWidth) * kHeight);
  Check(liq_write_remapped_image(result.get(), input.get(), remapped.data(), remapped.size()), "remap");
  const liq_palette* palette = liq_get_palette(result.get());

  // Black first, then by brightness, so that the entries read as ramps in a palette dump.
  std::vector<int> order(palette->count);
  std::iota(order.begin(), order.end(), 0);
  auto brightness = [&](int i) {
    const liq_color& c = palette->entries[i];
    return c.r * 299 + c.g * 587 + c.b * 114;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return brightness(a) < brightness(b); });
  if (brightness(order.front()) != 0) throw std::runtime_error("quantiser lost the black background");
  std::array<uint8_t, 256> entryOf{};
  Quantised out;
  for (size_t rank = 0; rank < order.size(); ++rank) {
    entryOf[static_cast<size_t>(order[rank])] = static_cast<uint8_t>(rank);
    if (rank == 0) continue;
    const liq_color& c = palette->entries[order[rank]];
    const size_t base = (rank - 1) * 3;
    out.colours[base] = static_cast<uint8_t>(c.r >> 2);
    out.colours[base + 1] = static_cast<uint8_t>(c.g >> 2);
    out.colours[base + 2] = static_cast<uint8_t>(c.b >> 2);
  }
  out.pixels.resize(remapped.size());
  std::transform(remapped.begin(), remapped.end(), out.pixels.begin(), [&](uint8_t i) { return entryOf[i]; });
  return out;
}

int Run(const std::string& png, const std::string& out, const std::string& colours) {
  const RgbaImage image = ReadPng(png);
  if (image.width != kWidth || image.height != kHeight) {
    throw std::runtime_error(png + ": the picture must be 320 x 200 pixels, not " +
                             std::to_string(image.width) + " x " + std::to_string(image.height));
  }
  const Quantised picture = Quantise(image);
  WriteBinaryFile(out, picture.pixels);
  WriteArraySource(colours, "virdanix-picture from assets/visual/picture.svg", "kPictureColours",
                   picture.colours);
  return 0;
}

}  // namespace
}  // namespace virdanix::tools::visuals

int main(int argc, char** argv) {
  CLI::App app{"Quantises the picture and writes its file and the C++ source of its colours.", "virdanix-picture"};
  std::string png, out, colours;
  app.add_option("PICTURE", png, "The rasterised picture, 320 x 200")->required()->type_name("PICTURE.png");
  app.add_option("OUT", out, "The picture file to write")->required()->type_name("OUT.001");
  app.add_option("COLOURS", colours, "The C++ source of its colours to write")->required()->type_name("OUT.cpp");
  using namespace virdanix::tools::visuals;
  return RunTool(app, [&] { return Run(png, out, colours); }, argc, argv);
}
