#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run/FrameList.h"

namespace virdanix::host::run {
namespace {

TEST(FrameList, ListsSelectTheirFramesOnly) {
  const struct {
    const char* text;
    std::vector<uint32_t> in;
    std::vector<uint32_t> out;
  } cases[] = {
      {"all", {1, 2, 1000, 4000000000u}, {}},
      {"7", {7}, {1, 6, 8}},
      {"1,100-120", {1, 100, 110, 120}, {2, 99, 121}},
      {"5-5,3", {3, 5}, {4, 6}},
      {"10-12,11-20", {10, 12, 20}, {9, 21}},
  };
  for (const auto& c : cases) {
    const FrameList list = FrameList::Parse(c.text);
    for (uint32_t frame : c.in) EXPECT_TRUE(list.Contains(frame)) << c.text << " " << frame;
    for (uint32_t frame : c.out) EXPECT_FALSE(list.Contains(frame)) << c.text << " " << frame;
  }
  EXPECT_FALSE(FrameList().Contains(1));
}

TEST(FrameList, BadListsAreRefusedNamingTheItem) {
  const struct {
    const char* text;
    const char* item;
  } cases[] = {
      {"", "''"},          {"0", "'0'"},           {"1,,2", "''"},         {"1,", "''"},
      {"3-", "'3-'"},      {"-3", "'-3'"},         {"9-2", "'9-2'"},       {"1-2-3", "'1-2-3'"},
      {"ALL", "'ALL'"},    {"1, 2", "' 2'"},       {"4294967296", "'4294967296'"},
      {"0-5", "'0-5'"},    {"x", "'x'"},
  };
  for (const auto& c : cases) {
    try {
      FrameList::Parse(c.text);
      ADD_FAILURE() << "accepted: '" << c.text << "'";
    } catch (const FrameListError& e) {
      EXPECT_NE(std::string(e.what()).find(c.item), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace virdanix::host::run
