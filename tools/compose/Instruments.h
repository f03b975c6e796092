#pragma once
// Instrument definitions: a header line `instrument NN name`, then indented `key value` lines that
// say how to synthesise the sample (see assets/music/instruments.txt for the keys of each kind).
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/compose/TextLines.h"

namespace virdanix::tools::compose {

struct InstrumentSpec {
  int number = 0;  // 1 to 31
  std::string name;
  TextLine header;
  std::map<std::string, TextLine> settings;  // key -> its line (tokens[1] is the value)
};

std::vector<InstrumentSpec> ReadInstruments(const std::filesystem::path& path);

// Typed access to one instrument's settings; every key must be asked for once, so a misspelt key
// is reported instead of silently falling back to a default.
class Params {
 public:
  explicit Params(const InstrumentSpec& spec) : spec_(spec) {}

  double Number(const std::string& key, double fallback, double low, double high);
  int Integer(const std::string& key, int fallback, int low, int high);
  int Note(const std::string& key, const std::string& fallback);
  std::string Word(const std::string& key, const std::string& fallback,
                   const std::vector<std::string>& allowed);
  // Reports the first key that no call asked for.
  void CheckAllUsed() const;
  [[noreturn]] void FailAt(const std::string& key, const std::string& message) const;

 private:
  const TextLine* Find(const std::string& key);

  const InstrumentSpec& spec_;
  std::set<std::string> used_;
};

}  // namespace virdanix::tools::compose
