#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "display/Palettes.h"
#include "tests/display/IntroPc.h"

namespace virdanix::display {
namespace {

Palette Ramp() {
  Palette target{};
  for (size_t i = 0; i < target.size(); ++i) {
    target[i] = static_cast<uint8_t>(i % 64);
  }
  return target;
}

class PalettesTest : public ::testing::Test {
 protected:
  testing::IntroPc machine;
  Screen screen{machine.pc};
  Palettes palettes{machine.pc, screen, Ramp()};

  void SetDac(const Palette& palette) {
    machine.pc.Out8(0x3C8, 0);
    for (const uint8_t component : palette) {
      machine.pc.Out8(0x3C9, component);
    }
  }
};

TEST_F(PalettesTest, ReadDacPaletteTakesTheTextColours) {
  machine.pc.BiosSetMode(0x03);
  palettes.ReadDacPalette();
  EXPECT_EQ(palettes.FadeOutPalette, machine.pc.vga().Dac());
  EXPECT_EQ(palettes.FadeOutPalette[7 * 3], 42) << "entry 7 of the text palette is light grey";
}

TEST_F(PalettesTest, FadeOutTextPaletteLowersEveryComponentOnceAStepEveryFourRetraces) {
  Palette start{};
  const std::array<uint8_t, 6> values = {63, 1, 0, 32, 2, 62};
  std::copy(values.begin(), values.end(), start.begin());
  SetDac(start);
  palettes.ReadDacPalette();

  // After the retrace that ends step s, the DAC still shows step s - 1: sample it at each step.
  std::map<uint64_t, Palette> dacAfterStep;
  const uint64_t firstRetrace = machine.RetracesSoFar() + 1;
  machine.host.onRetrace = [&](uint64_t frame) {
    const uint64_t waited = frame - firstRetrace + 1;
    if (waited % 4 == 1 && waited > 1) {
      dacAfterStep[(waited - 1) / 4] = machine.pc.vga().Dac();
    }
  };
  palettes.FadeOutTextPalette();
  machine.host.onRetrace = nullptr;
  dacAfterStep[64] = machine.pc.vga().Dac();

  EXPECT_EQ(machine.RetracesSoFar(), firstRetrace - 1 + 256);
  struct Case {
    uint64_t step;
    std::array<uint8_t, 6> components;
  };
  const Case cases[] = {
      {1, {62, 0, 0, 31, 1, 61}},
      {2, {61, 0, 0, 30, 0, 60}},
      {32, {31, 0, 0, 0, 0, 30}},
      {62, {1, 0, 0, 0, 0, 0}},
      {63, {0, 0, 0, 0, 0, 0}},
      {64, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(dacAfterStep.contains(c.step)) << "step " << c.step;
    const Palette& dac = dacAfterStep[c.step];
    EXPECT_TRUE(std::equal(c.components.begin(), c.components.end(), dac.begin())) << "step " << c.step;
  }
  EXPECT_TRUE(std::all_of(dacAfterStep[64].begin(), dacAfterStep[64].end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(PalettesTest, FadeOutOfABlackPaletteStillTakes256Retraces) {
  SetDac(Palette{});
  palettes.ReadDacPalette();
  const uint64_t before = machine.RetracesSoFar();
  palettes.FadeOutTextPalette();
  EXPECT_EQ(machine.RetracesSoFar(), before + 256);
}

TEST_F(PalettesTest, FadeInClimbsToTheTargetInSixtyFourStepsAndNeverLowers) {
  SetDac(Palette{});
  for (int step = 1; step <= 64; ++step) {
    const Palette before = palettes.CurrentPalette;
    palettes.FadeInStep();
    EXPECT_EQ(palettes.FadeInFrames, 64 - step);
    EXPECT_EQ(machine.pc.vga().Dac(), palettes.CurrentPalette) << "all 256 entries uploaded, step " << step;
    for (size_t i = 0; i < before.size(); ++i) {
      const uint8_t expected = static_cast<uint8_t>(std::min<int>(step, palettes.TargetPalette[i]));
      ASSERT_EQ(palettes.CurrentPalette[i], expected) << "step " << step << " byte " << i;
      ASSERT_GE(palettes.CurrentPalette[i], before[i]);
    }
  }
  EXPECT_EQ(palettes.CurrentPalette, palettes.TargetPalette);
}

TEST_F(PalettesTest, FadeInStepRaisesAComponentAboveItsTarget) {
  palettes.CurrentPalette = palettes.TargetPalette;
  palettes.CurrentPalette[5] = static_cast<uint8_t>(palettes.TargetPalette[5] + 3);
  palettes.FadeInStep();
  EXPECT_EQ(palettes.CurrentPalette[5], palettes.TargetPalette[5] + 4) << "a step only ever adds";
  EXPECT_EQ(palettes.CurrentPalette[6], palettes.TargetPalette[6]);
}

TEST_F(PalettesTest, UploadFirstColoursSetsEntries0To127Only) {
  Palette marker;
  marker.fill(33);
  SetDac(marker);
  palettes.UploadFirstColours(Ramp());
  const Palette& dac = machine.pc.vga().Dac();
  const Palette ramp = Ramp();
  EXPECT_TRUE(std::equal(dac.begin(), dac.begin() + 384, ramp.begin()));
  EXPECT_TRUE(std::all_of(dac.begin() + 384, dac.end(), [](uint8_t v) { return v == 33; }));
}

}  // namespace
}  // namespace virdanix::display
