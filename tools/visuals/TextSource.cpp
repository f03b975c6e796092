/*
 * Reads a text source line by line, strips a trailing carriage return and decodes each line into
 * code points, numbering lines from 1 so that SourceError can point at them. Describe and Trim
 * serve the tools' messages and layout.
 */
#include "TextSource.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace virdanix::tools::visuals {

namespace {

// Decodes one line; returns false on a malformed or overlong sequence.
bool DecodeUtf8(const std::string& bytes, std::u32string& out) {
  out.clear();
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t c = 0;
    // The lead byte fixes how many continuation bytes follow and keeps its payload bits: 0xC3 is
    // 110xxxxx, so extra is 1 and c starts as 3.
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      c = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      c = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      c = lead & 0x07u;
    } else {
      return false;
    }
    // A sequence cut short by the end of the line is rejected.
    if (i + static_cast<size_t>(extra) >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation adds six bits: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
      c = (c << 6) | (next & 0x3Fu);
    }
    // The smallest value each length may encode rejects overlong forms, such as 0xC0 0x80 giving
    // 0; surrogates and values above U+10FFFF fail too.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out.push_back(c);
    i += 1 + static_cast<size_t>(extra);
  }
  return true;
}

}  // namespace

std::vector<SourceLine> ReadSourceLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::vector<SourceLine> lines;
  std::string bytes;
  for (int number = 1; std::getline(in, bytes); ++number) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    SourceLine line;
    line.number = number;
    if (!DecodeUtf8(bytes, line.text)) throw SourceError(path, number, "not valid UTF-8");
    lines.push_back(std::move(line));
  }
  // bad() rather than !in, because getline sets failbit when it reaches the end of the file.
  if (in.bad()) throw std::runtime_error(path + ": read error");
  return lines;
}

std::runtime_error SourceError(const std::string& path, int line, const std::string& message) {
  return std::runtime_error(path + ":" + std::to_string(line) + ": " + message);
}

std::string Describe(char32_t c) {
  char text[16];
  // Printable ASCII other than the space is quoted; the space and everything else, e.g. U+00E9, is
  // shown as hex.
  if (c > 0x20 && c < 0x7F) {
    std::snprintf(text, sizeof text, "'%c'", static_cast<char>(c));
  } else {
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  }
  return text;
}

std::u32string Trim(const std::u32string& text) {
  // Only U' ' is trimmed, not tabs; an all-space line becomes empty.
  const size_t first = text.find_first_not_of(U' ');
  if (first == std::u32string::npos) return {};
  const size_t last = text.find_last_not_of(U' ');
  return text.substr(first, last - first + 1);
}

}  // namespace virdanix::tools::visuals
