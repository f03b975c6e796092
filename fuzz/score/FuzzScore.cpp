// Any bytes as the music's score: read into a song, or refused with a ComposeError that names the line.
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

#include "fuzz/common/ScratchFolder.h"
#include "tools/compose/Score.h"
#include "tools/compose/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix;
  const std::filesystem::path path = fuzz::PutScratchFile("score.txt", std::span(data, size));
  std::set<int> instruments;
  for (int number = 1; number <= 31; number += 2) instruments.insert(number);
  try {
    tools::compose::ReadScore(path, instruments);
  } catch (const tools::compose::ComposeError&) {
  }
  return 0;
}
