// virdanix-pages PAGES.txt OUT.cpp
//
// Lays out the fourteen pages of text the show types, 5 lines of 20 characters each, and writes the
// C++ source of kPageText. The source is a plain text file:
//   - lines starting with '#' are comments;
//   - "=== centred" starts a page whose next five lines are each centred on the 20 columns;
//   - "=== running" starts a page whose following lines (up to the next "===") are one running
//     text, wrapped word by word onto the five lines, left-aligned.
// Only characters that have a glyph in the font may appear.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneratedSource.h"
#include "GlyphCells.h"
#include "TextSource.h"
#include "ToolMain.h"

namespace virdanix::tools::visuals {
namespace {

constexpr int kPages = 14;
constexpr size_t kColumns = 20;
constexpr size_t kLines = 5;
constexpr size_t kPageSize = kColumns * kLines;

struct PageSource {
  int line = 0;  // of its "===" header
  bool running = false;
  std::vector<SourceLine> body;
};

std::vector<PageSource> SplitPages(const std::string& path, const std::vector<SourceLine>& lines) {
  std::vector<PageSource> pages;
  for (const SourceLine& line : lines) {
    if (!line.text.empty() && line.text[0] == U'#') continue;
    if (line.text.starts_with(U"===")) {
      const std::u32string kind = Trim(line.text.substr(3));
      if (kind != U"centred" && kind != U"running") {
        throw SourceError(path, line.number, "a page header is \"=== centred\" or \"=== running\"");
      }
      pages.push_back({line.number, kind == U"running", {}});
      continue;
    }
    if (pages.empty()) {
      if (Trim(line.text).empty()) continue;
      throw SourceError(path, line.number, "text before the first \"===\" page header");
    }
    pages.back().body.push_back(line);
  }
  return pages;
}

void CheckCharacters(const std::string& path, const SourceLine& line) {
  for (char32_t c : line.text) {
    if (!CellOf(c)) throw SourceError(path, line.number, "the font has no glyph for " + Describe(c));
  }
}

std::u32string LayOutCentred(const std::string& path, const PageSource& page) {
  std::vector<SourceLine> body = page.body;
  while (!body.empty() && Trim(body.back().text).empty()) body.pop_back();  // the gap before a header
  if (body.size() > kLines) {
    throw SourceError(path, body[kLines].number, "a page holds 5 lines; this is the sixth");
  }
  std::u32string text;
  for (size_t row = 0; row < kLines; ++row) {
    const std::u32string words = row < body.size() ? Trim(body[row].text) : std::u32string();
    if (words.size() > kColumns) {
      throw SourceError(path, body[row].number, "longer than 20 characters");
    }
    const size_t left = (kColumns - words.size()) / 2;
    text += std::u32string(left, U' ') + words + std::u32string(kColumns - left - words.size(), U' ');
  }
  return text;
}

// Fills the lines word by word, left-aligned, so that no word is split.
std::u32string LayOutRunning(const std::string& path, const PageSource& page) {
  std::vector<std::u32string> rows(1);
  for (const SourceLine& line : page.body) {
    std::u32string words = Trim(line.text);
    while (!words.empty()) {
      const size_t end = words.find(U' ');
      const std::u32string word = words.substr(0, end);
      words = end == std::u32string::npos ? std::u32string() : Trim(words.substr(end));
      if (word.size() > kColumns) throw SourceError(path, line.number, "a word longer than 20 characters");
      std::u32string& row = rows.back();
      if (row.empty()) {
        row = word;
      } else if (row.size() + 1 + word.size() <= kColumns) {
        row += U' ' + word;
      } else {
        rows.push_back(word);
      }
    }
  }
  if (rows.size() > kLines) {
    throw SourceError(path, page.line, "the running text needs " + std::to_string(rows.size()) +
                                           " lines; a page holds 5");
  }
  std::u32string text;
  for (const std::u32string& row : rows) text += row + std::u32string(kColumns - row.size(), U' ');
  return text + std::u32string(kPageSize - text.size(), U' ');
}

int Run(const std::string& path, const std::string& out) {
  const std::vector<SourceLine> lines = ReadSourceLines(path);
  for (const SourceLine& line : lines) {
    if (line.text.empty() || line.text[0] == U'#' || line.text.starts_with(U"===")) continue;
    CheckCharacters(path, line);
  }
  const std::vector<PageSource> pages = SplitPages(path, lines);
  if (pages.size() != kPages) {
    throw std::runtime_error(path + ": the show has 14 pages; the file has " + std::to_string(pages.size()));
  }
  if (!Trim(LayOutCentred(path, pages.front())).empty() || pages.front().running) {
    throw SourceError(path, pages.front().line, "the first page comes into view blank: leave it empty");
  }
  std::vector<uint8_t> bytes;
  for (const PageSource& page : pages) {
    const std::u32string text = page.running ? LayOutRunning(path, page) : LayOutCentred(path, page);
    for (char32_t c : text) bytes.push_back(static_cast<uint8_t>(c));  // checked: all ASCII
  }
  WriteArraySource(out, "virdanix-pages from assets/visual/pages.txt", "kPageText", bytes);
  return 0;
}

}  // namespace
}  // namespace virdanix::tools::visuals

int main(int argc, char** argv) {
  CLI::App app{"Lays out the pages of text and writes their C++ source.", "virdanix-pages"};
  std::string path, out;
  app.add_option("PAGES", path, "The pages' text")->required()->type_name("PAGES.txt");
  app.add_option("OUT", out, "The C++ source to write")->required()->type_name("OUT.cpp");
  using namespace virdanix::tools::visuals;
  return RunTool(app, [&] { return Run(path, out); }, argc, argv);
}
