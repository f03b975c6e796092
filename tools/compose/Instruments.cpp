#include "tools/compose/Instruments.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "tools/compose/Notes.h"

namespace virdanix::tools::compose {

namespace {

bool ParseDouble(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

std::string Show(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

std::vector<InstrumentSpec> ReadInstruments(const std::filesystem::path& path) {
  std::vector<InstrumentSpec> instruments;
  std::set<int> numbers;
  for (const TextLine& line : ReadTextLines(path)) {
    if (!line.indented) {
      if (line.tokens[0] != "instrument" || line.tokens.size() < 3) {
        Fail(line, "expected `instrument NN name`");
      }
      double number = 0;
      if (!ParseDouble(line.tokens[1], number) || number < 1 || number > 31 ||
          number != std::floor(number)) {
        Fail(line, "instrument number must be 1 to 31, not '" + line.tokens[1] + "'");
      }
      if (!numbers.insert(static_cast<int>(number)).second) {
        Fail(line, "instrument " + line.tokens[1] + " is defined twice");
      }
      std::string name = line.tokens[2];
      for (size_t i = 3; i < line.tokens.size(); ++i) {
        name += " " + line.tokens[i];
      }
      if (name.size() > 22) {
        Fail(line, "instrument name longer than 22 characters");
      }
      instruments.push_back({static_cast<int>(number), name, line, {}});
      continue;
    }
    if (instruments.empty()) {
      Fail(line, "setting before the first `instrument` line");
    }
    if (line.tokens.size() != 2) {
      Fail(line, "expected `key value`");
    }
    if (!instruments.back().settings.emplace(line.tokens[0], line).second) {
      Fail(line, "'" + line.tokens[0] + "' given twice");
    }
  }
  return instruments;
}

const TextLine* Params::Find(const std::string& key) {
  used_.insert(key);
  const auto it = spec_.settings.find(key);
  return it == spec_.settings.end() ? nullptr : &it->second;
}

void Params::FailAt(const std::string& key, const std::string& message) const {
  const auto it = spec_.settings.find(key);
  Fail(it == spec_.settings.end() ? spec_.header : it->second,
       "instrument " + std::to_string(spec_.number) + " (" + spec_.name + "): " + message);
}

double Params::Number(const std::string& key, double fallback, double low, double high) {
  const TextLine* line = Find(key);
  if (line == nullptr) {
    return fallback;
  }
  double value = 0;
  if (!ParseDouble(line->tokens[1], value) || value < low || value > high) {
    FailAt(key, "'" + key + "' must be a number from " + Show(low) + " to " + Show(high));
  }
  return value;
}

int Params::Integer(const std::string& key, int fallback, int low, int high) {
  const double value = Number(key, fallback, low, high);
  if (value != std::floor(value)) {
    FailAt(key, "'" + key + "' must be a whole number");
  }
  return static_cast<int>(value);
}

int Params::Note(const std::string& key, const std::string& fallback) {
  const TextLine* line = Find(key);
  const auto note = NoteIndex(line == nullptr ? fallback : line->tokens[1]);
  if (!note) {
    FailAt(key, "'" + key + "' must be a note from C-1 to B-3");
  }
  return *note;
}

std::string Params::Word(const std::string& key, const std::string& fallback,
                         const std::vector<std::string>& allowed) {
  const TextLine* line = Find(key);
  const std::string value = line == nullptr ? fallback : line->tokens[1];
  for (const std::string& word : allowed) {
    if (value == word) {
      return value;
    }
  }
  std::string list;
  for (const std::string& word : allowed) {
    list += (list.empty() ? "" : ", ") + word;
  }
  FailAt(key, "'" + key + "' must be one of: " + list);
}

void Params::CheckAllUsed() const {
  for (const auto& [key, line] : spec_.settings) {
    if (!used_.contains(key)) {
      FailAt(key, "unknown setting '" + key + "'");
    }
  }
}

}  // namespace virdanix::tools::compose
