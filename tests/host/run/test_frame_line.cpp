#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/output/Crc32.h"
#include "host/run/FrameLine.h"

namespace virdanix::host::run {
namespace {

TEST(FrameLine, FieldsAreTabSeparatedWithFixedWidthHex) {
  const struct {
    FrameFacts facts;
    const char* line;
  } cases[] = {
      {{1, true, 0x0000, 0x0000ABCD, 0xFFFFFFFF}, "1\ttext\t0000\t0000abcd\tffffffff\n"},
      {{100, false, 0x0050, 0x12345678, 0}, "100\tplanar\t0050\t12345678\t00000000\n"},
      {{4000000000u, false, 0xFFFF, 1, 2}, "4000000000\tplanar\tffff\t00000001\t00000002\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameLine(c.facts), c.line);
}

TEST(FrameLine, CrcIsTheStandardCrc32) {
  const std::string check = "123456789";
  EXPECT_EQ(output::Crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
  EXPECT_EQ(output::Crc32({}), 0u);
  const std::vector<uint8_t> zeros(768);
  EXPECT_NE(output::Crc32(zeros), 0u);
}

}  // namespace
}  // namespace virdanix::host::run
