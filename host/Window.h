#pragma once
// The SDL window that shows the emulated screen, sharp-scaled to 4:3 and letterboxed.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "host/Scaling.h"

namespace virdanix::host {

// SDL could not give a window (no display, no usable renderer).
class NoWindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Window {
 public:
  // Opens the window titled "virdanix"; needs SDL's video subsystem. Throws NoWindowError.
  explicit Window(std::optional<Size> size);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a 320x400 picture of palette indices through the 6-bit DAC.
  void ShowIndexed(std::span<const uint8_t> indices, std::span<const uint8_t, 768> dac);
  // Shows a 720x400 picture of 8-bit red, green, blue.
  void ShowRgb(std::span<const uint8_t> rgb);
  // Draws the last picture again, for a resized or uncovered window.
  void Redraw();
  void ToggleFullscreen();

  uint32_t Id() const { return SDL_GetWindowID(window_); }
  std::string RendererName() const;

 private:
  struct Source {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  void Present(const Source& source);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Source indexed_;
  Source text_;
  const Source* shown_ = nullptr;
  SDL_Texture* enlarged_ = nullptr;  // the source enlarged by whole numbers
  int enlargedWidth_ = 0;
  int enlargedHeight_ = 0;
  std::array<uint32_t, 256> colours_{};
};

}  // namespace virdanix::host
