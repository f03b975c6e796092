#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "host/LiveHost.h"
#include "host/Screenshots.h"
#include "host/Window.h"
#include "machine/KeyboardController.h"
#include "machine/Pc.h"
#include "machine/Vga.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// SDL keeps some of what its video subsystem and renderer allocate until the process ends.
struct IgnoreSdlAllocations {
  IgnoreSdlAllocations() { __lsan_disable(); }
  ~IgnoreSdlAllocations() { __lsan_enable(); }
};
#else
struct IgnoreSdlAllocations {};
#endif

namespace virdanix::host {
namespace {

// The live host on SDL's offscreen video driver and software renderer: a real window and renderer that
// need neither a display nor OpenGL.
class LiveHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    window_.emplace(Size{320, 240});
    host_.emplace(*window_, quitSignal_);
    pc_.emplace(*host_, VIRDANIX_DATA_DIR);
    host_->Attach(*pc_);
  }
  void TearDown() override {
    pc_.reset();
    host_.reset();
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  std::vector<uint8_t> BytesWaiting() {
    std::vector<uint8_t> bytes;
    while (const auto byte = pc_->keyboard().OfferNext()) bytes.push_back(*byte);
    return bytes;
  }

  static void PushKey(SDL_EventType type, SDL_Keycode keycode, SDL_Scancode scancode, uint16_t mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = keycode;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }

  std::atomic<bool> quitSignal_{false};
  std::optional<Window> window_;
  std::optional<LiveHost> host_;
  std::optional<machine::Pc> pc_;
};

TEST_F(LiveHostTest, HostKeysReachTheKeyboardAsSet1Bytes) {
  PushKey(SDL_KEYDOWN, SDLK_n, SDL_SCANCODE_N);
  PushKey(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP);
  // The window's own keys go no further.
  PushKey(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11);
  PushKey(SDL_KEYUP, SDLK_F11, SDL_SCANCODE_F11);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x31, 0xE0, 0x48}));
  PushKey(SDL_KEYUP, SDLK_n, SDL_SCANCODE_N);
  PushKey(SDL_KEYUP, SDLK_UP, SDL_SCANCODE_UP);
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0xB1, 0xE0, 0xC8}));
}

TEST_F(LiveHostTest, ATapWithinOneWaitStaysDownForOnePoll) {
  PushKey(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y);
  PushKey(SDL_KEYUP, SDLK_y, SDL_SCANCODE_Y);
  PushKey(SDL_KEYDOWN, SDLK_1, SDL_SCANCODE_1);
  PushKey(SDL_KEYUP, SDLK_1, SDL_SCANCODE_1);
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x15}));
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x95, 0x02}));
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x82}));
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), std::vector<uint8_t>{});
}

TEST_F(LiveHostTest, AQuitInTextModeEndsTheRunWhereItStands) {
  quitSignal_ = true;
  EXPECT_THROW(host_->WaitForEvent(), RunEndedByUser);
  EXPECT_TRUE(host_->QuitRequested());
}

TEST_F(LiveHostTest, AQuitDuringTheShowHoldsEscapeAndASecondOneEndsTheRun) {
  pc_->BiosSetMode(0x13);
  quitSignal_ = true;
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x01}));
  host_->WaitForEvent();  // the signal counts once
  EXPECT_EQ(BytesWaiting(), std::vector<uint8_t>{});

  SDL_Event close{};
  close.type = SDL_QUIT;
  SDL_PushEvent(&close);
  EXPECT_THROW(host_->WaitForEvent(), RunEndedByUser);
}

struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = -1;  // 2 red, green, blue; 3 palette indices
};

PngHeader ReadPngHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uint8_t bytes[26] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  if (!in) return {};
  const auto big = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  return {big(16), big(20), bytes[25]};
}

TEST_F(LiveHostTest, ScreenshotKeysSaveTheScreenAtItsOwnSizeAndNeverReachThePc) {
  struct Case {
    const char* name;
    uint8_t mode;
    SDL_Keycode key;
    SDL_Scancode scancode;
    PngHeader expected;
  };
  const Case cases[] = {
      {"text screen, F12", 0x03, SDLK_F12, SDL_SCANCODE_F12, {720, 400, 2}},
      {"planar screen, PrintScreen", 0x13, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, {320, 400, 3}},
  };
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "live_host_screenshots";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "virdanix-0001.png") << "an earlier screenshot";
  std::ostringstream report;
  Screenshots screenshots(dir, report);
  host_->SetScreenshots(&screenshots);
  unsigned number = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc_->BiosSetMode(c.mode);
    PushKey(SDL_KEYDOWN, c.key, c.scancode);
    PushKey(SDL_KEYUP, c.key, c.scancode);
    host_->WaitForEvent();
    host_->WaitForEvent();
    EXPECT_EQ(BytesWaiting(), std::vector<uint8_t>{});
    const std::filesystem::path file = dir / ("virdanix-000" + std::to_string(number++) + ".png");
    const PngHeader header = ReadPngHeader(file);
    EXPECT_EQ(header.width, c.expected.width);
    EXPECT_EQ(header.height, c.expected.height);
    EXPECT_EQ(header.colourType, c.expected.colourType);
    EXPECT_NE(report.str().find(file.string()), std::string::npos) << report.str();
  }
  std::ifstream earlier(dir / "virdanix-0001.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier screenshot");
  std::filesystem::remove_all(dir);
}

TEST_F(LiveHostTest, TheClockNeverStepsOverARetraceEdge) {
  // However late the reads come, each moves at most to the next edge of the retrace bit, so a
  // polling loop sees every retrace.
  uint64_t previous = host_->VideoDotsNow();
  unsigned retracesSeen = 0;
  while (retracesSeen < 3) {
    host_->WaitForEvent();
    SDL_Delay(20);  // later than the whole retrace pulse
    const uint64_t now = host_->VideoDotsNow();
    ASSERT_GE(now, previous);
    ASSERT_LE(now, machine::Vga::NextEdgeAfter(previous));
    if (machine::Vga::InRetrace(now) && !machine::Vga::InRetrace(previous)) ++retracesSeen;
    previous = now;
  }
}

}  // namespace
}  // namespace virdanix::host
