#include "tools/compose/Score.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "tools/compose/Notes.h"
#include "tools/compose/TextLines.h"

namespace virdanix::tools::compose {

namespace {

constexpr int kMaxPatterns = 64;
constexpr int kMaxOrder = 128;

bool ParseNumber(const std::string& text, int base, int& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, base);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Only the effects the replay carries out are accepted, so that the score sounds as written.
void CheckEffect(const TextLine& line, const std::string& token, const Cell& cell) {
  const int x = cell.parameter >> 4;
  const int y = cell.parameter & 0x0F;
  switch (cell.command) {
    case 0x7:
    case 0x8:
      Fail(line, "effect " + token + ": command " + token.substr(0, 1) + " is not played");
    case 0xC:
      if (cell.parameter > 64) {
        Fail(line, "effect " + token + ": volume above 64");
      }
      break;
    case 0xD:
      if (x > 6 || y > 9 || x * 10 + y > 63) {
        Fail(line, "effect " + token + ": the break row is two decimal digits, 00 to 63");
      }
      break;
    case 0xE:
      if (x != 0x1 && x != 0x2 && x != 0x9 && x != 0xA && x != 0xB && x != 0xC && x != 0xD) {
        Fail(line, "effect " + token + ": only E1, E2, E9, EA, EB, EC and ED are played");
      }
      break;
    default:
      break;
  }
}

Cell ParseCell(const TextLine& line, size_t first, const std::set<int>& instruments) {
  const std::string& note = line.tokens[first];
  const std::string& instrument = line.tokens[first + 1];
  const std::string& effect = line.tokens[first + 2];
  Cell cell;
  if (note != "---" && note != "...") {
    const auto index = NoteIndex(note);
    if (!index) {
      Fail(line, "'" + note + "' is not a note from C-1 to B-3 (--- for none)");
    }
    cell.period = kNotePeriods[static_cast<size_t>(*index)];
  }
  if (instrument != "..") {
    int number = 0;
    if (instrument.size() != 2 || !ParseNumber(instrument, 10, number) ||
        !instruments.contains(number)) {
      Fail(line, "'" + instrument + "' is not a defined instrument number (.. for none)");
    }
    cell.instrument = static_cast<uint8_t>(number);
  }
  if (effect != "...") {
    int value = 0;
    if (effect.size() != 3 || !ParseNumber(effect, 16, value)) {
      Fail(line, "'" + effect + "' is not an effect of three hex digits (... for none)");
    }
    cell.command = static_cast<uint8_t>(value >> 8);
    cell.parameter = static_cast<uint8_t>(value & 0xFF);
    CheckEffect(line, effect, cell);
  }
  return cell;
}

int ParsePatternNumber(const TextLine& line, const std::string& text) {
  int number = 0;
  if (!ParseNumber(text, 10, number) || number < 0 || number >= kMaxPatterns) {
    Fail(line, "pattern number must be 0 to " + std::to_string(kMaxPatterns - 1) + ", not '" +
                   text + "'");
  }
  return number;
}

}  // namespace

Song ReadScore(const std::filesystem::path& path, const std::set<int>& instruments) {
  Song song;
  std::map<int, std::vector<Cell>> patterns;
  std::map<int, TextLine> definedAt;
  std::vector<std::pair<TextLine, int>> jumps;  // B commands, checked once the order is known
  TextLine orderLine;
  bool channelsFixed = false;
  int current = -1;
  int lastRow = -1;
  for (const TextLine& line : ReadTextLines(path)) {
    const std::string& word = line.tokens[0];
    if (word == "title") {
      song.title.clear();
      for (size_t i = 1; i < line.tokens.size(); ++i) {
        song.title += (i > 1 ? " " : "") + line.tokens[i];
      }
      if (song.title.size() > 20) {
        Fail(line, "title longer than 20 characters");
      }
    } else if (word == "channels") {
      if (channelsFixed || line.tokens.size() != 2 ||
          (line.tokens[1] != "4" && line.tokens[1] != "8")) {
        Fail(line, "`channels 4` or `channels 8`, once, before the first pattern");
      }
      song.channels = line.tokens[1] == "4" ? 4 : 8;
      channelsFixed = true;
    } else if (word == "order") {
      orderLine = line;
      for (size_t i = 1; i < line.tokens.size(); ++i) {
        song.order.push_back(static_cast<uint8_t>(ParsePatternNumber(line, line.tokens[i])));
      }
      if (song.order.size() > kMaxOrder) {
        Fail(line, "more than " + std::to_string(kMaxOrder) + " order positions");
      }
    } else if (word == "pattern") {
      if (line.tokens.size() != 2) {
        Fail(line, "expected `pattern N`");
      }
      current = ParsePatternNumber(line, line.tokens[1]);
      if (!definedAt.emplace(current, line).second) {
        Fail(line, "pattern " + line.tokens[1] + " is defined twice");
      }
      patterns[current].resize(static_cast<size_t>(kRowsPerPattern * song.channels));
      channelsFixed = true;
      lastRow = -1;
    } else {
      int row = 0;
      if (word.size() != 2 || !ParseNumber(word, 10, row) || row >= kRowsPerPattern) {
        Fail(line, "expected a row number 00 to 63 or one of title, channels, order, pattern");
      }
      if (current < 0) {
        Fail(line, "row before the first `pattern` line");
      }
      if (row <= lastRow) {
        Fail(line, "rows must go up; row " + word + " comes after row " + std::to_string(lastRow));
      }
      lastRow = row;
      if (line.tokens.size() != static_cast<size_t>(1 + 3 * song.channels)) {
        Fail(line, "a row needs " + std::to_string(song.channels) +
                       " cells of three parts (note instrument effect)");
      }
      for (int channel = 0; channel < song.channels; ++channel) {
        const Cell cell = ParseCell(line, static_cast<size_t>(1 + 3 * channel), instruments);
        if (cell.command == 0xB) {
          jumps.emplace_back(line, cell.parameter);
        }
        patterns[current][static_cast<size_t>(row * song.channels + channel)] = cell;
      }
    }
  }

  if (song.order.empty()) {
    throw ComposeError(path.string() + ": no `order` line");
  }
  for (const auto& [line, target] : jumps) {
    if (target >= static_cast<int>(song.order.size())) {
      Fail(line, "jump to order position " + std::to_string(target) + ", past the end of the order");
    }
  }
  // The player sizes the pattern block from the order alone, so the patterns must be exactly
  // those the order plays: every one of 0 to the highest number, and no other.
  int highest = 0;
  for (const uint8_t number : song.order) {
    highest = std::max<int>(highest, number);
    if (!patterns.contains(number)) {
      Fail(orderLine, "pattern " + std::to_string(number) + " is played but never defined");
    }
  }
  for (const auto& [number, line] : definedAt) {
    if (number > highest) {
      Fail(line, "pattern " + std::to_string(number) + " is never played");
    }
  }
  for (int number = 0; number <= highest; ++number) {
    if (!patterns.contains(number)) {
      throw ComposeError(path.string() + ": pattern " + std::to_string(number) +
                         " is missing (patterns are numbered without gaps)");
    }
    song.patterns.push_back(patterns[number]);
  }
  return song;
}

}  // namespace virdanix::tools::compose
