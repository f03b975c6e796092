#pragma once
// The machine's host in a web page. Waits yield to the page (the program's stack is set aside by
// Asyncify while the page runs), the video clock follows the page's clock, each retrace draws the
// screen on the canvas, the page's keys reach the keyboard, and the sound follows the page's audio
// clock (WebSound).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/inspect/Inspector.h"
#include "host/inspect/PanelImage.h"
#include "host/inspect/PanelLayout.h"
#include "host/inspect/PanelShrink.h"

#include "host/keys/KeyPacing.h"
#include "host/keys/Keys.h"
#include "host/clock/PacedVideoClock.h"
#include "host/scaling/Scaling.h"
#include "host/scaling/ScreenChange.h"
#include "host/web/WebSound.h"
#include "machine/Host.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host::web {

class WebHost : public machine::Host {
 public:
  // With `frameLines`, the page is also given the line of frames.tsv of each frame drawn.
  explicit WebHost(bool frameLines);

  // The machine this host runs and the sound that advances its timeline; both must exist before the
  // first wait.
  void Attach(machine::Pc& pc, WebSound& sound) {
    pc_ = &pc;
    sound_ = &sound;
    inspector_.emplace(pc);
  }
  // What the program run must be given for the inspector to see it; after Attach.
  shell::ProgramWatch Watch() { return inspector_->Watch(); }

  uint64_t VideoDotsNow() override;
  void WaitForEvent() override;

  // Draws the screen as it stands now (the end screen after the program has ended).
  void PresentNow();

 private:
  void Present(bool always);
  uint64_t PageDots() const;
  void GiveKeys(uint32_t frame);
  void TellKeysAsked();
  void PresentPanel();

  machine::Pc* pc_ = nullptr;
  WebSound* sound_ = nullptr;
  const bool frameLines_;
  const double startMilliseconds_;
  clock::PacedVideoClock clock_;
  uint64_t frames_ = 0;      // the retrace last drawn
  scaling::ScreenChange changes_;
  scaling::ScalePlan plan_;
  std::vector<uint8_t> drawn_;  // as the VGA draws it: palette indices, or RGB in text mode
  std::array<uint32_t, 256> colours_{};
  std::vector<uint32_t> rgba_;  // as the canvas takes it
  std::vector<uint8_t> picture_;  // for the frame lines
  struct KeyChange {
    std::string name;
    keys::PcKey key;
    bool down = false;
  };
  keys::KeyPacing<KeyChange> keyPacing_;
  std::string asked_;           // what the page was last told the show asks
  // The inspector: a snapshot at every frame drawn, the panel drawn only while the visitor has it open.
  std::optional<inspect::Inspector> inspector_;
  std::optional<inspect::PanelImage> panelImage_;
  std::optional<inspect::PanelShrink> panelShrink_;  // while the page shows the panel smaller than its pixels
  scaling::Size panelSize_;                           // of the picture of it that the page has
  scaling::Rect whole_;
  inspect::PanelLayout panelLayout_;
  std::vector<uint32_t> panelRgba_;  // as the canvas takes it
  std::u16string panelText_;
  uint64_t panelFrame_ = 0;  // the frame the page was last given the panel of
  uint64_t textFrame_ = 0;   // and its text
};

}  // namespace virdanix::host::web
