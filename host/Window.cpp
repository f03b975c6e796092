#include "host/Window.h"

namespace virdanix::host {
namespace {

constexpr int kIndexedWidth = 320;
constexpr int kIndexedHeight = 400;
constexpr int kTextWidth = 720;
constexpr int kTextHeight = 400;

[[noreturn]] void Fail(const std::string& what) { throw NoWindowError(what + ": " + SDL_GetError()); }

SDL_Texture* MakeTexture(SDL_Renderer* renderer, uint32_t format, int access, int width, int height,
                         SDL_ScaleMode scaleMode) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, width, height);
  if (texture == nullptr) Fail("cannot make a texture");
  SDL_SetTextureScaleMode(texture, scaleMode);
  // Opaque pictures: blending them would only cost time.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  return texture;
}

Size InitialSize(std::optional<Size> size) {
  if (size) return *size;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {1280, 960};
  return DefaultWindowSize(usable.w, usable.h);
}

}  // namespace

Window::Window(std::optional<Size> size) {
  // Whole-number enlargement is nearest-neighbour; only the final step to 4:3 smooths.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The emulated retrace paces the show; waiting for the host's as well would beat against it.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const Size initial = InitialSize(size);
  window_ = SDL_CreateWindow("virdanix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, initial.width,
                             initial.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) Fail("cannot open a window");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    Fail("cannot draw in the window");
  }
  try {
    indexed_ = {MakeTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kIndexedWidth,
                            kIndexedHeight, SDL_ScaleModeNearest),
                kIndexedWidth, kIndexedHeight};
    text_ = {MakeTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kTextWidth, kTextHeight,
                         SDL_ScaleModeNearest),
             kTextWidth, kTextHeight};
  } catch (...) {
    SDL_DestroyRenderer(renderer_);  // frees its textures too
    SDL_DestroyWindow(window_);
    throw;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

Window::~Window() {
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void Window::ShowIndexed(std::span<const uint8_t> indices, std::span<const uint8_t, 768> dac) {
  for (size_t i = 0; i < colours_.size(); ++i) {
    uint32_t colour = 0;
    for (size_t c = 0; c < 3; ++c) {
      const auto v = static_cast<uint32_t>(dac[i * 3 + c] & 0x3F);
      colour |= (v << 2 | v >> 4) << (16 - 8 * c);
    }
    colours_[i] = colour;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(indexed_.texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < kIndexedHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = indices.data() + y * kIndexedWidth;
    for (int x = 0; x < kIndexedWidth; ++x) row[x] = colours_[source[x]];
  }
  SDL_UnlockTexture(indexed_.texture);
  Present(indexed_);
}

void Window::ShowRgb(std::span<const uint8_t> rgb) {
  SDL_UpdateTexture(text_.texture, nullptr, rgb.data(), kTextWidth * 3);
  Present(text_);
}

void Window::Redraw() {
  if (shown_ != nullptr) Present(*shown_);
}

void Window::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::string Window::RendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return info.name;
}

void Window::Present(const Source& source) {
  shown_ = &source;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const ScalePlan plan = PlanScaling(source.width, source.height, outputWidth, outputHeight);
  const int width = source.width * plan.factorX;
  const int height = source.height * plan.factorY;
  if (enlarged_ == nullptr || width != enlargedWidth_ || height != enlargedHeight_) {
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (enlarged_ == nullptr) return;
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(enlarged_, SDL_BLENDMODE_NONE);
    enlargedWidth_ = width;
    enlargedHeight_ = height;
  }
  SDL_SetRenderTarget(renderer_, enlarged_);
  SDL_RenderCopy(renderer_, source.texture, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  // Bars are needed only where the 4:3 picture leaves some of the window.
  if (plan.target.width != outputWidth || plan.target.height != outputHeight) SDL_RenderClear(renderer_);
  const SDL_Rect target{plan.target.x, plan.target.y, plan.target.width, plan.target.height};
  SDL_RenderCopy(renderer_, enlarged_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace virdanix::host
