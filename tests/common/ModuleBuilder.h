#pragma once
// MOD files for tests, built from their parts, so that a test shows the few bytes that matter to it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace virdanix::tests {

// The bytes of a MOD file, built from its parts.
struct ModuleBuilder {
  struct Sample {
    uint16_t words = 0;  // length as the file gives it
    uint8_t finetune = 0;
    uint8_t volume = 64;
    uint16_t loopStart = 0;  // as the file gives them (words in the 31-instrument form)
    uint16_t loopLength = 0;
    std::vector<uint8_t> data = {};  // empty: 2 x words bytes counting up from 1
  };

  std::string title;
  std::string signature = "M.K.";  // empty: the 15-instrument form
  uint8_t songLength = 1;
  uint8_t restart = 0;
  std::vector<uint8_t> orders = {0};
  uint16_t channels = 4;
  std::vector<std::vector<uint8_t>> patterns;  // each 256 x channels bytes; missing ones are zeros
  std::vector<Sample> samples;

  void SetCell(size_t pattern, unsigned row, unsigned channel, std::array<uint8_t, 4> cell) {
    if (patterns.size() <= pattern) patterns.resize(pattern + 1, std::vector<uint8_t>(256u * channels));
    std::copy(cell.begin(), cell.end(), patterns[pattern].begin() + (row * channels + channel) * 4);
  }

  std::vector<uint8_t> Bytes() const {
    const bool longForm = !signature.empty();
    const size_t instruments = longForm ? 31 : 15;
    std::vector<uint8_t> out(20 + 30 * instruments, 0);
    std::copy_n(title.begin(), std::min<size_t>(title.size(), 20), out.begin());
    for (size_t i = 0; i < samples.size() && i < instruments; ++i) {
      uint8_t* record = &out[20 + 30 * i];
      const Sample& s = samples[i];
      record[22] = static_cast<uint8_t>(s.words >> 8);
      record[23] = static_cast<uint8_t>(s.words);
      record[24] = s.finetune;
      record[25] = s.volume;
      record[26] = static_cast<uint8_t>(s.loopStart >> 8);
      record[27] = static_cast<uint8_t>(s.loopStart);
      record[28] = static_cast<uint8_t>(s.loopLength >> 8);
      record[29] = static_cast<uint8_t>(s.loopLength);
    }
    out.push_back(songLength);
    out.push_back(restart);
    std::vector<uint8_t> table(128, 0);
    std::copy(orders.begin(), orders.end(), table.begin());
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), signature.begin(), signature.end());
    const unsigned count = 1u + *std::max_element(table.begin(), table.end());
    for (unsigned p = 0; p < count; ++p) {
      if (p < patterns.size()) {
        out.insert(out.end(), patterns[p].begin(), patterns[p].end());
      } else {
        out.insert(out.end(), 256u * channels, 0);
      }
    }
    for (const Sample& s : samples) {
      if (s.words <= 2) continue;
      if (!s.data.empty()) {
        out.insert(out.end(), s.data.begin(), s.data.end());
        continue;
      }
      for (uint32_t k = 0; k < 2u * s.words; ++k) out.push_back(static_cast<uint8_t>(k + 1));
    }
    return out;
  }
};

}  // namespace virdanix::tests
