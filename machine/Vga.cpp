#include "machine/Vga.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/TextFont.h"

namespace virdanix::machine {
namespace {

// Four pixels a character clock, plane 0 leftmost, from `clocks` consecutive bytes of each plane.
void InterleavePlanes(const std::array<std::array<uint8_t, Vga::kPlaneSize>, 4>& planes, uint16_t address,
                      unsigned clocks, uint8_t* pixels) {
  const uint8_t* p0 = planes[0].data() + address;
  const uint8_t* p1 = planes[1].data() + address;
  const uint8_t* p2 = planes[2].data() + address;
  const uint8_t* p3 = planes[3].data() + address;
  unsigned clock = 0;
#if defined(__SSE2__)
  for (; clock + 16 <= clocks; clock += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + clock));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + clock));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + clock));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p3 + clock));
    const __m128i abLow = _mm_unpacklo_epi8(a, b);
    const __m128i abHigh = _mm_unpackhi_epi8(a, b);
    const __m128i cdLow = _mm_unpacklo_epi8(c, d);
    const __m128i cdHigh = _mm_unpackhi_epi8(c, d);
    auto* out = reinterpret_cast<__m128i*>(pixels + 4 * clock);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(abLow, cdLow));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(abLow, cdLow));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(abHigh, cdHigh));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(abHigh, cdHigh));
  }
#endif
  for (; clock < clocks; ++clock) {
    pixels[4 * clock] = p0[clock];
    pixels[4 * clock + 1] = p1[clock];
    pixels[4 * clock + 2] = p2[clock];
    pixels[4 * clock + 3] = p3[clock];
  }
}

constexpr uint16_t kAttributePort = 0x3C0;
constexpr uint16_t kAttributeRead = 0x3C1;
constexpr uint16_t kMiscWrite = 0x3C2;
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kPelMask = 0x3C6;
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kMiscRead = 0x3CC;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kGraphicsData = 0x3CF;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kInputStatus1 = 0x3DA;

constexpr uint8_t kRetraceBit = 0x08;
constexpr uint8_t kDisplayDisabledBit = 0x01;

constexpr uint8_t kCrtcMaxScanLine = 0x09;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;
constexpr uint8_t kCrtcOffset = 0x13;
constexpr uint8_t kCrtcUnderline = 0x14;
constexpr uint8_t kCrtcModeControl = 0x17;
constexpr uint8_t kAttrModeControl = 0x10;
constexpr uint8_t kAttrColourSelect = 0x14;

constexpr unsigned kGlyphLines = 16;
constexpr unsigned kCellDots = 9;
constexpr unsigned kTextCells = Vga::kTextColumns * Vga::kTextRows;

}  // namespace

Vga::Vga(Host& host) noexcept : host_(host) {}

bool Vga::InRetrace(uint64_t dots) {
  const uint64_t line = dots % kDotsPerFrame / kDotsPerLine;
  return line >= kRetraceFirstLine && line < kRetraceEndLine;
}

uint64_t Vga::NextEdgeAfter(uint64_t dots) {
  const uint64_t inFrame = dots % kDotsPerFrame;
  const uint64_t frameStart = dots - inFrame;
  constexpr uint64_t kRise = kRetraceFirstLine * kDotsPerLine;
  constexpr uint64_t kFall = kRetraceEndLine * kDotsPerLine;
  if (inFrame < kRise) return frameStart + kRise;
  if (inFrame < kFall) return frameStart + kFall;
  return frameStart + kDotsPerFrame + kRise;
}

uint8_t Vga::ReadInputStatus() {
  attributeExpectsData_ = false;  // reading input status 1 resets the attribute flip-flop
  const uint64_t inFrame = host_.VideoDotsNow() % kDotsPerFrame;
  const uint64_t line = inFrame / kDotsPerLine;
  uint8_t status = 0;
  if (line >= kRetraceFirstLine && line < kRetraceEndLine) status |= kRetraceBit;
  if (line >= kVisibleLines || inFrame % kDotsPerLine >= kVisibleDots) status |= kDisplayDisabledBit;
  return status;
}

void Vga::WriteAttributePort(uint8_t value) {
  if (!attributeExpectsData_) {
    attributeIndex_ = value & 0x3F;
  } else {
    const uint8_t index = attributeIndex_ & 0x1F;
    if (index < attribute_.size()) attribute_[index] = value;
  }
  attributeExpectsData_ = !attributeExpectsData_;
}

uint8_t Vga::In8(uint16_t port) {
  switch (port) {
    case kAttributePort:
      return attributeIndex_;
    case kAttributeRead: {
      const uint8_t index = attributeIndex_ & 0x1F;
      return index < attribute_.size() ? attribute_[index] : 0xFF;
    }
    case kSequencerIndex:
      return sequencerIndex_;
    case kSequencerData:
      return sequencerIndex_ < sequencer_.size() ? sequencer_[sequencerIndex_] : 0xFF;
    case kPelMask:
      return pelMask_;
    case kDacReadIndex:
      return dacLastWasRead_ ? 0x03 : 0x00;  // DAC state: which of the two indexes was set last
    case kDacWriteIndex:
      return dacWriteEntry_;
    case kDacData: {
      const uint8_t value = dac_[dacReadEntry_ * 3u + dacReadComponent_];
      if (++dacReadComponent_ == 3) {
        dacReadComponent_ = 0;
        dacReadEntry_ = static_cast<uint8_t>(dacReadEntry_ + 1);
      }
      return value;
    }
    case kMiscRead:
      return miscOutput_;
    case kGraphicsIndex:
      return graphicsIndex_;
    case kGraphicsData:
      return graphicsIndex_ < graphics_.size() ? graphics_[graphicsIndex_] : 0xFF;
    case kCrtcIndex:
      return crtcIndex_;
    case kCrtcData:
      return crtcIndex_ < crtc_.size() ? crtc_[crtcIndex_] : 0xFF;
    case kInputStatus1:
      return ReadInputStatus();
    default:
      return 0xFF;
  }
}

void Vga::Out8(uint16_t port, uint8_t value) {
  switch (port) {
    case kAttributePort:
      WriteAttributePort(value);
      break;
    case kMiscWrite:
      miscOutput_ = value;
      break;
    case kSequencerIndex:
      sequencerIndex_ = value;
      break;
    case kSequencerData:
      if (sequencerIndex_ < sequencer_.size()) sequencer_[sequencerIndex_] = value;
      break;
    case kPelMask:
      pelMask_ = value;
      break;
    case kDacReadIndex:
      dacReadEntry_ = value;
      dacReadComponent_ = 0;
      dacLastWasRead_ = true;
      break;
    case kDacWriteIndex:
      dacWriteEntry_ = value;
      dacWriteComponent_ = 0;
      dacLastWasRead_ = false;
      break;
    case kDacData:
      dac_[dacWriteEntry_ * 3u + dacWriteComponent_] = value & 0x3F;
      if (++dacWriteComponent_ == 3) {
        dacWriteComponent_ = 0;
        dacWriteEntry_ = static_cast<uint8_t>(dacWriteEntry_ + 1);
      }
      break;
    case kGraphicsIndex:
      graphicsIndex_ = value;
      break;
    case kGraphicsData:
      if (graphicsIndex_ < graphics_.size()) graphics_[graphicsIndex_] = value;
      break;
    case kCrtcIndex:
      crtcIndex_ = value;
      break;
    case kCrtcData:
      if (crtcIndex_ < crtc_.size()) crtc_[crtcIndex_] = value;
      break;
    default:
      break;  // feature control, input status 0 and the unused ports take nothing
  }
}

uint8_t Vga::ReadWindow(uint16_t offset) const {
  if ((sequencer_[kSeqMemoryMode] & 0x08) != 0) {  // chain 4: the low two address bits pick the plane
    return planes_[offset & 3u][offset & 0xFFFCu];
  }
  return planes_[graphics_[kGcReadMap] & 3u][offset];
}

void Vga::WriteWindow(uint16_t offset, uint8_t value) {
  if ((sequencer_[kSeqMemoryMode] & 0x08) != 0) {
    const unsigned plane = offset & 3u;
    if ((sequencer_[kSeqMapMask] >> plane & 1u) != 0) planes_[plane][offset & 0xFFFCu] = value;
    return;
  }
  const uint8_t mask = sequencer_[kSeqMapMask];
  for (unsigned plane = 0; plane < 4; ++plane) {
    if ((mask >> plane & 1u) != 0) planes_[plane][offset] = value;
  }
}

void Vga::SetDac(const std::array<uint8_t, 768>& components) {
  std::transform(components.begin(), components.end(), dac_.begin(),
                 [](uint8_t v) { return static_cast<uint8_t>(v & 0x3F); });
}

void Vga::FillPlanes(uint8_t value) {
  for (auto& plane : planes_) plane.fill(value);
}

void Vga::FillText(uint8_t character, uint8_t attribute) {
  for (size_t i = 0; i < text_.size(); i += 2) {
    text_[i] = character;
    text_[i + 1] = attribute;
  }
}

void Vga::RenderIndexed(std::span<uint8_t> out) const {
  if (out.size() < size_t{kIndexedWidth} * kIndexedHeight) {
    throw std::invalid_argument("Vga::RenderIndexed: the picture needs 320 x 400 bytes");
  }
  const unsigned scanLinesPerRow =
      ((crtc_[kCrtcMaxScanLine] & 0x1Fu) + 1u) * ((crtc_[kCrtcMaxScanLine] & 0x80u) != 0 ? 2u : 1u);
  const bool doubleWord = (crtc_[kCrtcUnderline] & 0x40) != 0;
  const bool byteMode = (crtc_[kCrtcModeControl] & 0x40) != 0;
  const unsigned wordWrapBit = (crtc_[kCrtcModeControl] & 0x20) != 0 ? 15u : 13u;
  const uint16_t rowStep = static_cast<uint16_t>(crtc_[kCrtcOffset] * 2u);

  // The CRTC's memory address counter, as each addressing mode turns it into a plane address.
  auto planeAddress = [&](uint16_t counter) -> uint16_t {
    if (doubleWord) return static_cast<uint16_t>(counter << 2 | (counter >> 14 & 3u));
    if (byteMode) return counter;
    return static_cast<uint16_t>(counter << 1 | (counter >> wordWrapBit & 1u));
  };

  uint16_t rowAddress = StartAddress();
  for (unsigned line = 0; line < kIndexedHeight; ++line) {
    uint8_t* pixels = out.data() + size_t{line} * kIndexedWidth;
    if (line % scanLinesPerRow != 0) {  // another scan line of the same pixel row
      std::memcpy(pixels, pixels - kIndexedWidth, kIndexedWidth);
      continue;
    }
    if (line != 0) rowAddress = static_cast<uint16_t>(rowAddress + rowStep);
    constexpr unsigned kClocks = kIndexedWidth / 4;
    if (byteMode && !doubleWord && rowAddress <= kPlaneSize - kClocks) {  // a row of consecutive bytes
      InterleavePlanes(planes_, rowAddress, kClocks, pixels);
      continue;
    }
    // Each character clock fetches one byte of each plane: four pixels, plane 0 leftmost.
    for (unsigned clock = 0; clock < kIndexedWidth / 4; ++clock) {
      const uint16_t address = planeAddress(static_cast<uint16_t>(rowAddress + clock));
      pixels[0] = planes_[0][address];
      pixels[1] = planes_[1][address];
      pixels[2] = planes_[2][address];
      pixels[3] = planes_[3][address];
      pixels += 4;
    }
  }
}

uint16_t Vga::TextStartByte() const {
  // The text CRTC counts in cells; a start so high that the screen would run off the end of the
  // text memory is held at the last whole screen.
  const size_t start = size_t{StartAddress()} * 2 % kTextSize;
  return static_cast<uint16_t>(std::min(start, kTextSize - kTextScreenBytes));
}

std::span<const uint8_t> Vga::TextCells() const {
  return std::span<const uint8_t>(text_).subspan(TextStartByte(), kTextScreenBytes);
}

unsigned Vga::CursorCell() const {
  const unsigned location = static_cast<unsigned>(crtc_[kCrtcCursorHigh] << 8 | crtc_[kCrtcCursorLow]);
  return static_cast<uint16_t>(location - TextStartByte() / 2u);
}

unsigned Vga::CursorRow() const { return CursorCell() / kTextColumns; }
unsigned Vga::CursorColumn() const { return CursorCell() % kTextColumns; }

bool Vga::CursorVisible() const {
  const uint8_t start = crtc_[kCrtcCursorStart];
  const uint8_t end = crtc_[kCrtcCursorEnd] & 0x1F;
  return (start & 0x20) == 0 && (start & 0x1F) <= end && CursorCell() < kTextCells;
}

void Vga::RenderTextRgb(std::span<uint8_t> out, uint64_t frameNumber) const {
  if (out.size() < size_t{kTextPixelWidth} * kTextPixelHeight * 3) {
    throw std::invalid_argument("Vga::RenderTextRgb: the picture needs 720 x 400 x 3 bytes");
  }
  // The sixteen text colours: attribute palette register, colour select bits 7-6, then the DAC.
  std::array<std::array<uint8_t, 3>, 16> colours{};
  const unsigned colourSelect = (attribute_[kAttrColourSelect] & 0x0Cu) << 4;
  for (unsigned i = 0; i < colours.size(); ++i) {
    const unsigned entry = colourSelect | (attribute_[i] & 0x3Fu);
    for (unsigned c = 0; c < 3; ++c) colours[i][c] = Dac8(dac_[entry * 3 + c]);
  }
  const bool blinkEnabled = (attribute_[kAttrModeControl] & 0x08) != 0;
  const bool lineGraphics = (attribute_[kAttrModeControl] & 0x04) != 0;
  // Blinking characters show for 16 frames of every 32, the cursor for 8 of every 16.
  const unsigned phase = TextBlinkPhase(frameNumber);
  const bool blinkOn = phase / 2 == 0;
  const bool cursorOn = phase % 2 == 0;
  const auto cells = TextCells();
  const bool cursorVisible = CursorVisible();
  const unsigned cursorCell = CursorCell();
  const unsigned cursorStart = crtc_[kCrtcCursorStart] & 0x1Fu;
  const unsigned cursorEnd = std::min(crtc_[kCrtcCursorEnd] & 0x1Fu, kGlyphLines - 1);

  for (unsigned cell = 0; cell < kTextCells; ++cell) {
    const uint8_t character = cells[cell * 2];
    const uint8_t attribute = cells[cell * 2 + 1];
    const auto& fg = colours[attribute & 0x0Fu];
    const auto& bg = colours[blinkEnabled ? (attribute >> 4 & 0x07u) : (attribute >> 4)];
    const bool hidden = blinkEnabled && (attribute & 0x80) != 0 && !blinkOn;
    const bool ninthFromGlyph = lineGraphics && character >= 0xC0 && character <= 0xDF;
    const auto& glyph = kTextFont[character];
    const unsigned top = cell / kTextColumns * kGlyphLines;
    const unsigned left = cell % kTextColumns * kCellDots;
    for (unsigned y = 0; y < kGlyphLines; ++y) {
      uint16_t bits = hidden ? 0 : static_cast<uint16_t>(glyph[y] << 1);
      if (ninthFromGlyph) bits = static_cast<uint16_t>(bits | (bits >> 1 & 1u));
      if (cursorVisible && cursorOn && cell == cursorCell && y >= cursorStart && y <= cursorEnd) {
        bits = 0x1FF;
      }
      uint8_t* rgb = out.data() + (size_t{top + y} * kTextPixelWidth + left) * 3;
      for (unsigned x = 0; x < kCellDots; ++x) {
        const auto& colour = (bits >> (8 - x) & 1u) != 0 ? fg : bg;
        rgb[0] = colour[0];
        rgb[1] = colour[1];
        rgb[2] = colour[2];
        rgb += 3;
      }
    }
  }
}

}  // namespace virdanix::machine
