#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/keys/KeyScript.h"
#include "host/video/VideoProgress.h"

namespace virdanix::host::video {
namespace {

TEST(VideoProgress, LengthIsKnownFromUntilOrAScriptEndingInEscape) {
  const struct {
    const char* script;
    std::optional<uint32_t> until;
    std::optional<uint64_t> pictures;
  } cases[] = {
      {"Y 2 @4206 Esc", std::nullopt, 4206 + 211},
      {"Y 2 @4206 Esc", 5000, 4206 + 211},
      // Stopped before Escape.
      {"Y 2 @4206 Esc", 3000, 3000},
      {"N @2000", 2500, 2500},
      // The show goes on after a last key that is not Escape, until stopped.
      {"N @2000", std::nullopt, std::nullopt},
      {"Esc +10 N", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpectedPictures(keys::ParseKeyScript(c.script), c.until, 211), c.pictures)
        << c.script << (c.until ? " until " + std::to_string(*c.until) : "");
  }
}

TEST(VideoProgress, LineSaysTheTimeLeftWhenTheLengthIsKnown) {
  // 70.086 frames a second: 140 frames/s is twice real time.
  EXPECT_EQ(ProgressText(1000, 2400, 140.0),
            "[############------------------] frame 1000 of 2400, 140 frames/s (2.00x real time), 10 s left");
  EXPECT_EQ(ProgressText(0, 10000, 140.0).substr(33),
            "frame 0 of 10000, 140 frames/s (2.00x real time), 1 min 12 s left");
  // Past the estimate (the show ends a few frames after Escape), the bar is full and nothing is left.
  EXPECT_EQ(ProgressText(2410, 2400, 140.0).substr(33),
            "frame 2410 of 2410, 140 frames/s (2.00x real time), 0 s left");
  EXPECT_EQ(ProgressText(700, std::nullopt, 140.0), "frame 700 (10.0 s of video), 140 frames/s (2.00x real time)");
}

}  // namespace
}  // namespace virdanix::host::video
