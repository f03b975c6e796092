#pragma once
// The two source files of the module are plain text: one statement a line, a word starting with '#' begins a comment,
// '|' is only a visual separator. Every message about them names the file and the line.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace virdanix::tools::compose {

struct TextLine {
  std::string file;
  int number = 0;
  bool indented = false;
  std::vector<std::string> tokens;
};

// Raised for anything wrong in a source file; the text is ready to print.
class ComposeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The non-empty lines of a file, split into tokens. Throws ComposeError if it cannot be read.
std::vector<TextLine> ReadTextLines(const std::filesystem::path& path);

[[noreturn]] void Fail(const TextLine& line, const std::string& message);

}  // namespace virdanix::tools::compose
