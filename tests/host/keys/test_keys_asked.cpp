// What the page's host reads from the screen as the keys the show asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/KeysAsked.h"
#include "machine/Pc.h"
#include "machine/Vga.h"

namespace virdanix::host::keys {
namespace {

struct StillHost : machine::Host {
  uint64_t VideoDotsNow() override { return 0; }
  void WaitForEvent() override {}
};

using Keys = std::vector<std::string>;

TEST(KeysAsked, PromptAtTheCursorListsTheKeysInItsBrackets) {
  const struct {
    const char* printed;  // DOS text, '$' at its end
    Keys keys;
  } cases[] = {
      {"\n\r\n\rDo you have a sound card [Y/N]: $", {"Y", "N"}},
      {"Y\n\rWhat Port is it at 210h-260h [1-6]: $", {"1", "2", "3", "4", "5", "6"}},
      {"Pick [A/3-5/Q]:$", {"A", "3", "4", "5", "Q"}},
      {"N\n\r\n\rShame :($", {}},
      {"[Y/N] was the question, and it has been answered$", {}},
      {"Y/N]: $", {}},
      {"Backwards [6-1]: $", {}},
      {"$", {}},
  };
  for (const auto& c : cases) {
    StillHost host;
    machine::Pc pc(host, {});
    pc.BiosSetMode(0x03);
    pc.DosPrintString(c.printed);
    EXPECT_EQ(KeysAsked(pc.vga()), c.keys) << c.printed;
  }
}

TEST(KeysAsked, GraphicsAskForEscapeWhateverTheTextSaid) {
  StillHost host;
  machine::Pc pc(host, {});
  pc.BiosSetMode(0x03);
  pc.DosPrintString("Do you have a sound card [Y/N]: $");
  pc.BiosSetMode(0x13);
  EXPECT_EQ(KeysAsked(pc.vga()), Keys{"Esc"});
}

}  // namespace
}  // namespace virdanix::host::keys
