// Writes what the installed copy says about the programs' options from their tables, so that the manual
// pages and the completion cannot drift from the parser: the OPTIONS section of a manual page (scdoc)
// and the completion function for bash, each put in place of the line "%OPTIONS%" of a template.
// Usage: virdanix-option-pages virdanix|virdanix-play manual|completion TEMPLATE OUTPUT
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/options/OptionTable.h"
#include "host/start/ShowOptionTable.h"
#include "player/start/PlayOptionTable.h"

namespace {

using virdanix::host::options::Completion;
using virdanix::host::options::Table;

// Empty pieces are dropped, so "a,,b" gives two parts and an empty text gives none. Doubled or
// trailing separators in a table's names or words are therefore harmless.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The separator goes in only once text is non-empty, so nothing leads the result.
std::string Joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
  return text;
}

// A paragraph of an indented scdoc block: lines of at most 96 columns (a tab counted as 4), each with its tab.
std::string Indented(const std::string& paragraph) {
  // The column starts at 4 because the opening tab counts as four.
  std::string text = "\t";
  size_t column = 4;
  for (const std::string& word : Split(paragraph, ' ')) {
    // A break comes only when a word is already on the line, so a word longer than the line still
    // stands alone on one. For example, at column 90 a 6-letter word gives 90 + 1 + 6 = 97 > 96
    // and moves to a new line.
    if (column > 4 && column + 1 + word.size() > 96) {
      text += "\n\t";
      column = 4;
    }
    if (column > 4) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text + "\n";
}

// Rows with no manual text are left out. For names "-o,--output" and value "FILE" the entry heads
// "*-o*, *--output* _FILE_" above its wrapped paragraph.
template <class Options>
std::string ManualOptions(const Table<Options>& table) {
  std::string text;
  for (const auto& row : table) {
    if (row.manual.empty()) continue;
    std::vector<std::string> names;
    for (const std::string& name : Split(row.names, ',')) names.push_back("*" + name + "*");
    // Indented ends each entry with a newline, so this "\n" leaves a blank line between entries.
    text += (text.empty() ? "" : "\n") + Joined(names, ", ");
    // A value name wins over a word list, and the choices appear only when the option takes no
    // named value.
    if (!row.value.empty()) {
      text += " _" + row.value + "_";
    } else if (row.completion.kind == Completion::Kind::kWords) {
      std::vector<std::string> words;
      for (const std::string& word : Split(row.completion.text, ' ')) words.push_back("*" + word + "*");
      text += " " + Joined(words, "|");
    }
    text += "\n" + Indented(row.manual);
  }
  return text;
}

// What the completion does for a value after an option, as shell lines.
std::string CompletionAction(const Completion& completion, const std::string& indent) {
  // Each line is prefixed with `indent` so it sits inside the generated case arm or function body.
  // kNothing gives no line, so the arm only returns.
  switch (completion.kind) {
    case Completion::Kind::kNothing:
      return "";
    case Completion::Kind::kFiles:
      // A non-empty text is passed to _filedir as its single-quoted argument.
      return indent + "_filedir" + (completion.text.empty() ? "" : " '" + completion.text + "'") + "\n";
    case Completion::Kind::kFolders:
      return indent + "_filedir -d\n";
    case Completion::Kind::kWords:
      return indent + "COMPREPLY=($(compgen -W '" + completion.text + "' -- \"$cur\"))\n";
    case Completion::Kind::kFunction:
      return indent + completion.text + " \"$1\"\n";
  }
  return "";
}

// The function is named after the program with dashes turned into underscores, so "virdanix-play"
// becomes "_virdanix_play".
template <class Options>
std::string CompletionFunction(const std::string& program, const Table<Options>& table) {
  std::string function = "_" + program;
  for (char& c : function) c = c == '-' ? '_' : c;

  // The options that take a value, grouped by what is completed after them, in the table's order.
  std::vector<std::pair<std::string, std::vector<std::string>>> arms;
  std::vector<std::string> optionWords;
  const Completion* positional = nullptr;
  // These exist only so each row's bind can build its CLI11 option. The option is then asked
  // whether it is positional and how many values it takes; nothing is parsed.
  CLI::App app;
  virdanix::host::options::Parsing<Options> parsing;
  for (const auto& row : table) {
    const CLI::Option* const option = row.bind(app, row, parsing);
    if (option->get_positional()) {
      // A positional is kept out of the option words. If several rows are positional, the last
      // one's completion is used.
      positional = &row.completion;
      continue;
    }
    const std::vector<std::string> names = Split(row.names, ',');
    optionWords.insert(optionWords.end(), names.begin(), names.end());
    // A flag's names are offered as words, but it gets no arm since no value follows it.
    if (option->get_expected_max() == 0) continue;  // a flag
    const std::string action = CompletionAction(row.completion, "            ");
    // Arms are matched on the action's text, so rows completed alike share one arm, in the order
    // each action first appears.
    auto arm = std::find_if(arms.begin(), arms.end(), [&](const auto& a) { return a.first == action; });
    if (arm == arms.end()) arm = arms.insert(arms.end(), {action, {}});
    arm->second.insert(arm->second.end(), names.begin(), names.end());
  }

  std::string text =
      function + "() {\n    local cur prev words cword\n    _init_completion || return\n\n    case $prev in\n";
  for (const auto& [action, names] : arms) {
    text += "        " + Joined(names, " | ") + ")\n" + action + "            return\n            ;;\n";
  }
  text += "    esac\n\n";
  const std::string options = "COMPREPLY=($(compgen -W '" + Joined(optionWords, " ") + "' -- \"$cur\"))\n";
  // With a positional, a word starting with "-" completes to option names and anything else to the
  // positional's action. Without one, option names are always offered.
  if (positional) {
    text += "    if [[ $cur == -* ]]; then\n        " + options + "        return\n    fi\n" +
            CompletionAction(*positional, "    ");
  } else {
    text += "    " + options;
  }
  // The "&&" registers the completion only when the function definition succeeded.
  return text + "} &&\n    complete -F " + function + " " + program + "\n";
}

template <class Options>
std::string Written(const std::string& program, const Table<Options>& table, const std::string& kind) {
  // The program is chosen before the kind is checked, so an unknown kind throws here and main
  // reports it.
  if (kind == "manual") return ManualOptions(table);
  if (kind == "completion") return CompletionFunction(program, table);
  throw std::runtime_error("no such page: " + kind);
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage, and 1 means any failure caught below.
  if (argc != 5) {
    std::cerr << "usage: virdanix-option-pages virdanix|virdanix-play manual|completion TEMPLATE OUTPUT\n";
    return 2;
  }
  const std::string program = argv[1], kind = argv[2];
  try {
    std::string options;
    if (program == "virdanix") {
      options = Written(program, virdanix::host::start::ShowOptionTable(), kind);
    } else if (program == "virdanix-play") {
      options = Written(program, virdanix::player::start::PlayOptionTable(), kind);
    } else {
      throw std::runtime_error("no such program: " + program);
    }
    std::ifstream in(argv[3]);
    std::ostringstream out;
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
      // Every line that is exactly "%OPTIONS%" is replaced, not only the first.
      if (line == "%OPTIONS%") {
        out << options;
        placed = true;
      } else {
        out << line << "\n";
      }
    }
    // A template that cannot be opened or read leaves getline failing without end of file, so it
    // is reported with this same message.
    if (!in.eof() || !placed) throw std::runtime_error(std::string(argv[3]) + " has no line %OPTIONS%");
    // OUTPUT is opened only after the whole template is processed, so a failure above leaves it
    // untouched.
    std::ofstream written(argv[4]);
    written << out.str();
    // The stream is closed before the check so that a failed final flush also counts.
    written.close();
    if (!written) throw std::runtime_error(std::string("cannot write ") + argv[4]);
  } catch (const std::exception& e) {
    std::cerr << "virdanix-option-pages: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
