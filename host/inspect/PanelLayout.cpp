/*
 * Turns one Snapshot into the panel's character cells and DAC colours. It lays out a header with
 * the time, the phase and a strip of the show's parts; the replay's position and row; timer, VGA
 * and card lines; one row per card voice; and a label over the colour strip. Writer puts text into
 * the layout, clipped at the right edge, and the small formatters supply its strings. LayOut
 * rewrites the upper rows at every call. It rewrites a voice row only when that voice, as shown,
 * differs from the copy kept in the layout, so the layout passed in must be the one laid out last
 * time or a fresh one.
 */
#include "host/inspect/PanelLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Vga.h"

namespace virdanix::host::inspect {
namespace {

constexpr uint32_t kInk = 0xC8D0D8;
constexpr uint32_t kDim = 0x4C5A6A;
constexpr uint32_t kLabel = 0x58C8E8;
constexpr uint32_t kValue = 0xF0E070;
constexpr uint32_t kLevel = 0x60D060;
constexpr uint32_t kLoud = 0xE8A040;
constexpr uint32_t kLoop = 0x8070E0;
constexpr uint32_t kNow = 0x2C4A70;  // the paper of what is happening now

// Code page 437.
constexpr char kFullBlock = '\xDB';
constexpr char kLeftHalf = '\xDD';
constexpr char kDot = '\xFA';
constexpr char kSquare = '\xFE';
constexpr char kLine = '\xC4';
constexpr char kBar = '\xB3';

constexpr int kVoiceTop = 14;

class Writer {
 public:
  explicit Writer(PanelLayout& layout) : layout_(layout) {}

  // Writes `text` from (column, row) on, cut at the panel's edge; returns the column after it.
  int Put(int column, int row, std::string_view text, uint32_t ink, uint32_t paper = kPanelPaper) {
    for (const char c : text) {
      if (column >= kPanelColumns) break;
      layout_.At(column++, row) = {static_cast<uint8_t>(c), ink, paper};
    }
    return column;
  }
  void Put(int column, int row, char c, uint32_t ink, uint32_t paper = kPanelPaper) {
    if (column < kPanelColumns) layout_.At(column, row) = {static_cast<uint8_t>(c), ink, paper};
  }

 private:
  PanelLayout& layout_;
};

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // Output longer than 95 characters is cut short by snprintf.
  char text[96];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// `value` with `decimals` (0 to 2) decimals as printf's %f writes it, right-aligned in `width` with `pad`
// after any sign. Several are laid out at every frame, and printf's %f goes through long double, which
// WebAssembly only emulates: here integers do it, and printf only the rare value next to a tie.
std::string Fixed(double value, int decimals, size_t width = 0, char pad = ' ') {
  constexpr std::array<int64_t, 3> kTens = {1, 10, 100};
  const int64_t ten = kTens[static_cast<size_t>(decimals)];
  const double scaled = std::abs(value) * static_cast<double>(ten);
  std::string fixed;
  // Leaves printf the values it might round differently: non-finite or huge ones, and those within
  // 1e-6 of a halfway point, where rounding the scaled double could land on the other side.
  if (!(scaled < 1e15) || std::abs(scaled - std::floor(scaled) - 0.5) < 1e-6) {
    fixed = Format("%.*f", decimals, value);
  } else {
    // Fixed(7.456, 2, 5, '0'): scaled is 745.6 and whole is 746, giving "7" and then ".46";
    // padding to 5 makes "07.46".
    const auto whole = static_cast<int64_t>(std::nearbyint(scaled));
    // signbit keeps the sign on values that round to zero, as printf does: -0.001 with no decimals
    // gives "-0".
    fixed = Format("%s%lld", std::signbit(value) ? "-" : "", static_cast<long long>(whole / ten));
    if (decimals > 0) fixed += Format(".%0*lld", decimals, static_cast<long long>(whole % ten));
  }
  // Zero padding goes after a leading minus, so -3 in width 4 with '0' gives "-003"; space padding
  // goes in front of the sign.
  if (fixed.size() < width) fixed.insert(pad == '0' && fixed[0] == '-' ? 1 : 0, width - fixed.size(), pad);
  return fixed;
}

uint32_t Rgb(const std::array<uint8_t, 768>& dac, size_t entry) {
  uint32_t colour = 0;
  // Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, each from one of the entry's
  // three DAC bytes put through Vga::Dac8.
  for (size_t c = 0; c < 3; ++c) colour |= uint32_t{machine::Vga::Dac8(dac[entry * 3 + c])} << (16 - 8 * c);
  return colour;
}

// The show's parts as a strip, the one playing on the highlighted paper.
void TimelineRow(Writer& w, const Snapshot& s, int row) {
  struct Part {
    std::string label;
    bool now;
  };
  // Relies on the page phases being declared together, from kPageWrite to kPageFadeOut.
  const bool onPage = s.phase >= Phase::kPageWrite && s.phase <= Phase::kPageFadeOut;
  std::vector<Part> parts = {{"ASK", s.phase == Phase::kDialogue},
                             {"FADE", s.phase == Phase::kTextFade},
                             {"PIC", s.phase == Phase::kPictureFadeIn}};
  // One part per text page, numbered from 1; a page is highlighted only while a page phase is on.
  for (unsigned page = 1; page <= s.fade.textPages; ++page) {
    parts.push_back({std::to_string(page), onPage && page == s.fade.textPage});
  }
  parts.push_back({"END", s.phase == Phase::kEnd});
  int column = 0;
  for (const Part& part : parts) {
    column = w.Put(column, row, part.label, part.now ? kValue : kDim, part.now ? kNow : kPanelPaper);
    column = w.Put(column, row, " ", kDim);
  }
}

std::string PhaseLine(const Snapshot& s) {
  const FadeFacts& f = s.fade;
  switch (s.phase) {
    case Phase::kDialogue: return "the sound-card question, waiting for a key";
    case Phase::kTextFade: return Format("text colours to black, step %u of 63", unsigned{f.textFadeStep});
    case Phase::kPictureFadeIn:
      return Format("picture colours rising, %u frames to go", unsigned{f.pictureFadeLeft});
    case Phase::kPageWrite:
      return Format("page %u of %u typed on hidden page %u", unsigned{f.textPage}, unsigned{f.textPages},
                    unsigned{s.vga.drawnPage});
    case Phase::kPageFadeIn: return Format("page %u fading in, level %u", unsigned{f.textPage}, unsigned{f.pageFadeLevel});
    case Phase::kPageHold: return Format("page %u held at full colour", unsigned{f.textPage});
    case Phase::kPageFadeOut:
      return Format("page %u fading out, level %u", unsigned{f.textPage}, unsigned{f.pageFadeLevel});
    case Phase::kEnd: return "the end screen, back in text mode";
  }
  return {};
}

void Header(Writer& w, const Snapshot& s) {
  // A frame lasts 800 × 449 dots of the 25.175 MHz dot clock, about 14.27 ms. Frame 7000 is 99.88
  // s and shows as "frame 007000  1:39.88".
  const double seconds = static_cast<double>(s.frame) * 800.0 * 449.0 / 25175000.0;
  const int minutes = static_cast<int>(seconds / 60);
  w.Put(0, 0,
        Format("frame %06llu  %d:", static_cast<unsigned long long>(s.frame), minutes) +
            Fixed(seconds - minutes * 60, 2, 5, '0'),
        kInk);
  const std::string_view phase = PhaseName(s.phase);
  w.Put(kPanelColumns - static_cast<int>(phase.size()), 0, phase, kValue);
  TimelineRow(w, s, 1);
  w.Put(0, 2, PhaseLine(s), kInk);
  w.Put(0, 3, std::string(kPanelColumns, kLine), kDim);
}

void Replay(Writer& w, const Snapshot& s) {
  const ReplayFacts& r = s.replay;
  int column = w.Put(0, 4, "REPLAY ", kLabel);
  if (!r.running) {
    w.Put(column, 4, "not playing", kDim);
    return;
  }
  if (!r.rowPlayed) {
    w.Put(column, 4, Format("speed %u at %u BPM, before its first row", unsigned{r.speed}, unsigned{r.tempo}), kInk);
    return;
  }
  w.Put(column, 4,
        Format("order %02u/%02u  pattern %02u  row %02u  speed %u %u BPM", unsigned{r.order}, unsigned{r.songLength},
               unsigned{r.pattern}, unsigned{r.row}, unsigned{r.speed}, unsigned{r.tempo}),
        kInk);
  // Places the cells four to a line from row 5, 12 columns apart from column 7; for example,
  // channel 5 lands on row 6 at column 19.
  for (unsigned n = 0; n < r.channels; ++n) {
    const int row = 5 + static_cast<int>(n / 4);
    const int at = 7 + static_cast<int>(n % 4) * 12;
    const notation::PatternCell& cell = r.cells[n];
    w.Put(at, row, notation::CellText(cell), cell.Empty() ? kDim : kValue);
  }
}

void Machine(Writer& w, const Snapshot& s) {
  const TimerFacts& t = s.timer;
  w.Put(0, 8, "TIMER ", kLabel);
  w.Put(7, 8,
        Fixed(t.pitHz, 2) + Format(" Hz \xF6%u  replay %u/s  BIOS %u/s", t.divisor, t.replayPerSecond, t.biosPerSecond),
        kInk);
  const VgaFacts& v = s.vga;
  w.Put(0, 9, "VGA   ", kLabel);
  if (v.textMode) {
    w.Put(7, 9, Format("text 80x25  start %04X", unsigned{v.startAddress}), kInk);
  } else {
    w.Put(7, 9,
          Format("planar 320x400  shows page %u @%04X  draws %u", unsigned{v.shownPage}, unsigned{v.startAddress},
                 unsigned{v.drawnPage}),
          kInk);
    // The flip line appears only in the planar mode once a flip has been seen; otherwise row 10
    // stays blank from LayOut's clearing.
    if (v.flips > 0) {
      w.Put(7, 10, Format("flips %u, the last at frame %llu", v.flips, static_cast<unsigned long long>(v.lastFlipFrame)),
            kInk);
    }
  }
  w.Put(0, 11, "CARD  ", kLabel);
  w.Put(7, 11,
        Format("%u voices mixed at %u Hz, %s", s.activeVoices, s.mixRate, s.cardRunning ? "running" : "in reset"),
        kInk);
  w.Put(0, kVoiceTop - 1, "vc note cent level     dB  pan   sm position     flg", kLabel);
}

// A voice's row draws its sample from its start (or the loop's) to its end in this many cells, the loop
// as a line and the position as a block.
constexpr uint32_t kPositionCells = 12;

// A voice whose sample the music does not name has sampleStart 0, so its strip starts at the loop
// instead.
uint32_t SampleFrom(const VoiceFacts& v) { return v.sampleStart != 0 ? v.sampleStart : v.loopStart; }

// The cell the position's block is drawn in; kPositionCells where it lies outside the sample.
uint32_t PositionCell(const VoiceFacts& v) {
  const uint32_t from = SampleFrom(v);
  if (v.end <= from || v.position < from || v.position > v.end) return kPositionCells;
  // The +1 keeps a position equal to end inside the last cell: with from 1000 and end 1999 the
  // span is 1000, so position 1500 lands in cell 6 and 1999 in cell 11.
  return static_cast<uint32_t>(uint64_t{v.position - from} * kPositionCells / (uint64_t{v.end - from} + 1));
}

// A voice as its row shows it: a playing voice's position moves at every frame, its block from one cell
// to the next only now and then.
VoiceFacts AsShown(VoiceFacts v) {
  // Comparing the cell instead of the byte address lets LayOut skip a moving voice's row until its
  // block would move.
  v.position = PositionCell(v);
  return v;
}

// A bar of `cells` cells filled to `fraction`, in halves of a cell.
void FillBar(Writer& w, int column, int row, int cells, double fraction, uint32_t ink) {
  // Rounds to halves: a fraction of 0.7 over 8 cells is 11 halves, which is five full blocks, a
  // half block and two dots.
  const int halves = std::clamp(static_cast<int>(std::lround(fraction * cells * 2)), 0, cells * 2);
  for (int i = 0; i < cells; ++i) {
    const int filled = std::clamp(halves - i * 2, 0, 2);
    w.Put(column + i, row, filled == 2 ? kFullBlock : filled == 1 ? kLeftHalf : kDot,
          filled > 0 ? ink : kDim);
  }
}

void Voice(Writer& w, const VoiceFacts& v, unsigned n) {
  const int row = kVoiceTop + static_cast<int>(n);
  const uint32_t ink = !v.mixed ? kDim : v.moving ? kValue : kInk;
  w.Put(0, row, Format("%02u", n), v.mixed ? kLabel : kDim);
  w.Put(3, row, NoteText(v.note), ink);
  // Clamping keeps the signed cents to four characters; a voice with no note gets four spaces.
  w.Put(6, row, v.note >= 0 ? Format("%+4d", std::clamp(v.cents, -999, 999)) : std::string("    "), ink);
  const double db = LevelDb(v.volume);
  // The bar spans 48 dB, the range a listener tells apart in a mix.
  FillBar(w, 11, row, 8, std::isinf(db) ? 0.0 : 1.0 + db / 48.0, db > -6 ? kLoud : kLevel);
  w.Put(20, row, std::isinf(db) ? std::string(" off") : Fixed(db, 0, 4), ink);
  std::string pan(5, kDot);
  pan[2] = kBar;
  // Rounds pan 0 to 15 to five slots: 0 goes to slot 0, 7 to the centre slot 2 (the marker covers
  // the centre bar), and 15 to slot 4.
  pan[static_cast<size_t>((v.pan * 4 + 7) / 15)] = kSquare;
  w.Put(25, row, pan, ink);
  w.Put(31, row, v.sample != 0 ? Format("%02u", unsigned{v.sample}) : std::string(".."), ink);
  const uint32_t from = SampleFrom(v);
  const uint32_t length = v.end > from ? v.end - from : 0;
  for (uint32_t i = 0; i < kPositionCells; ++i) {
    // Each cell stands for the address where its twelfth of the sample begins, and shows a loop
    // line once that address reaches the loop start of a looping voice.
    const uint32_t at = from + static_cast<uint32_t>(uint64_t{length} * i / kPositionCells);
    const bool inLoop = v.looping && at >= v.loopStart;
    w.Put(34 + static_cast<int>(i), row, inLoop ? kLine : kDot, inLoop ? kLoop : kDim);
  }
  // Drawn after the strip so the block covers its cell; a position outside the sample shows no
  // block.
  if (const uint32_t cell = PositionCell(v); cell < kPositionCells) w.Put(34 + static_cast<int>(cell), row, kFullBlock, ink);
  w.Put(47, row, v.moving ? 'M' : kDot, ink);
  w.Put(48, row, v.looping ? 'L' : kDot, ink);
  w.Put(49, row, v.ramping ? 'R' : kDot, ink);
  // An unmixed voice's frequency is written in the paper colour, so the cells are filled but the
  // text cannot be seen.
  w.Put(51, row, Format("%04X", unsigned{v.frequency}), v.mixed ? kDim : kPanelPaper);
}

}  // namespace

void LayOut(const Snapshot& s, PanelLayout& layout) {
  constexpr Cell kBlank{' ', kInk, kPanelPaper};
  // Rows above the voices are wiped at every call, since their text varies in length; voice rows
  // are not wiped, so an unchanged row keeps its cells from the last call.
  std::fill(layout.cells.begin(), layout.cells.begin() + kVoiceTop * kPanelColumns, kBlank);
  Writer w(layout);
  Header(w, s);
  Replay(w, s);
  Machine(w, s);
  for (unsigned n = 0; n < s.voices.size(); ++n) {
    const VoiceFacts shown = AsShown(s.voices[n]);
    // layout.voices holds the shown form, with the position as a cell, while Voice is given the
    // snapshot's raw voice so it can draw the strip from real addresses.
    if (layout.voicesLaidOut && layout.voices[n] == shown) continue;
    const auto first = layout.cells.begin() + (kVoiceTop + static_cast<int>(n)) * kPanelColumns;
    std::fill(first, first + kPanelColumns, kBlank);
    Voice(w, s.voices[n], n);
    layout.voices[n] = shown;
  }
  layout.voicesLaidOut = true;
  // Clears from the row after the 32 voice rows to the end; that is only the last text row, which
  // carries the DAC label.
  std::fill(layout.cells.begin() + (kVoiceTop + 32) * kPanelColumns, layout.cells.end(), kBlank);
  w.Put(0, kPanelTextRows - 1, "DAC   256 colours as the screen shows them", kLabel);
  for (size_t entry = 0; entry < layout.dac.size(); ++entry) layout.dac[entry] = Rgb(s.vga.dac, entry);
}

}  // namespace virdanix::host::inspect
