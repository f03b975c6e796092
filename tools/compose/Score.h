#pragma once
// The score: a plain text tracker notation.
//
//   title virdanix               the module's name
//   channels 8                   4 ("M.K.") or 8 ("8CHN")
//   order 0 1 2 1 3              pattern numbers in playing order (several lines add up)
//   pattern 0                    then up to 64 rows, each `RR cell | cell | ...`, rows 00 to 63
//   00 C-2 01 F06 | --- .. ... | ...
//
// A cell is a note (C-1 to B-3, or --- for none), an instrument (01 to 31, or ..) and an effect
// (three hex digits, or ...). Rows left out are empty.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace virdanix::tools::compose {

inline constexpr int kRowsPerPattern = 64;

struct Cell {
  uint16_t period = 0;
  uint8_t instrument = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;
};

struct Song {
  std::string title;
  int channels = 4;
  std::vector<uint8_t> order;
  std::vector<std::vector<Cell>> patterns;  // each kRowsPerPattern x channels, row by row
};

// `instruments` holds the numbers that have a definition; a cell may use only those.
Song ReadScore(const std::filesystem::path& path, const std::set<int>& instruments);

}  // namespace virdanix::tools::compose
