// The built music module, read back the way the intro's loader and replay read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::array<uint16_t, 36> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Sample {
  std::vector<int8_t> bytes;
  unsigned volume = 0;
  unsigned loopStart = 0;   // bytes
  unsigned loopLength = 0;  // bytes; 2 or less: no loop
};

struct Cell {
  unsigned period, instrument, command, parameter;
};

struct Module {
  std::string signature;
  unsigned channels = 0;
  unsigned songLength = 0;
  unsigned restart = 0;
  std::array<uint8_t, 128> order{};
  unsigned patternCount = 0;
  std::vector<Cell> cells;  // pattern by pattern, row by row, channel by channel
  std::array<Sample, 31> samples;
  size_t fileSize = 0;
  size_t expectedSize = 0;

  const Cell& At(unsigned pattern, unsigned row, unsigned channel) const {
    return cells[(pattern * 64 + row) * channels + channel];
  }
};

unsigned Word(const std::vector<uint8_t>& data, size_t at) {
  return static_cast<unsigned>(data[at] << 8 | data[at + 1]);
}

Module Load() {
  std::ifstream in(VIRDANIX_DATA_DIR "/virdanix.003", std::ios::binary);
  const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
  Module m;
  m.fileSize = data.size();
  if (data.size() < 1084) {
    ADD_FAILURE() << "virdanix.003 is missing or shorter than its header: " << data.size();
    return m;
  }
  m.signature.assign(data.begin() + 1080, data.begin() + 1084);
  m.channels = m.signature == "8CHN" ? 8 : 4;
  m.songLength = data[950];
  m.restart = data[951];
  std::copy_n(data.begin() + 952, 128, m.order.begin());
  m.patternCount = 1u + *std::max_element(m.order.begin(), m.order.end());
  const size_t patternBytes = size_t{m.patternCount} * 256 * m.channels;
  size_t at = 1084 + patternBytes;
  m.expectedSize = at;
  for (size_t i = 0; i < 31; ++i) {
    const size_t record = 20 + 30 * i;
    m.expectedSize += 2 * Word(data, record + 22);
  }
  if (m.expectedSize != data.size()) {
    ADD_FAILURE() << "file size " << data.size() << ", the header describes " << m.expectedSize;
    return m;
  }
  for (size_t p = 1084; p < 1084 + patternBytes; p += 4) {
    m.cells.push_back({Word(data, p) & 0x0FFFu, (data[p] & 0xF0u) | (data[p + 2] >> 4u),
                       data[p + 2] & 0x0Fu, data[p + 3]});
  }
  for (size_t i = 0; i < 31; ++i) {
    const size_t record = 20 + 30 * i;
    Sample& s = m.samples[i];
    const size_t length = 2 * Word(data, record + 22);
    s.volume = data[record + 25];
    s.loopStart = 2 * Word(data, record + 26);
    s.loopLength = 2 * Word(data, record + 28);
    s.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return m;
}

TEST(MusicModule, HeaderDescribesTheFileExactly) {
  const Module m = Load();
  ASSERT_EQ(m.fileSize, m.expectedSize);
  EXPECT_TRUE(m.signature == "M.K." || m.signature == "8CHN") << m.signature;
  ASSERT_GE(m.songLength, 1u);
  ASSERT_LE(m.songLength, 128u);
  // The loader sizes the pattern block from all 128 entries, so unused ones must not add patterns.
  for (unsigned i = m.songLength; i < 128; ++i) {
    EXPECT_EQ(m.order[i], 0) << "order entry " << i << " beyond the song";
  }
  std::set<unsigned> played(m.order.begin(), m.order.begin() + m.songLength);
  EXPECT_EQ(played.size(), m.patternCount) << "every stored pattern is played";
}

TEST(MusicModule, SamplesFitTheCardAndLoopInsideThemselves) {
  const Module m = Load();
  ASSERT_EQ(m.fileSize, m.expectedSize);
  size_t total = 0;
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample& s = m.samples[i];
    SCOPED_TRACE("instrument " + std::to_string(i + 1));
    total += s.bytes.size() + 1;  // the loader stores one extra byte after each sample
    EXPECT_LE(s.volume, 64u);
    if (s.bytes.size() <= 4) {
      continue;
    }
    EXPECT_LE(std::abs(s.bytes.front()), 4) << "a note must not start with a step";
    if (s.loopLength > 2) {
      EXPECT_LE(s.loopStart + s.loopLength, s.bytes.size());
      EXPECT_GE(s.loopLength, 16u);
    } else {
      EXPECT_EQ(s.loopStart, 0u);
      // A stopped voice keeps sounding its last byte.
      EXPECT_EQ(s.bytes.back(), 0) << "a one-shot sample must end on silence";
    }
  }
  EXPECT_LE(total, 512u * 1024u) << "half the card's memory at most";
}

TEST(MusicModule, CellsUseOnlyNotesInstrumentsAndEffectsThePlayerKnows) {
  const Module m = Load();
  ASSERT_EQ(m.fileSize, m.expectedSize);
  const std::set<unsigned> knownExtended = {0x1, 0x2, 0x9, 0xA, 0xB, 0xC, 0xD};
  for (unsigned p = 0; p < m.patternCount; ++p) {
    for (unsigned row = 0; row < 64; ++row) {
      for (unsigned ch = 0; ch < m.channels; ++ch) {
        const Cell& c = m.At(p, row, ch);
        SCOPED_TRACE("pattern " + std::to_string(p) + " row " + std::to_string(row) +
                     " channel " + std::to_string(ch));
        if (c.period != 0) {
          EXPECT_NE(std::find(kNotePeriods.begin(), kNotePeriods.end(), c.period),
                    kNotePeriods.end())
              << "period " << c.period;
        }
        if (c.instrument != 0) {
          ASSERT_LE(c.instrument, 31u);
          EXPECT_GT(m.samples[c.instrument - 1].bytes.size(), 4u) << "instrument without sample";
        }
        EXPECT_NE(c.command, 0x7u);
        EXPECT_NE(c.command, 0x8u);
        if (c.command == 0xE) {
          EXPECT_TRUE(knownExtended.contains(c.parameter >> 4)) << std::hex << c.parameter;
        }
        if (c.command == 0xB) {
          EXPECT_LT(c.parameter, m.songLength) << "jump past the order";
        }
      }
    }
  }
}

// Walks the song row by row as the replay does (order, breaks, jumps, speed and tempo) and times it.
struct Walk {
  double seconds = 0.0;
  bool returnsToStart = false;
};

Walk WalkSong(const Module& m) {
  Walk walk;
  unsigned speed = 6;
  unsigned ticksPerSecond = 50;
  unsigned orderPosition = 0;  // the position whose pattern is taken next
  unsigned breakRow = 0;
  unsigned patternRow = 64;
  unsigned pattern = 0;
  for (int rows = 0; rows < 100000; ++rows) {
    if (patternRow >= 64) {
      if (orderPosition >= m.songLength) {
        orderPosition = m.restart < 120 ? m.restart : 0;
      }
      if (rows > 0 && orderPosition == 0 && breakRow == 0) {
        walk.returnsToStart = true;
        return walk;
      }
      pattern = m.order[orderPosition++];
      patternRow = breakRow;
      breakRow = 0;
    }
    const unsigned row = patternRow;
    for (unsigned ch = 0; ch < m.channels; ++ch) {
      const Cell& c = m.At(pattern, row, ch);
      if (c.command == 0xF && c.parameter != 0) {
        if (c.parameter < 32) {
          speed = c.parameter;
        } else {
          ticksPerSecond = 2u * c.parameter / 5u;
        }
      } else if (c.command == 0xB) {
        patternRow = 63;
        orderPosition = c.parameter;
      } else if (c.command == 0xD) {
        patternRow = 63;
        breakRow = std::min(10u * (c.parameter >> 4) + (c.parameter & 0x0Fu), 63u);
      }
    }
    walk.seconds += static_cast<double>(speed) / ticksPerSecond;
    ++patternRow;
  }
  return walk;
}

TEST(MusicModule, PlaysTwoToThreeMinutesAndLoopsBackToTheStart) {
  const Module m = Load();
  ASSERT_EQ(m.fileSize, m.expectedSize);
  const Walk walk = WalkSong(m);
  EXPECT_TRUE(walk.returnsToStart);
  EXPECT_GE(walk.seconds, 120.0);
  EXPECT_LE(walk.seconds, 180.0);
}

}  // namespace
