#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/keys/KeyScript.h"

namespace virdanix::host::keys {
namespace {

constexpr PcKey kEsc{0x01, false};
constexpr PcKey kN{0x31, false};
constexpr PcKey kY{0x15, false};
constexpr PcKey kTwo{0x03, false};
constexpr PcKey kUp{0x48, true};

struct GoodScript {
  const char* script;
  std::vector<KeyEvent> events;
};

TEST(KeyScript, GoodScriptsBecomeEventsInTimeOrder) {
  const GoodScript cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"@100 +20", {}},
      {"Esc", {{0, kEsc, true}, {5, kEsc, false}}},
      {"N @300 Esc", {{0, kN, true}, {5, kN, false}, {300, kEsc, true}, {305, kEsc, false}}},
      // Keys follow each other at their releases; names ignore case.
      {"y 2 esc", {{0, kY, true}, {5, kY, false}, {5, kTwo, true}, {10, kTwo, false}, {10, kEsc, true},
                   {15, kEsc, false}}},
      {"+10 Up +3 Up", {{10, kUp, true}, {15, kUp, false}, {18, kUp, true}, {23, kUp, false}}},
      // Waiting until the frame the script is at already is no wait.
      {"N @5 Esc", {{0, kN, true}, {5, kN, false}, {5, kEsc, true}, {10, kEsc, false}}},
      {"\nN\n@2000\tEsc\n", {{0, kN, true}, {5, kN, false}, {2000, kEsc, true}, {2005, kEsc, false}}},
  };
  for (const GoodScript& c : cases) {
    EXPECT_EQ(ParseKeyScript(c.script), c.events) << "script: " << c.script;
  }
}

TEST(KeyScript, BadScriptsAreRefusedNamingTheToken) {
  const struct {
    const char* script;
    const char* token;
  } cases[] = {
      {"Escape", "'Escape'"},     {"N @ Esc", "'@'"},        {"@12x", "'@12x'"},
      {"+-3", "'+-3'"},           {"@-1", "'@-1'"},          {"N @3", "'@3'"},
      {"@300 @200", "'@200'"},    {"+99999999999999999999", "'+99999999999999999999'"},
      {"@6055430 +1", "'+1'"},    {"@6055431", "'@6055431'"},  {"@6055426 Esc", "'Esc'"},
      {"A,B", "'A,B'"},
  };
  for (const auto& c : cases) {
    try {
      ParseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const KeyScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.token), std::string::npos) << e.what();
    }
  }
}

TEST(Keys, ExtendedKeysSendThePrefixAndBreakCodesSetBit7) {
  EXPECT_EQ(KeyBytes(kEsc, true), (std::vector<uint8_t>{0x01}));
  EXPECT_EQ(KeyBytes(kEsc, false), (std::vector<uint8_t>{0x81}));
  EXPECT_EQ(KeyBytes(kUp, true), (std::vector<uint8_t>{0xE0, 0x48}));
  EXPECT_EQ(KeyBytes(kUp, false), (std::vector<uint8_t>{0xE0, 0xC8}));
}

TEST(Keys, EveryNameIsFoundAndNoTwoNamesShareAKey) {
  const auto keys = NamedKeys();
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(FindKey(keys[i].name), keys[i].key) << keys[i].name;
    EXPECT_LT(keys[i].key.code, 0x80) << keys[i].name;
    for (size_t j = i + 1; j < keys.size(); ++j) {
      EXPECT_NE(keys[i].name, keys[j].name);
      EXPECT_FALSE(keys[i].key == keys[j].key) << keys[i].name << " and " << keys[j].name;
    }
  }
}

}  // namespace
}  // namespace virdanix::host::keys
