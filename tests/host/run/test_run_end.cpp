#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "host/keys/KeyScript.h"
#include "host/run/RunEnd.h"

namespace virdanix::host::run {
namespace {

// A run that its program does not end stops 10 s after the script's last key or wait, or at --until.
TEST(RunEnd, ARunEndsTenSecondsAfterItsScriptUnlessUntilSaysOtherwise) {
  const struct {
    const char* script;
    std::optional<uint32_t> until;
    uint32_t last;
  } cases[] = {
      {"", std::nullopt, 701},
      {"N @100 Esc", std::nullopt, 806},
      {"N @5000", std::nullopt, 5701},
      {"N @100 Esc", 50, 50},
      {"@6055000", std::nullopt, 6055430},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastFrameOfRun(keys::ReadKeyScript(c.script), c.until), c.last) << c.script;
  }
}

}  // namespace
}  // namespace virdanix::host::run
