#include "player/Screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "host/output/ProgressBar.h"
#include "player/Terminal.h"

namespace virdanix::player {

namespace {

constexpr unsigned kLeastPatternRows = 5;    // with the pattern's heading, what makes the pattern worth its room
constexpr unsigned kSampleColumnWidth = 27;  // "31 " and a name of 22 characters, and a gap
constexpr unsigned kLeastBar = 8;            // a progress bar narrower says too little
constexpr double kLoudDb = -12.0;            // meters turn yellow above, red above kHotDb
constexpr double kHotDb = -3.0;

// One line of the screen, cut at the screen's width whatever is added to it.
class Line {
 public:
  explicit Line(unsigned width) : width_(width) {}

  Line& Add(std::string_view text, Ink ink = Ink::kPlain) {
    text = text.substr(0, std::min<size_t>(text.size(), width_ - used_));
    if (text.empty()) return *this;
    if (!line_.spans.empty() && line_.spans.back().ink == ink) {
      line_.spans.back().text += text;
    } else {
      line_.spans.push_back({std::string(text), ink});
    }
    used_ += static_cast<unsigned>(text.size());
    return *this;
  }
  Line& PadTo(unsigned column) { return Add(std::string(column > used_ ? column - used_ : 0, ' ')); }

  unsigned Used() const { return used_; }
  unsigned Left() const { return width_ - used_; }
  ScreenLine Done() const { return line_; }

 private:
  ScreenLine line_;
  unsigned used_ = 0;
  unsigned width_;
};

std::string Format(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// A part of a line that gives way when the line is narrow: those of the highest rank first.
struct Part {
  std::string text;
  unsigned rank = 0;
};

// The parts in their order joined by `gap`, less the ones that give way until the rest fit in
// `width` (the last one left stands as it is).
std::string Fit(std::vector<Part> parts, size_t width, std::string_view gap) {
  const auto joined = [&parts, gap] {
    std::string text;
    for (const Part& part : parts) text += (text.empty() ? "" : std::string(gap)) + part.text;
    return text;
  };
  while (parts.size() > 1 && joined().size() > width) {
    parts.erase(std::max_element(parts.begin(), parts.end(), [](const Part& a, const Part& b) { return a.rank < b.rank; }));
  }
  return joined();
}

std::string StatusText(const ScreenState& s) {
  std::vector<Part> parts;
  if (s.paused) parts.push_back({"paused"});
  if (s.loop) parts.push_back({"loop"});
  if (s.gainDb != 0) parts.push_back({GainText(s.gainDb)});
  if (s.clipping) parts.push_back({"CLIP"});
  return Fit(parts, SIZE_MAX, "  ");
}

// The title (or the file's name), the facts that fit, and the listener's settings at the right end:
// the count of orders gives way first, then channels, format, the file's and the sub-song's number.
ScreenLine Header(const ScreenState& s, unsigned width) {
  const std::string name = !s.title.empty() ? s.title : s.fileName;
  const std::string status = StatusText(s);
  std::vector<Part> facts{{s.format, 4}, {Format("%u channels", s.channels), 5}, {Format("%u orders", s.orders), 6},
                          {(s.lengthCut ? "over " : "") + TimeText(s.length, true), 0}};
  if (s.subsongs > 1) facts.push_back({Format("sub-song %u of %u", s.subsong, s.subsongs), 2});
  if (s.files > 1) facts.push_back({Format("file %u of %u", s.file, s.files), 3});
  const size_t taken = name.size() + 2 + (status.empty() ? 0 : status.size() + 2);
  Line line(width);
  line.Add(name, Ink::kBold);
  if (width > taken) {
    const std::string text = Fit(facts, width - taken, ", ");
    if (text.size() <= width - taken) line.Add("  " + text);
  }
  if (!status.empty() && line.Left() >= status.size() + 2) {
    line.PadTo(width - static_cast<unsigned>(status.size())).Add(status, Ink::kYellow);
  }
  return line.Done();
}

// Where the song is (its speed and tempo give way first, then the pattern's number, the row, the
// order position) and the time, then the bar in what is left when that is enough for one.
ScreenLine Progress(const ScreenState& s, unsigned width) {
  std::vector<Part> parts;
  if (s.place.started) {
    parts.push_back({Format("pos %u/%u", unsigned{s.place.orderPosition}, unsigned{s.place.songLength}), 1});
    parts.push_back({Format("pattern %u", unsigned{s.place.pattern}), 3});
    parts.push_back({Format("row %2u", unsigned{s.place.row}), 2});
    parts.push_back({Format("speed %u at %u BPM", unsigned{s.place.speed}, unsigned{s.place.bpm}), 4});
  } else {
    parts.push_back({"starting", 1});
  }
  parts.push_back({TimeText(s.seconds, true) + " of " + TimeText(s.length, true), 0});
  Line line(width);
  line.Add(Fit(parts, width, "  "));
  if (line.Left() < kLeastBar + 4) return line.Done();
  const std::string bar = host::output::ProgressBar(s.length > 0 ? s.seconds / s.length : 0.0, line.Left() - 4);
  const std::string_view inside = std::string_view(bar).substr(1, bar.size() - 2);
  const size_t filled = std::min(inside.find('-'), inside.size());
  line.Add("  [").Add(inside.substr(0, filled), Ink::kGreen).Add(inside.substr(filled), Ink::kDim).Add("]");
  return line.Done();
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
    const Ink ink = i < zoneEnd(kLoudDb) ? Ink::kGreen : i < zoneEnd(kHotDb) ? Ink::kYellow : Ink::kRed;
    if (i < level) {
      line.Add("=", ink);
    } else if (i + 1 == peak && peak > level) {
      line.Add("|", ink);
    } else {
      line.Add(" ");
    }
  }
  line.Add("]");
}

ScreenLine SideMeters(const ScreenState& s, unsigned width) {
  Line line(width);
  if (width < 16) return line.Done();
  const unsigned bar = (width - 10) / 2;
  line.Add("L ", Ink::kDim);
  AddBar(s.left, bar, line);
  line.Add("  R ", Ink::kDim);
  AddBar(s.right, bar, line);
  return line.Done();
}

// One channel's meter in `width` columns: " 1 [====   |  ]", or " 2 [ muted ]" when it is muted.
void AddChannelMeter(const ScreenState& s, unsigned n, unsigned width, Line& line) {
  constexpr unsigned kLabel = 5;  // " 1 [" and "]"
  const unsigned start = line.Used();
  const bool muted = (s.mutedChannels >> n & 1u) != 0;
  line.Add(Format("%2u ", n + 1), muted ? Ink::kRed : Ink::kCyan);
  if (width >= kLabel + 3) {
    const unsigned bar = width - kLabel;
    if (muted) {
      const std::string word = bar >= 7 ? " muted " : "m";
      const unsigned before = (bar - static_cast<unsigned>(word.size())) / 2;
      line.Add("[").Add(std::string(before, ' ')).Add(word, Ink::kRed).Add(std::string(bar - before - word.size(), ' ')).Add("]");
    } else {
      AddBar(s.channelMeters[n], bar, line);
    }
  } else if (muted) {
    line.Add("m", Ink::kRed);
  }
  line.PadTo(start + width);
}

std::vector<ScreenLine> ChannelMeterLines(const ScreenState& s, unsigned width, unsigned columns) {
  std::vector<ScreenLine> lines;
  const auto count = static_cast<unsigned>(s.channelMeters.size());
  const unsigned perColumn = (count + columns - 1) / columns;
  const unsigned columnWidth = width / columns;
  for (unsigned r = 0; r < perColumn; ++r) {
    Line line(width);
    for (unsigned c = 0; c < columns; ++c) {
      const unsigned n = c * perColumn + r;
      const unsigned gap = c + 1 < columns ? 1 : 0;
      if (n < count && columnWidth > gap) AddChannelMeter(s, n, columnWidth - gap, line);
      if (c + 1 < columns) line.Add(" ");
    }
    lines.push_back(line.Done());
  }
  return lines;
}

// The pattern's rows around the playing one, a cell per channel: as many channels as fit, with the
// effect column left out before channels are, and "+N" for those left out.
std::vector<ScreenLine> PatternLines(const ScreenState& s, unsigned width, unsigned height) {
  std::vector<ScreenLine> lines;
  if (height < 2) return lines;
  const unsigned channels = s.channels;
  constexpr unsigned kRowLabel = 4;  // ">12 "
  constexpr unsigned kBorders = 3;   // "| " before a cell, " " after it
  constexpr unsigned kHiddenMark = 4;  // " +12"
  const bool effects = kRowLabel + channels * (10 + kBorders) <= width;
  const unsigned cellWidth = effects ? 10 : 6;  // "C-2 01 A08" or "C-2 01"
  const unsigned cells = width > kRowLabel ? width - kRowLabel : 0;
  unsigned shown = std::min(channels, cells / (cellWidth + kBorders));
  if (shown < channels) shown = cells > kHiddenMark ? (cells - kHiddenMark) / (cellWidth + kBorders) : 0;
  shown = std::max(1u, shown);
  Line heading(width);
  heading.PadTo(kRowLabel);
  for (unsigned n = 0; n < shown; ++n) {
    const bool muted = (s.mutedChannels >> n & 1u) != 0;
    heading.Add("|", Ink::kDim)
        .Add(Format(" %-*s ", cellWidth, Format(muted ? "%u muted" : "%u", n + 1).c_str()), muted ? Ink::kRed : Ink::kCyan);
  }
  if (shown < channels) heading.Add(Format(" +%u", channels - shown), Ink::kDim);
  lines.push_back(heading.Done());

  const unsigned rows = height - 1;
  const int playing = s.place.started ? s.place.row : -1;
  const int first = playing - static_cast<int>(rows - 1) / 2;
  for (unsigned i = 0; i < rows; ++i) {
    const int row = first + static_cast<int>(i);
    Line line(width);
    if (row < 0 || row >= static_cast<int>(s.patternRows.size())) {
      lines.push_back(line.Done());
      continue;
    }
    const bool here = row == playing;
    const Ink rowInk = here ? Ink::kReverse : Ink::kPlain;
    line.Add(here ? ">" : " ", rowInk).Add(Format("%02d ", row), here ? Ink::kReverse : Ink::kDim);
    for (unsigned n = 0; n < shown && n < s.patternRows[row].size(); ++n) {
      const PatternCell& cell = s.patternRows[row][n];
      const std::string text = host::notation::CellText(cell).substr(0, cellWidth);
      const bool muted = (s.mutedChannels >> n & 1u) != 0;
      line.Add("|", here ? Ink::kReverse : Ink::kDim);
      line.Add(" ", rowInk);
      line.Add(text, here ? Ink::kReverse : muted || cell.Empty() ? Ink::kDim : Ink::kPlain);
      line.Add(" ", rowInk);
    }
    lines.push_back(line.Done());
  }
  return lines;
}

// Every instrument's name, the empty ones too: composers write messages in them, a line a name.
std::vector<ScreenLine> SampleLines(const ScreenState& s, unsigned width) {
  std::vector<ScreenLine> lines;
  if (s.sampleNames.empty()) return lines;
  const size_t count = s.sampleNames.size();
  const unsigned columns = std::max(1u, width / kSampleColumnWidth);
  const auto rows = static_cast<unsigned>((count + columns - 1) / columns);
  lines.push_back(Line(width).Add("samples", Ink::kDim).Done());
  for (unsigned r = 0; r < rows; ++r) {
    Line line(width);
    for (unsigned c = 0; c < columns; ++c) {
      const size_t i = size_t{c} * rows + r;
      if (i >= count) break;
      line.PadTo(c * kSampleColumnWidth);
      line.Add(Format("%02zu", i + 1), Ink::kCyan).Add(" " + s.sampleNames[i]);
    }
    lines.push_back(line.Done());
  }
  return lines;
}

std::vector<ScreenLine> KeyLines(unsigned width) {
  std::vector<ScreenLine> lines{Line(width).Add("keys", Ink::kDim).Done()};
  std::istringstream keys(kLiveKeysHelp);
  for (std::string text; std::getline(keys, text);) lines.push_back(Line(width).Add(text).Done());
  return lines;
}

// The keys to remember, as many as fit whole.
ScreenLine KeyHint(const ScreenState& s, unsigned width) {
  std::vector<Part> keys{{"q quit", 0}, {"space pause", 1}, {"h keys", 2}};
  if (s.subsongs > 1) keys.push_back({"< > sub-song", 3});
  if (!s.sampleNames.empty()) keys.push_back({"i samples", 4});
  const std::string text = Fit(keys, width, "  ");
  return Line(width).Add(text.size() <= width ? text : "", Ink::kDim).Done();
}

}  // namespace

std::string ScreenLine::Text() const {
  std::string text;
  for (const Span& span : spans) text += span.text;
  return text;
}

std::vector<ScreenLine> ComposeScreen(const ScreenState& s, const ScreenParts& parts, unsigned width, unsigned height) {
  std::vector<ScreenLine> lines;
  if (width == 0 || height == 0) return lines;
  lines.push_back(Header(s, width));
  if (parts.progress) lines.push_back(Progress(s, width));
  if (parts.meters) lines.push_back(SideMeters(s, width));
  const unsigned hintLines = s.keys && height > lines.size() + 1 ? 1 : 0;
  auto room = [&] { return height > lines.size() + hintLines ? height - static_cast<unsigned>(lines.size()) - hintLines : 0u; };

  if (parts.channelMeters && !s.channelMeters.empty()) {
    // A meter a line while the pattern keeps its room; then two or four to a line.
    const auto count = static_cast<unsigned>(s.channelMeters.size());
    const unsigned patternRoom = parts.pattern ? kLeastPatternRows + 1 : 0;
    unsigned columns = 1;
    while (columns < 4 && columns < count && room() < (count + columns - 1) / columns + patternRoom) columns *= 2;
    for (const ScreenLine& line : ChannelMeterLines(s, width, columns)) {
      if (room() > 0) lines.push_back(line);
    }
  }

  std::vector<ScreenLine> samples = parts.samples || s.samplesAsked ? SampleLines(s, width) : std::vector<ScreenLine>{};
  if (s.keysAsked) {
    for (const ScreenLine& line : KeyLines(width)) {
      if (room() > 0) lines.push_back(line);
    }
  } else {
    const unsigned patternWanted = parts.pattern ? kLeastPatternRows + 1 : 0;
    const bool samplesFit = !samples.empty() && room() >= samples.size() + patternWanted;
    if (!s.samplesAsked && !samplesFit) samples.clear();
    const unsigned sampleRoom = std::min<unsigned>(static_cast<unsigned>(samples.size()), room());
    if (parts.pattern && room() > sampleRoom) {
      for (const ScreenLine& line : PatternLines(s, width, room() - sampleRoom)) lines.push_back(line);
    }
    for (unsigned i = 0; i < sampleRoom; ++i) lines.push_back(samples[i]);
  }
  if (hintLines > 0) {
    while (lines.size() + 1 < height) lines.push_back({});
    lines.push_back(KeyHint(s, width));
  }
  lines.resize(std::min<size_t>(lines.size(), height));
  return lines;
}

}  // namespace virdanix::player
