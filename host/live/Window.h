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
#include <vector>

#include "host/inspect/PanelImage.h"
#include "host/inspect/PanelShrink.h"
#include "host/live/PlanarScaler.h"
#include "host/live/WindowIcon.h"
#include "host/scaling/Scaling.h"

namespace virdanix::host::live {

// SDL could not give a window (no display, no usable renderer).
class NoWindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  std::optional<scaling::Size> size;       // as large as fits when not given
  bool vsync = true;              // present at the display's vertical blank
  std::optional<int> refreshHz;   // the display mode asked for in fullscreen
};

class Window {
 public:
  // Opens the window titled "virdanix"; needs SDL's video subsystem. Throws NoWindowError.
  explicit Window(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows a 320x400 picture of palette indices through the 6-bit DAC.
  void ShowIndexed(std::span<const uint8_t> indices, std::span<const uint8_t, 768> dac);
  // Shows a 720x400 picture of 8-bit red, green, blue.
  void ShowRgb(std::span<const uint8_t> rgb);
  // Draws the last picture again, for a resized or uncovered window.
  void Redraw();
  // The inspector's panel at the picture's right: the window widens by its width to open it and
  // narrows again to close it (in fullscreen and maximised, the picture makes room instead). Shown
  // with the next picture.
  void SetPanelOpen(bool open);
  bool PanelOpen() const { return panelOpen_; }
  // What the panel shows from the next picture on; it draws only what changed since the last.
  void SetPanel(const inspect::PanelLayout& layout);
  void SetIcon(const Icon& icon);
  // Fullscreen without the mouse pointer, and back. With a refresh rate asked for, fullscreen takes a
  // display mode of that rate when the display offers one. False when SDL refused (see SDL_GetError).
  bool ToggleFullscreen();

  // The display's refresh rate in Hz as SDL reports it (0 when unknown), and whether presenting waits
  // for its vertical blank.
  int DisplayHz() const;
  bool Vsync() const;
  // What the last fullscreen switch chose, for -v.
  const std::string& FullscreenMode() const { return fullscreenMode_; }

  uint32_t Id() const { return SDL_GetWindowID(window_); }
  std::string RendererName() const;
  // Why the software renderer draws in place of the one SDL offered, for -v; empty when it does not.
  const std::string& SoftwareInsteadBecause() const { return softwareBecause_; }

 private:
  struct Source {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };
  scaling::ScalePlan PlanFor(int sourceWidth, int sourceHeight) const;
  bool Resize(Source& texture, int access, int width, int height);
  void PresentIndexed();
  bool TakeAsIndices(std::span<const uint8_t> rgb);
  void PresentAtSize(int sourceWidth, int sourceHeight);
  void PresentText();
  void PresentScaled(SDL_Texture* enlarged, const scaling::ScalePlan& plan);
  int PanelWidth(int outputHeight) const;
  bool PreparePanel(int outputHeight);
  void CopyPanel(int outputWidth, int outputHeight);
  const uint32_t* PanelRow(int y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  Source indexed_;   // the planar picture, already enlarged by whole numbers (or drawn at its size)
  Source text_;      // the text screen as drawn
  Source enlarged_;  // the text screen enlarged by whole numbers
  std::optional<int> refreshHz_;
  bool software_ = false;  // the renderer scales on the CPU
  std::optional<PlanarScaler> scaler_;
  scaling::ScalePlan scalerPlan_;
  scaling::Size scalerSource_;
  std::string fullscreenMode_;
  std::string softwareBecause_;
  bool shown_ = false;
  bool showingText_ = false;
  std::vector<uint8_t> lastIndices_;  // the planar picture, or the text screen on a software renderer
  std::array<uint8_t, 768> lastDac_{};
  std::array<uint32_t, 256> colours_{};
  bool panelOpen_ = false;
  std::optional<inspect::PanelImage> panelImage_;
  std::optional<inspect::PanelShrink> panelShrink_;  // in a window lower than the panel
  Source panel_;
  bool panelLaidOut_ = false;
  // The software renderer keeps what it drew in the window between presents: the panel drawn there
  // needs only its changed rectangles again, until something clears or resizes the window.
  bool panelOnSurface_ = false;
  inspect::PanelLayout panelLayout_;
};

}  // namespace virdanix::host::live
