// virdanix-endscreen SCREEN.txt ATTRIBUTES.txt OUT.002
//
// Builds the 18 x 80 text screen left on the console at exit: the characters come from a UTF-8 text
// file (18 lines, shorter ones filled with spaces, box and block characters turned into code page
// 437), the colours from an attribute map beside it. The map first defines keys, one a line, as
// "K = 1F" (the attribute in hex: foreground in bits 0..3, background in 4..6, blink in 7), then
// holds 18 lines of 80 keys, one for each cell. Lines starting with '#' in the map are comments.
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Cp437FromUnicode.h"
#include "GeneratedSource.h"
#include "TextSource.h"
#include "ToolMain.h"

namespace virdanix::tools::visuals {
namespace {

constexpr size_t kRows = 18;
constexpr size_t kColumns = 80;

std::vector<uint8_t> ReadCharacters(const std::string& path) {
  const std::vector<SourceLine> lines = ReadSourceLines(path);
  if (lines.size() != kRows) {
    throw std::runtime_error(path + ": the end screen has 18 lines; the file has " + std::to_string(lines.size()));
  }
  std::vector<uint8_t> codes;
  for (const SourceLine& line : lines) {
    if (line.text.size() > kColumns) throw SourceError(path, line.number, "longer than 80 characters");
    for (char32_t c : line.text) {
      const std::optional<uint8_t> code = Cp437FromUnicode(c);
      if (!code) throw SourceError(path, line.number, Describe(c) + " is not in the PC's character set");
      codes.push_back(*code);
    }
    codes.resize(codes.size() + kColumns - line.text.size(), 0x20);
  }
  return codes;
}

uint8_t ParseAttribute(const std::string& path, const SourceLine& line, const std::u32string& hex) {
  unsigned value = 0;
  for (char32_t c : hex) {
    unsigned digit = 16;
    if (c >= U'0' && c <= U'9') digit = static_cast<unsigned>(c - U'0');
    if (c >= U'A' && c <= U'F') digit = static_cast<unsigned>(c - U'A' + 10);
    if (c >= U'a' && c <= U'f') digit = static_cast<unsigned>(c - U'a' + 10);
    if (digit == 16) throw SourceError(path, line.number, "an attribute is two hex digits");
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

std::vector<uint8_t> ReadAttributes(const std::string& path) {
  std::map<char32_t, uint8_t> keys;
  std::vector<uint8_t> attributes;
  size_t rows = 0;
  for (const SourceLine& line : ReadSourceLines(path)) {
    if (line.text.empty() || line.text[0] == U'#') continue;
    if (rows == 0 && line.text.size() >= 5 && line.text.substr(1, 3) == U" = ") {
      const std::u32string hex = Trim(line.text.substr(4));
      if (hex.size() != 2) throw SourceError(path, line.number, "an attribute is two hex digits");
      if (keys.contains(line.text[0])) throw SourceError(path, line.number, "key defined twice");
      keys[line.text[0]] = ParseAttribute(path, line, hex);
      continue;
    }
    if (++rows > kRows) throw SourceError(path, line.number, "the map has 18 lines; this is one more");
    if (line.text.size() != kColumns) throw SourceError(path, line.number, "a map line holds 80 keys");
    for (char32_t key : line.text) {
      const auto found = keys.find(key);
      if (found == keys.end()) throw SourceError(path, line.number, "undefined key " + Describe(key));
      attributes.push_back(found->second);
    }
  }
  if (rows != kRows) throw std::runtime_error(path + ": the map has 18 lines; the file has " + std::to_string(rows));
  return attributes;
}

int Run(const std::string& screen, const std::string& attributeMap, const std::string& out) {
  const std::vector<uint8_t> characters = ReadCharacters(screen);
  const std::vector<uint8_t> attributes = ReadAttributes(attributeMap);
  std::vector<uint8_t> cells;
  for (size_t i = 0; i < kRows * kColumns; ++i) cells.insert(cells.end(), {characters[i], attributes[i]});
  WriteBinaryFile(out, cells);
  return 0;
}

}  // namespace
}  // namespace virdanix::tools::visuals

int main(int argc, char** argv) {
  CLI::App app{"Builds the end screen file from its text and its colour map.", "virdanix-endscreen"};
  std::string screen, attributeMap, out;
  app.add_option("SCREEN", screen, "The end screen's characters, UTF-8")->required()->type_name("SCREEN.txt");
  app.add_option("ATTRIBUTES", attributeMap, "Its colour map")->required()->type_name("ATTRIBUTES.txt");
  app.add_option("OUT", out, "The end screen file to write")->required()->type_name("OUT.002");
  using namespace virdanix::tools::visuals;
  return RunTool(app, [&] { return Run(screen, attributeMap, out); }, argc, argv);
}
