#include "player/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "player/Terminal.h"

namespace virdanix::player {

namespace {

// SGR parameters.
constexpr const char* kBold = "1";
constexpr const char* kDim = "2";
constexpr const char* kReverse = "7";
constexpr const char* kGreen = "32";
constexpr const char* kYellow = "33";
constexpr const char* kRed = "31";
constexpr const char* kCyan = "36";

constexpr unsigned kLeastPatternRows = 5;    // with the pattern's heading, what makes the pattern worth its room
constexpr unsigned kSampleColumnWidth = 27;  // "31 " and a name of 22 characters, and a gap
constexpr double kLoudDb = -12.0;            // meters turn yellow above, red above kHotDb
constexpr double kHotDb = -3.0;

// One line of the screen, cut at the screen's width whatever is added to it.
class Line {
 public:
  Line(unsigned width, bool colour) : width_(width), colour_(colour) {}

  Line& Add(std::string_view text, const char* sgr = nullptr) {
    text = text.substr(0, std::min<size_t>(text.size(), width_ - used_));
    if (text.empty()) return *this;
    if (colour_ && sgr != nullptr) {
      out_ += std::string("\x1b[") + sgr + "m";
      out_ += text;
      out_ += "\x1b[0m";
    } else {
      out_ += text;
    }
    used_ += static_cast<unsigned>(text.size());
    return *this;
  }
  Line& PadTo(unsigned column) { return Add(std::string(column > used_ ? column - used_ : 0, ' ')); }

  unsigned Used() const { return used_; }
  unsigned Left() const { return width_ - used_; }
  std::string Text() const { return out_; }

 private:
  std::string out_;
  unsigned used_ = 0;
  unsigned width_;
  bool colour_;
};

std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

void AddHeader(const ScreenState& s, Line& line) {
  line.Add(s.title.empty() ? "(no title)" : s.title, kBold);
  std::string facts = Format("  %s, %u channels, %u orders, ", s.format.c_str(), s.channels, s.orders);
  facts += (s.lengthCut ? "over " : "") + TimeText(s.length, true);
  if (s.subsongs > 1) facts += Format(", sub-song %u of %u", s.subsong, s.subsongs);
  line.Add(facts);
}

std::string StatusText(const ScreenState& s) {
  std::string text;
  if (s.paused) text += "  paused";
  if (s.gainDb != 0) text += Format("  gain %+d dB", static_cast<int>(s.gainDb));
  return text;
}

void AddProgress(const ScreenState& s, Line& line) {
  const std::string where = ProgressLine(s.place, s.seconds) + " of " + TimeText(s.length);
  const std::string status = StatusText(s);
  line.Add(where).Add(status, kYellow);
  constexpr unsigned kLeastBar = 8;
  if (line.Left() < kLeastBar + 4) return;
  const unsigned width = line.Left() - 4;
  const double fraction = s.length > 0 ? std::clamp(s.seconds / s.length, 0.0, 1.0) : 0.0;
  const auto filled = static_cast<unsigned>(fraction * width);
  line.Add("  [").Add(std::string(filled, '#'), kGreen).Add(std::string(width - filled, '-'), kDim).Add("]");
}

// "[=======    |   ]": the level, then the peak held.
void AddBar(const MeterView& meter, unsigned width, Line& line) {
  const auto level = static_cast<unsigned>(std::lround(meter.position * width));
  const auto peak = std::min(static_cast<unsigned>(std::lround(meter.peak * width)), width);
  const auto zoneEnd = [width](double db) {
    return static_cast<unsigned>(std::lround(width * (1.0 - db / -48.0)));
  };
  line.Add("[");
  for (unsigned i = 0; i < width; ++i) {
    const char* sgr = i < zoneEnd(kLoudDb) ? kGreen : i < zoneEnd(kHotDb) ? kYellow : kRed;
    if (i < level) {
      line.Add("=", sgr);
    } else if (i + 1 == peak && peak > level) {
      line.Add("|", sgr);
    } else {
      line.Add(" ");
    }
  }
  line.Add("]");
}

void AddSideMeters(const ScreenState& s, Line& line) {
  if (line.Left() < 16) return;
  const unsigned width = (line.Left() - 10) / 2;
  line.Add("L ", kDim);
  AddBar(s.left, width, line);
  line.Add("  R ", kDim);
  AddBar(s.right, width, line);
}

// One channel's meter in `width` columns: " 1 [====   |  ]", and "muted" after it when it is.
void AddChannelMeter(const ScreenState& s, unsigned n, unsigned width, Line& line) {
  constexpr std::string_view kMuted = " muted";
  const unsigned start = line.Used();
  const bool muted = (s.mutedChannels >> n & 1u) != 0;
  line.Add(Format("%2u ", n + 1), muted ? kRed : kCyan);
  if (width > 5 + kMuted.size() + 4) AddBar(s.channelMeters[n], width - 5 - static_cast<unsigned>(kMuted.size()), line);
  if (muted) line.Add(kMuted, kRed);
  line.PadTo(start + width);
}

std::vector<std::string> ChannelMeterLines(const ScreenState& s, unsigned width, unsigned columns, bool colour) {
  std::vector<std::string> lines;
  const auto count = static_cast<unsigned>(s.channelMeters.size());
  const unsigned perColumn = (count + columns - 1) / columns;
  const unsigned columnWidth = width / columns;
  for (unsigned r = 0; r < perColumn; ++r) {
    Line line(width, colour);
    for (unsigned c = 0; c < columns; ++c) {
      const unsigned n = c * perColumn + r;
      const unsigned gap = c + 1 < columns ? 1 : 0;
      if (n < count && columnWidth > gap) AddChannelMeter(s, n, columnWidth - gap, line);
      if (c + 1 < columns) line.Add(" ");
    }
    lines.push_back(line.Text());
  }
  return lines;
}

// The pattern's rows around the playing one, a cell per channel: as many channels as fit, with the
// effect column left out before channels are.
std::vector<std::string> PatternLines(const ScreenState& s, unsigned width, unsigned height, bool colour) {
  std::vector<std::string> lines;
  if (height < 2) return lines;
  const unsigned channels = s.channels;
  constexpr unsigned kRowLabel = 4;  // ">12 "
  constexpr unsigned kBorders = 3;   // "| " before a cell, " " after it
  const bool effects = kRowLabel + channels * (10 + kBorders) <= width;
  const unsigned cellWidth = effects ? 10 : 6;  // "C-2 01 A08" or "C-2 01"
  const unsigned shown =
      std::max(1u, std::min(channels, (width - std::min(width, kRowLabel)) / (cellWidth + kBorders)));
  Line heading(width, colour);
  heading.PadTo(kRowLabel);
  for (unsigned n = 0; n < shown; ++n) {
    const bool muted = (s.mutedChannels >> n & 1u) != 0;
    heading.Add("|", kDim).Add(Format(" %-*s ", cellWidth, Format(muted ? "%u muted" : "%u", n + 1).c_str()),
                               muted ? kRed : kCyan);
  }
  if (shown < channels) heading.Add(Format(" +%u", channels - shown), kDim);
  lines.push_back(heading.Text());

  const unsigned rows = height - 1;
  const int playing = s.place.started ? s.place.row : -1;
  const int first = playing - static_cast<int>(rows - 1) / 2;
  for (unsigned i = 0; i < rows; ++i) {
    const int row = first + static_cast<int>(i);
    Line line(width, colour);
    if (row < 0 || row >= static_cast<int>(s.patternRows.size())) {
      lines.push_back(line.Text());
      continue;
    }
    const bool here = row == playing;
    const char* rowSgr = here ? kReverse : nullptr;
    line.Add(here ? ">" : " ", rowSgr).Add(Format("%02d ", row), here ? kReverse : kDim);
    for (unsigned n = 0; n < shown && n < s.patternRows[row].size(); ++n) {
      const PatternCell& cell = s.patternRows[row][n];
      const std::string text = CellText(cell).substr(0, cellWidth);
      const bool muted = (s.mutedChannels >> n & 1u) != 0;
      line.Add("|", here ? kReverse : kDim);
      line.Add(" ", rowSgr);
      line.Add(text, here ? kReverse : muted || cell.Empty() ? kDim : nullptr);
      line.Add(" ", rowSgr);
    }
    lines.push_back(line.Text());
  }
  return lines;
}

std::vector<std::string> SampleLines(const ScreenState& s, unsigned width, bool colour) {
  std::vector<std::string> named;
  for (size_t i = 0; i < s.sampleNames.size(); ++i) {
    if (!s.sampleNames[i].empty()) named.push_back(Format("%02zu %s", i + 1, s.sampleNames[i].c_str()));
  }
  std::vector<std::string> lines;
  if (named.empty()) return lines;
  const unsigned columns = std::max(1u, width / kSampleColumnWidth);
  const auto rows = static_cast<unsigned>((named.size() + columns - 1) / columns);
  lines.push_back(Line(width, colour).Add("samples", kDim).Text());
  for (unsigned r = 0; r < rows; ++r) {
    Line line(width, colour);
    for (unsigned c = 0; c < columns; ++c) {
      const size_t i = size_t{c} * rows + r;
      if (i >= named.size()) break;
      line.PadTo(c * kSampleColumnWidth);
      line.Add(named[i].substr(0, 2), kCyan).Add(named[i].substr(2));
    }
    lines.push_back(line.Text());
  }
  return lines;
}

std::vector<std::string> KeyLines(unsigned width, bool colour) {
  std::vector<std::string> lines{Line(width, colour).Add("keys", kDim).Text()};
  std::istringstream keys(kLiveKeysHelp);
  for (std::string text; std::getline(keys, text);) lines.push_back(Line(width, colour).Add(text).Text());
  return lines;
}

}  // namespace

std::vector<std::string> ComposeScreen(const ScreenState& s, const ScreenParts& parts, unsigned width, unsigned height,
                                       bool colour) {
  std::vector<std::string> lines;
  if (width == 0 || height == 0) return lines;
  Line header(width, colour);
  AddHeader(s, header);
  lines.push_back(header.Text());
  if (parts.progress) {
    Line progress(width, colour);
    AddProgress(s, progress);
    lines.push_back(progress.Text());
  }
  if (parts.meters) {
    Line meters(width, colour);
    AddSideMeters(s, meters);
    lines.push_back(meters.Text());
  }
  const std::string hint = "q quit  space pause  h keys";
  const unsigned hintLines = height > lines.size() + 1 ? 1 : 0;
  auto room = [&] { return height > lines.size() + hintLines ? height - static_cast<unsigned>(lines.size()) - hintLines : 0u; };

  if (parts.channelMeters && !s.channelMeters.empty()) {
    // A meter a line while the pattern keeps its room; then two or four to a line.
    const auto count = static_cast<unsigned>(s.channelMeters.size());
    const unsigned patternRoom = parts.pattern ? kLeastPatternRows + 1 : 0;
    unsigned columns = 1;
    while (columns < 4 && columns < count && room() < (count + columns - 1) / columns + patternRoom) columns *= 2;
    for (const std::string& line : ChannelMeterLines(s, width, columns, colour)) {
      if (room() > 0) lines.push_back(line);
    }
  }

  std::vector<std::string> samples = parts.samples || s.samplesAsked ? SampleLines(s, width, colour) : std::vector<std::string>{};
  if (s.keysAsked) {
    for (const std::string& line : KeyLines(width, colour)) {
      if (room() > 0) lines.push_back(line);
    }
  } else {
    const unsigned patternWanted = parts.pattern ? kLeastPatternRows + 1 : 0;
    const bool samplesFit = !samples.empty() && room() >= samples.size() + patternWanted;
    if (!s.samplesAsked && !samplesFit) samples.clear();
    const unsigned sampleRoom = std::min<unsigned>(static_cast<unsigned>(samples.size()), room());
    if (parts.pattern && room() > sampleRoom) {
      for (const std::string& line : PatternLines(s, width, room() - sampleRoom, colour)) lines.push_back(line);
    }
    for (unsigned i = 0; i < sampleRoom; ++i) lines.push_back(samples[i]);
  }
  if (hintLines > 0) {
    while (lines.size() + 1 < height) lines.push_back({});
    std::string keys = hint;
    if (s.subsongs > 1) keys += "  < > sub-song";
    if (!s.sampleNames.empty()) keys += "  i samples";
    lines.push_back(Line(width, colour).Add(keys, kDim).Text());
  }
  lines.resize(std::min<size_t>(lines.size(), height));
  return lines;
}

}  // namespace virdanix::player
