// When the changes of keys a host takes reach the PC: at most one change of a key a retrace.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/keys/KeyPacing.h"

namespace virdanix::host::keys {
namespace {

struct Change {
  std::string word;  // "+Y" presses Y, "-Y" releases it
  PcKey key;
};

// Plays `changes` ("+Y -Y | +1": changes from the host, '|' the start of a retrace) and writes what
// reaches the PC in the same words, with a '|' where each retrace began.
std::string Paced(const std::string& changes) {
  KeyPacing<Change> pacing;
  std::string given;
  const auto give = [&](const Change& change) { given += (given.empty() ? "" : " ") + change.word; };
  std::istringstream words(changes);
  for (std::string word; words >> word;) {
    if (word == "|") {
      given += given.empty() ? "|" : " |";
      pacing.Retrace(give);
    } else {
      const auto key = FindKey(word.substr(1));
      EXPECT_TRUE(key) << word;
      pacing.Offer({word, key.value_or(PcKey{})}, give);
    }
  }
  return given;
}

TEST(KeyPacing, AKeyChangesAtMostOnceARetraceAndWhatFollowsAHeldChangeWaitsWithIt) {
  const struct {
    const char* changes;
    const char* given;
  } cases[] = {
      // Changes of different keys reach the PC at once.
      {"+Y +Up -Shift", "+Y +Up -Shift"},
      // A tap within one retrace: the release waits, and what comes after it waits behind it.
      {"+Y -Y +1 -1 | |", "+Y | -Y +1 | -1"},
      // A release and a press again within one retrace: the press waits.
      {"-Y +Y |", "-Y | +Y"},
      // A held key repeating: one press a retrace.
      {"+Y +Y +Y | | |", "+Y | +Y | +Y |"},
      {"+Y -Y +Y -Y | | | |", "+Y | -Y | +Y | -Y |"},
      // A held change goes at the next retrace before what the host takes after it.
      {"+Y -Y | +1 -N", "+Y | -Y +1 -N"},
      {"+Y -Y | +Y |", "+Y | -Y | +Y"},
      // Nothing held: a retrace lets through every key again.
      {"+Y | -Y | +Y", "+Y | -Y | +Y"},
      {"|", "|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Paced(c.changes), c.given) << "changes: " << c.changes;
  }
}

}  // namespace
}  // namespace virdanix::host::keys
