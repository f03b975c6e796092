#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "display/Screen.h"
#include "host/live/LiveHost.h"
#include "host/live/Presenter.h"
#include "host/live/Screenshots.h"
#include "host/live/Window.h"
#include "machine/KeyboardController.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Vga.h"
#include "shell/Keyboard.h"
#include "tests/host/live/IgnoreSdlAllocations.h"

namespace virdanix::host::live {
namespace {

// The live host on SDL's offscreen video driver and software renderer: a real window and renderer that
// need neither a display nor OpenGL. As in the program, the window's side runs on the test's main
// thread; the machine's waits run on the main thread too where nothing else runs, else on a thread.
class LiveHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    OpenWindow(false);
    host_.emplace(quitSignal_);
    pc_.emplace(*host_, VIRDANIX_DATA_DIR);
    host_->Attach(*pc_);
    presenter_.emplace(*window_, *host_, err_, false);
  }
  void TearDown() override {
    presenter_.reset();
    pc_.reset();
    host_.reset();
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void OpenWindow(bool vsync) {
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    presenter_.reset();
    window_.reset();
    window_.emplace(WindowOptions{scaling::Size{320, 240}, vsync, std::nullopt});
    if (host_) presenter_.emplace(*window_, *host_, err_, false);
  }

  // Runs the window's side while `machine` runs on a thread of its own.
  void RunBeside(const std::function<void()>& machine) {
    std::atomic<bool> ended{false};
    std::thread machineThread([&] {
      machine();
      ended.store(true);
      presenter_->Wake();
    });
    presenter_->Run(ended);
    machineThread.join();
  }

  // Lets the window's side take the events waiting.
  void PumpWindow() { RunBeside([] { SDL_Delay(20); }); }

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
  std::ostringstream err_;
  std::optional<Presenter> presenter_;
};

TEST_F(LiveHostTest, HostKeysReachTheKeyboardAsSet1Bytes) {
  PushKey(SDL_KEYDOWN, SDLK_n, SDL_SCANCODE_N);
  PushKey(SDL_KEYDOWN, SDLK_UP, SDL_SCANCODE_UP);
  // The window's own keys go no further.
  PushKey(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11);
  PushKey(SDL_KEYUP, SDLK_F11, SDL_SCANCODE_F11);
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  PumpWindow();
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x31, 0xE0, 0x48}));
  PushKey(SDL_KEYUP, SDLK_n, SDL_SCANCODE_N);
  PushKey(SDL_KEYUP, SDLK_UP, SDL_SCANCODE_UP);
  PumpWindow();
  // Releases come once the program has had a retrace to see the presses.
  std::vector<uint8_t> released;
  for (int wait = 0; wait < 20 && released.size() < 3; ++wait) {
    host_->WaitForEvent();
    std::ranges::copy(BytesWaiting(), std::back_inserter(released));
  }
  EXPECT_EQ(released, (std::vector<uint8_t>{0xB1, 0xE0, 0xC8}));
}

// A key changes at most once between two retraces; what comes after a held change waits with it.
TEST_F(LiveHostTest, ASecondChangeOfAKeyAndWhatFollowsItWaitForARetrace) {
  constexpr keys::PcKey kY{0x15, false};
  constexpr keys::PcKey k1{0x02, false};
  constexpr int kRetrace = -1;
  const struct {
    std::vector<std::pair<keys::PcKey, bool>> changes;
    std::vector<int> delivered;  // bytes, and where the clock went into a retrace
  } cases[] = {
      {{{kY, true}, {kY, false}, {k1, true}, {k1, false}}, {0x15, kRetrace, 0x95, 0x02, kRetrace, 0x82}},
      {{{kY, true}, {kY, false}, {kY, true}, {kY, false}}, {0x15, kRetrace, 0x95, kRetrace, 0x15, kRetrace, 0x95}},
  };
  for (const auto& c : cases) {
    // Start at the end of a retrace, so that the next wait reaches the start of one.
    while (!machine::Vga::InRetrace(host_->VideoDotsNow())) host_->WaitForEvent();
    host_->WaitForEvent();
    ASSERT_FALSE(machine::Vga::InRetrace(host_->VideoDotsNow()));
    for (const auto& [key, down] : c.changes) host_->PostKey(key, down);
    std::vector<int> log;
    bool inRetrace = false;
    for (int wait = 0; wait < 20 && log.size() < c.delivered.size(); ++wait) {
      host_->WaitForEvent();
      for (const uint8_t byte : BytesWaiting()) log.push_back(byte);
      const bool now = machine::Vga::InRetrace(host_->VideoDotsNow());
      if (now && !inRetrace && !log.empty()) log.push_back(kRetrace);
      inRetrace = now;
    }
    EXPECT_EQ(log, c.delivered);
  }
}

// Taps as short as a script's or a remote desktop's reach the program's key table, whether it looks
// after every interrupt (the dialogue) or after every retrace (the show).
TEST_F(LiveHostTest, QuickTapsReachTheProgramsKeyTable) {
  shell::Keyboard keyboard(*pc_);
  keyboard.HookKeyboard();
  display::Screen screen(*pc_);
  constexpr int kTaps = 5;
  for (const bool show : {false, true}) {
    for (const uint32_t tapMilliseconds : {0u, 1u, 6u}) {
      std::thread typist([tapMilliseconds] {
        for (uint32_t tap = 0; tap < kTaps; ++tap) {
          SDL_Delay(40 + 7 * tap);  // taps at varied points of the frame
          PushKey(SDL_KEYDOWN, SDLK_y, SDL_SCANCODE_Y);
          SDL_Delay(tapMilliseconds);
          PushKey(SDL_KEYUP, SDLK_y, SDL_SCANCODE_Y);
        }
      });
      int seen = 0;
      RunBeside([&] {
        bool wasDown = false;
        const uint64_t end = SDL_GetTicks64() + 5000;
        while (SDL_GetTicks64() < end && (seen < kTaps || wasDown)) {
          if (show) {
            screen.WaitRetrace();
          } else {
            pc_->WaitForInterrupt();
          }
          const bool down = keyboard.KeyDownTable[shell::kKeyY] == 1;
          if (down && !wasDown) ++seen;
          wasDown = down;
        }
      });
      typist.join();
      EXPECT_EQ(seen, kTaps) << (show ? "show" : "dialogue") << ", taps of " << tapMilliseconds << " ms";
    }
  }
  keyboard.UnhookKeyboard();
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

  host_->PostQuit();
  EXPECT_THROW(host_->WaitForEvent(), RunEndedByUser);
}

TEST_F(LiveHostTest, ClosingTheWindowIsOneRequest) {
  pc_->BiosSetMode(0x13);
  // SDL follows the close of the last window with a quit event of its own.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = window_->Id();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&close);
  SDL_PushEvent(&quit);
  PumpWindow();
  host_->WaitForEvent();
  EXPECT_EQ(BytesWaiting(), (std::vector<uint8_t>{0x01}));
  SDL_PushEvent(&close);
  PumpWindow();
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
  presenter_->SetScreenshots(&screenshots);
  unsigned number = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc_->BiosSetMode(c.mode);
    // A frame of this mode completes and goes up in the window.
    RunBeside([&] {
      for (int wait = 0; wait < 50; ++wait) host_->WaitForEvent();
    });
    PushKey(SDL_KEYDOWN, c.key, c.scancode);
    PushKey(SDL_KEYUP, c.key, c.scancode);
    PumpWindow();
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

// Two windows saving into one folder at the same moment: each picture gets a number of its own, none
// replaces another's.
TEST(Screenshots, TwoWindowsSavingIntoOneFolderAtOnceKeepEveryPicture) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "screenshots_at_once";
  std::filesystem::remove_all(dir);
  constexpr int kEach = 60;
  std::ostringstream reports[2];
  const auto save = [&](int window) {
    Screenshots screenshots(dir, reports[window]);
    RetraceScreen frame;
    frame.number = 1;
    frame.text = true;
    frame.pixels.assign(size_t{machine::Vga::kTextPixelWidth} * machine::Vga::kTextPixelHeight * 3,
                        static_cast<uint8_t>(window + 1));
    for (int shot = 0; shot < kEach; ++shot) screenshots.Take(frame, false);
  };
  std::thread other(save, 1);
  save(0);
  other.join();
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(ReadPngHeader(entry.path()).width, machine::Vga::kTextPixelWidth) << entry.path();
    ++pictures;
  }
  EXPECT_EQ(pictures, 2 * kEach) << reports[0].str() << reports[1].str();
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

// Waiting for the display's blank holds up the window's thread only: the program still sees every
// retrace on time, and the window shows frames as they complete.
TEST_F(LiveHostTest, WithVsyncEveryRetraceReachesTheProgramOnTime) {
  OpenWindow(true);
  ASSERT_TRUE(window_->Vsync());
  pc_->BiosSetMode(0x13);
  display::Screen screen(*pc_);
  constexpr double kFrameHz = double{machine::kDotHz} / machine::Vga::kDotsPerFrame;
  uint64_t retraces = 0;
  double seconds = 0;
  RunBeside([&] {
    // The clock first catches up with the time the set-up took.
    while (host_->WallDots() > host_->VideoDotsNow() + machine::Vga::kDotsPerFrame) screen.WaitRetrace();
    screen.WaitRetrace();
    const uint64_t start = SDL_GetPerformanceCounter();
    while (SDL_GetPerformanceCounter() - start < SDL_GetPerformanceFrequency() * 2) {
      screen.WaitRetrace();
      ++retraces;
    }
    seconds = static_cast<double>(SDL_GetPerformanceCounter() - start) /
              static_cast<double>(SDL_GetPerformanceFrequency());
  });
  EXPECT_NEAR(static_cast<double>(retraces), kFrameHz * seconds, 1.0);
}

}  // namespace
}  // namespace virdanix::host::live
