#include "host/live/Window.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "host/live/DisplayLoss.h"
#include "host/live/RendererChoice.h"
#include "host/live/WindowManager.h"
#include "machine/Vga.h"

namespace virdanix::host::live {
namespace {

// The VGA's two pictures, in SDL's ints.
constexpr int kIndexedWidth = machine::Vga::kIndexedWidth;
constexpr int kIndexedHeight = machine::Vga::kIndexedHeight;
constexpr int kTextWidth = machine::Vga::kTextPixelWidth;
constexpr int kTextHeight = machine::Vga::kTextPixelHeight;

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

// What draws an OpenGL renderer's pictures, as its driver names it; empty for other renderers.
std::string GlRendererOf(const SDL_RendererInfo& info) {
  if (std::string_view(info.name).rfind("opengl", 0) != 0) return {};
  // The renderer has made its context current on this thread.
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

int SoftwareDriverIndex() {
  for (int i = 0, count = SDL_GetNumRenderDrivers(); i < count; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string_view(info.name) == "software") return i;
  }
  return -1;
}

scaling::Size InitialSize(std::optional<scaling::Size> size) {
  if (size) return *size;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {1280, 960};
  return scaling::DefaultWindowSize(usable.w, usable.h);
}

}  // namespace

Window::Window(const WindowOptions& options) : refreshHz_(options.refreshHz) {
  // Whole-number enlargement is nearest-neighbour; only the final step to 4:3 smooths.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The machine runs on a thread of its own, so a present that waits for the display's blank holds up
  // only the window.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, options.vsync ? "1" : "0");
  const scaling::Size initial = InitialSize(options.size);
  window_ = SDL_CreateWindow("virdanix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, initial.width,
                             initial.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) Fail("cannot open a window");
  EndCleanlyWhenTheDisplayGoes(window_);
  const uint32_t flags =
      SDL_RENDERER_TARGETTEXTURE | (options.vsync ? uint32_t{SDL_RENDERER_PRESENTVSYNC} : 0u);
  // Asking for the software renderer asks for drawing without OpenGL; else SDL shows the renderer's
  // surface through an OpenGL texture, which on a CPU rasteriser costs more than all the drawing.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (asked != nullptr && SDL_strcasecmp(asked, "software") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    Fail("cannot draw in the window");
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  softwareBecause_ = live::SoftwareInsteadBecause(
      {info.name, GlRendererOf(info), SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr});
  if (!softwareBecause_.empty()) {
    SDL_DestroyRenderer(renderer_);
    // Else SDL would show the software renderer's surface through a texture of the same OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, SoftwareDriverIndex(), flags);
    if (renderer_ == nullptr) {
      softwareBecause_.clear();
      renderer_ = SDL_CreateRenderer(window_, -1, flags);
    }
    if (renderer_ == nullptr) {
      SDL_DestroyWindow(window_);
      Fail("cannot draw in the window");
    }
  }
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  try {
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
  lastIndices_.assign(indices.begin(), indices.begin() + kIndexedWidth * kIndexedHeight);
  std::copy(dac.begin(), dac.end(), lastDac_.begin());
  showingText_ = false;
  PresentIndexed();
}

// The whole-number enlargement happens here, while the indices become colours: one pass over the
// pixels instead of a second copy through a render target, which costs a software renderer dearly.
void Window::PresentIndexed() {
  for (size_t i = 0; i < colours_.size(); ++i) {
    uint32_t colour = 0;
    for (size_t c = 0; c < 3; ++c) colour |= uint32_t{machine::Vga::Dac8(lastDac_[i * 3 + c])} << (16 - 8 * c);
    colours_[i] = colour;
  }
  if (software_) {
    PresentAtSize(kIndexedWidth, kIndexedHeight);
    return;
  }
  const scaling::ScalePlan plan = PlanFor(kIndexedWidth, kIndexedHeight);
  const int width = kIndexedWidth * plan.factorX;
  const int height = kIndexedHeight * plan.factorY;
  if (!Resize(indexed_, SDL_TEXTUREACCESS_STREAMING, width, height)) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(indexed_.texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < kIndexedHeight; ++y) {
    auto* first = static_cast<uint8_t*>(pixels) + y * plan.factorY * pitch;
    auto* row = reinterpret_cast<uint32_t*>(first);
    const uint8_t* source = lastIndices_.data() + y * kIndexedWidth;
    for (int x = 0; x < kIndexedWidth; ++x) {
      std::fill_n(row + x * plan.factorX, plan.factorX, colours_[source[x]]);
    }
    for (int copy = 1; copy < plan.factorY; ++copy) {
      std::memcpy(first + copy * pitch, first, static_cast<size_t>(width) * sizeof(uint32_t));
    }
  }
  SDL_UnlockTexture(indexed_.texture);
  PresentScaled(indexed_.texture, plan);
}

// A renderer without a GPU scales on the CPU anyway. Drawn at its size in the window, and from one
// frame to the next only where it changed, the picture costs a fraction of the enlarged picture and
// the renderer's smooth scaling of it, and the renderer only copies it: a text screen whose cursor
// blinks redraws the rows of the cursor.
void Window::PresentAtSize(int sourceWidth, int sourceHeight) {
  const scaling::ScalePlan plan = PlanFor(sourceWidth, sourceHeight);
  const bool newTexture = indexed_.texture == nullptr || indexed_.width != plan.target.width ||
                          indexed_.height != plan.target.height;
  if (!Resize(indexed_, SDL_TEXTUREACCESS_STREAMING, plan.target.width, plan.target.height)) return;
  const scaling::Size source{sourceWidth, sourceHeight};
  if (!scaler_ || newTexture || scalerPlan_ != plan || scalerSource_ != source) {
    scaler_.emplace(sourceWidth, sourceHeight, plan);
    scalerPlan_ = plan;
    scalerSource_ = source;
  }
  bool lost = false;  // a band the texture did not take: the next frame draws all of it
  for (const RowBand& band : scaler_->Draw(lastIndices_, colours_)) {
    const SDL_Rect rows{0, band.first, plan.target.width, band.count};
    lost |= SDL_UpdateTexture(indexed_.texture, &rows, scaler_->Row(band.first), scaler_->Width() * 4) != 0;
  }
  if (lost) scaler_.reset();
  PresentScaled(indexed_.texture, plan);
}

void Window::ShowRgb(std::span<const uint8_t> rgb) {
  showingText_ = true;
  if (software_ && TakeAsIndices(rgb)) {
    PresentAtSize(kTextWidth, kTextHeight);
    return;
  }
  lastIndices_.clear();
  SDL_UpdateTexture(text_.texture, nullptr, rgb.data(), kTextWidth * 3);
  PresentText();
}

// The text screen as palette indices, for the software renderer's way: it has sixteen colours at
// most. False for a picture of more colours than a palette holds.
bool Window::TakeAsIndices(std::span<const uint8_t> rgb) {
  const size_t pixels = size_t{kTextWidth} * kTextHeight;
  lastIndices_.resize(pixels);
  size_t count = 0;
  uint32_t last = 0;
  uint8_t lastIndex = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t colour = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    if (i == 0 || colour != last) {
      const auto known = colours_.begin() + static_cast<std::ptrdiff_t>(count);
      auto found = std::find(colours_.begin(), known, colour);
      if (found == known) {
        if (count == colours_.size()) return false;
        *found = colour;
        ++count;
      }
      last = colour;
      lastIndex = static_cast<uint8_t>(found - colours_.begin());
    }
    lastIndices_[i] = lastIndex;
  }
  return true;
}

void Window::Redraw() {
  if (!shown_) return;
  panelOnSurface_ = false;
  if (!showingText_) {
    PresentIndexed();
  } else if (!lastIndices_.empty()) {
    PresentAtSize(kTextWidth, kTextHeight);
  } else {
    PresentText();
  }
}

void Window::SetIcon(const Icon& icon) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;  // the window keeps the desktop's icon
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

bool Window::ToggleFullscreen() {
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) {
    SDL_ShowCursor(SDL_ENABLE);
    fullscreenMode_.clear();
    return SDL_SetWindowFullscreen(window_, 0) == 0;
  }
  if (!CanGoFullscreen(window_)) {
    SDL_SetError("no window manager on this X display carries out the request");
    return false;
  }
  uint32_t flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreenMode_ = "the desktop's display mode";
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode desktop{};
  if (refreshHz_ && display >= 0 && SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
    // Of the display's own modes at that rate, the desktop's size, else the largest (SDL lists the
    // modes largest first).
    std::optional<SDL_DisplayMode> chosen;
    for (int i = 0, count = SDL_GetNumDisplayModes(display); i < count; ++i) {
      SDL_DisplayMode mode{};
      if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.refresh_rate != *refreshHz_) continue;
      if (!chosen || (mode.w == desktop.w && mode.h == desktop.h)) chosen = mode;
    }
    if (chosen && SDL_SetWindowDisplayMode(window_, &*chosen) == 0) {
      flags = SDL_WINDOW_FULLSCREEN;
      fullscreenMode_ = std::to_string(chosen->w) + "x" + std::to_string(chosen->h) + " at " +
                        std::to_string(chosen->refresh_rate) + " Hz";
    } else {
      fullscreenMode_ = "the desktop's display mode: the display offers no " + std::to_string(*refreshHz_) + " Hz mode";
    }
  }
  if (SDL_SetWindowFullscreen(window_, flags) != 0) return false;
  SDL_ShowCursor(SDL_DISABLE);
  return true;
}

int Window::DisplayHz() const {
  SDL_DisplayMode mode{};
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0) return mode.refresh_rate;
  }
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool Window::Vsync() const {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

std::string Window::RendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return info.name;
}

scaling::ScalePlan Window::PlanFor(int sourceWidth, int sourceHeight) const {
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  if (panelOpen_) outputWidth = std::max(1, outputWidth - PanelWidth(outputHeight));
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  int maxTexture = std::numeric_limits<int>::max();  // 0: the renderer sets no limit
  if (info.max_texture_width > 0) maxTexture = std::min(maxTexture, info.max_texture_width);
  if (info.max_texture_height > 0) maxTexture = std::min(maxTexture, info.max_texture_height);
  return scaling::PlanScaling(sourceWidth, sourceHeight, outputWidth, outputHeight, maxTexture);
}

// Gives the texture the size asked for, making it anew when the size changes.
bool Window::Resize(Source& texture, int access, int width, int height) {
  if (texture.texture != nullptr && texture.width == width && texture.height == height) return true;
  if (texture.texture != nullptr) SDL_DestroyTexture(texture.texture);
  texture = {SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, width, height), width, height};
  if (texture.texture == nullptr) return false;
  SDL_SetTextureScaleMode(texture.texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture.texture, SDL_BLENDMODE_NONE);
  return true;
}

void Window::PresentText() {
  const scaling::ScalePlan plan = PlanFor(text_.width, text_.height);
  if (!Resize(enlarged_, SDL_TEXTUREACCESS_TARGET, text_.width * plan.factorX, text_.height * plan.factorY)) return;
  SDL_SetRenderTarget(renderer_, enlarged_.texture);
  SDL_RenderCopy(renderer_, text_.texture, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  PresentScaled(enlarged_.texture, plan);
}

void Window::PresentScaled(SDL_Texture* enlarged, const scaling::ScalePlan& plan) {
  shown_ = true;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  // Bars are needed only where the 4:3 picture leaves some of the window (the panel covers its own).
  const int pictureWidth = panelOpen_ ? outputWidth - PanelWidth(outputHeight) : outputWidth;
  if (plan.target.width != pictureWidth || plan.target.height != outputHeight) {
    SDL_RenderClear(renderer_);
    panelOnSurface_ = false;
  }
  const SDL_Rect target{plan.target.x, plan.target.y, plan.target.width, plan.target.height};
  SDL_RenderCopy(renderer_, enlarged, nullptr, &target);
  if (panelOpen_) CopyPanel(outputWidth, outputHeight);
  SDL_RenderPresent(renderer_);
}

// --- The inspector's panel

int Window::PanelWidth(int outputHeight) const {
  return inspect::PanelImage::WidthAt(inspect::PanelImage::ScaleFor(outputHeight));
}

void Window::SetPanelOpen(bool open) {
  if (open == panelOpen_) return;
  panelOpen_ = open;
  // A window the user sized by hand, or the desktop's whole screen, keeps its size.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
  int outputWidth = 0, outputHeight = 0, width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  SDL_GetWindowSize(window_, &width, &height);
  if (outputWidth <= 0 || width <= 0) return;
  // The panel's width in the window's own units, which differ from pixels on a high-density display.
  const int panel = PanelWidth(outputHeight) * width / outputWidth;
  if (!open) {
    SDL_SetWindowSize(window_, std::max(1, width - panel), height);
    return;
  }
  // Wider than the desktop, the window loses height instead, so that the picture keeps its 4:3.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_Rect usable{x, y, width + panel, height};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0) SDL_GetDisplayUsableBounds(display, &usable);
  if (width + panel > usable.w) {
    width = std::max(1, usable.w - panel);
    height = std::max(1, width * 3 / 4);
  }
  SDL_SetWindowSize(window_, width + panel, height);
  if (x + width + panel > usable.x + usable.w) {
    SDL_SetWindowPosition(window_, std::max(usable.x, usable.x + usable.w - width - panel), y);
  }
}

void Window::SetPanel(const inspect::PanelLayout& layout) {
  panelLayout_ = layout;
  panelLaidOut_ = true;
}

// A panel image and texture for the output's height, drawn anew when that changes.
bool Window::PreparePanel(int outputHeight) {
  const int scale = inspect::PanelImage::ScaleFor(outputHeight);
  if (!panelImage_ || panelImage_->Scale() != scale || panelImage_->Height() != outputHeight) {
    panelImage_.emplace(scale, outputHeight);
  }
  const bool newTexture = panel_.texture == nullptr || panel_.width != panelImage_->Width() ||
                          panel_.height != panelImage_->Height();
  if (!Resize(panel_, SDL_TEXTUREACCESS_STREAMING, panelImage_->Width(), panelImage_->Height())) return false;
  if (newTexture) {
    panelOnSurface_ = false;
    SDL_SetTextureScaleMode(panel_.texture, SDL_ScaleModeNearest);
    SDL_UpdateTexture(panel_.texture, nullptr, panelImage_->Row(0), panelImage_->Width() * 4);
  }
  return true;
}

void Window::CopyPanel(int outputWidth, int outputHeight) {
  if (!PreparePanel(outputHeight)) return;
  inspect::RowSpan drawn;
  if (panelLaidOut_) {
    drawn = panelImage_->Draw(panelLayout_);
    if (drawn.count > 0) {
      const SDL_Rect rows{0, drawn.first, panelImage_->Width(), drawn.count};
      SDL_UpdateTexture(panel_.texture, &rows, panelImage_->Row(drawn.first), panelImage_->Width() * 4);
    }
  }
  const int left = outputWidth - panel_.width;
  if (panelOnSurface_) {
    if (drawn.count == 0) return;
    const SDL_Rect rows{0, drawn.first, panel_.width, drawn.count};
    const SDL_Rect target{left, drawn.first, panel_.width, drawn.count};
    SDL_RenderCopy(renderer_, panel_.texture, &rows, &target);
    return;
  }
  const SDL_Rect target{left, 0, panel_.width, panel_.height};
  SDL_RenderCopy(renderer_, panel_.texture, nullptr, &target);
  panelOnSurface_ = software_;
}

}  // namespace virdanix::host::live
