#include "tools/compose/TextLines.h"

#include <fstream>

namespace virdanix::tools::compose {

std::vector<TextLine> ReadTextLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) {
    throw ComposeError(path.string() + ": cannot be read");
  }
  std::vector<TextLine> lines;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // A comment starts with a '#' that begins a word; the one in a sharp note (C#2) does not.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
        text.erase(i);
        break;
      }
    }
    TextLine line{path.string(), number, !text.empty() && (text[0] == ' ' || text[0] == '\t'), {}};
    std::string token;
    for (const char ch : text) {
      if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '|') {
        if (!token.empty()) {
          line.tokens.push_back(token);
          token.clear();
        }
      } else {
        token += ch;
      }
    }
    if (!token.empty()) {
      line.tokens.push_back(token);
    }
    if (!line.tokens.empty()) {
      lines.push_back(std::move(line));
    }
  }
  if (in.bad()) {
    throw ComposeError(path.string() + ": read error");
  }
  return lines;
}

void Fail(const TextLine& line, const std::string& message) {
  throw ComposeError(line.file + ":" + std::to_string(line.number) + ": " + message);
}

}  // namespace virdanix::tools::compose
