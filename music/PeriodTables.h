#pragma once
// Periods, notes and the card's frequency values: the tables every pitch of the replay goes through.
#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>

namespace virdanix::music {

inline constexpr size_t kNoteCount = 36;
using PeriodRow = std::array<uint16_t, kNoteCount>;

// One row per `Finetune` value: rows 0 to 7 are finetunes 0 to +7, rows 8 to 15 are -8 to -1. Columns
// are the notes C-1 to B-3; entry 0 (the largest period) and entry 35 bound every slide and vibrato.
inline constexpr std::array<PeriodRow, 16> FinetunePeriodTable = {{
    PeriodRow{856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    PeriodRow{850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    PeriodRow{844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    PeriodRow{838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    PeriodRow{832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    PeriodRow{826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    PeriodRow{820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    PeriodRow{814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    PeriodRow{907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    PeriodRow{900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    PeriodRow{894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    PeriodRow{887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    PeriodRow{881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    PeriodRow{875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    PeriodRow{868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    PeriodRow{862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114}
}};

inline constexpr uint16_t kLowestNotePeriod = 856;  // C-1 at finetune 0, the last entry of `NoteOfPeriod`

// Entry p: the highest note whose finetune-0 period is p or more; every period up to 113 is note 35.
inline constexpr std::array<uint8_t, kLowestNotePeriod + 1> NoteOfPeriod = [] {
  std::array<uint8_t, kLowestNotePeriod + 1> notes{};
  for (size_t p = 0; p < notes.size(); ++p) {
    uint8_t note = 0;
    for (uint8_t n = 0; n < kNoteCount; ++n) {
      if (FinetunePeriodTable[0][n] >= p) note = n;
    }
    notes[p] = note;
  }
  return notes;
}();

// Periods above C-1 (from a cell, or the low notes of the negative finetunes) count as note 0, the
// same rule carried past the table's end.
constexpr uint8_t NoteOf(uint16_t period) {
  return period <= kLowestNotePeriod ? NoteOfPeriod[period] : 0;
}

// The replay's periods stay within 0 to 907; entries below 108 are 0.
inline constexpr size_t kPeriodFreqEntries = 909;
inline constexpr uint16_t kFirstComputedPeriod = 108;
using PeriodFreqTableType = std::array<uint16_t, kPeriodFreqEntries>;

// 3579364 / p is truncated before it is scaled, which makes six periods one lower than exact
// rounding would: the values the card has always been given.
constexpr PeriodFreqTableType BuildPeriodFreqTable() {
  PeriodFreqTableType table{};
  for (uint32_t p = kFirstComputedPeriod; p < kPeriodFreqEntries; ++p) {
    const uint32_t q = 3579364u / p;
    const uint32_t n = q * 100u;
    uint32_t v = n / 3030u;
    const uint32_t r = n % 3030u;
    if (r >= 1515u) ++v;
    table[p] = static_cast<uint16_t>(v);
  }
  return table;
}

// Tracker rules: the pitch of any period the tracker can write (12 bits), from the PAL Amiga's clock, as
// the card's step per output frame in 2^-16 of the frequency register's unit (1/512 of a sample). The
// register holds whole units only, in bits 1 to 15: `NearestFrequency` is the value closest to a pitch.
inline constexpr double kPalPaulaHz = 3546894.6;
inline constexpr uint16_t kTrackerPeriodMask = 0x0FFF;
inline constexpr uint32_t kLargestFrequencyUnits = 0x7FFF;
using TrackerPitchTableType = std::array<uint32_t, kTrackerPeriodMask + 1>;

inline TrackerPitchTableType BuildTrackerPitchTable(double cardRate) {
  TrackerPitchTableType table{};
  constexpr double kLargest = static_cast<double>(kLargestFrequencyUnits << 16);
  for (uint32_t p = 1; p < table.size(); ++p) {
    const double pitch = std::round(65536.0 * 512.0 * kPalPaulaHz / (p * cardRate));
    table[p] = static_cast<uint32_t>(std::min(pitch, kLargest));
  }
  return table;
}

// The register value of a whole number of units, beyond the register's 15 bits held at its largest.
constexpr uint16_t FrequencyValue(uint32_t units) {
  return static_cast<uint16_t>(std::min(units, kLargestFrequencyUnits) << 1);
}
constexpr uint16_t NearestFrequency(uint32_t pitch) { return FrequencyValue((pitch + 0x8000u) >> 16); }

// The 4-channel tracker keeps its 16 finetune rows back to back with a 0 after each row's 36 notes,
// and arpeggios index past a row's end into the next: a note above B-3 sounds period 0 (silence at
// the sample's level), the next ones the low notes of the following finetune.
constexpr uint16_t TrackerPeriodAt(uint16_t finetune, unsigned index) {
  constexpr unsigned kRowLength = kNoteCount + 1;
  const unsigned flat = finetune * kRowLength + index;
  const unsigned row = flat / kRowLength;
  const unsigned column = flat % kRowLength;
  return row < FinetunePeriodTable.size() && column < kNoteCount ? FinetunePeriodTable[row][column] : 0;
}

// The note of a period in a finetune row: the first whose period is not above it (36 when none is).
constexpr unsigned TrackerNoteIndex(uint16_t finetune, uint16_t period) {
  unsigned i = 0;
  while (i < kNoteCount && period < FinetunePeriodTable[finetune][i]) ++i;
  return i;
}

// PC trackers play notes beyond the three octaves: C-0 (four times C-1's period) up to B-6, each
// octave half the period of the one below, rounded as they round.
inline constexpr unsigned kWideOctaves = 7;
inline constexpr unsigned kWideNotes = kWideOctaves * 12;
inline constexpr unsigned kWideC1 = 12;  // C-1, the table's first note, in the wide range
constexpr uint16_t WidePeriod(uint16_t finetune, unsigned note) {
  if (note >= kWideNotes) return 0;
  const PeriodRow& row = FinetunePeriodTable[finetune];
  if (note < kWideC1) return static_cast<uint16_t>(row[note] * 2);
  if (note < kWideC1 + kNoteCount) return row[note - kWideC1];
  const unsigned shift = (note - kWideC1) / 12 - 2;  // octaves above the table's top one
  const uint32_t top = row[24 + note % 12];
  return static_cast<uint16_t>((top + (1u << (shift - 1))) >> shift);
}

// The wide note of a period: the highest whose period is not below it.
constexpr unsigned WideNoteIndex(uint16_t finetune, uint16_t period) {
  unsigned i = 0;
  while (i + 1 < kWideNotes && period < WidePeriod(finetune, i)) ++i;
  return i;
}

}  // namespace virdanix::music
