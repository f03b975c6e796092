#pragma once
// A program's options, each declared once as a row of its table: how it is written, the name of its
// value, its line in --help, its paragraph in the manual page, what bash completes after it, where its
// value goes and what it needs or excludes. The parser, --help, the manual's OPTIONS section and the
// completion are all made from the table, so that none of them can leave an option out or keep one
// that is gone.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Utf8Names.h"

namespace virdanix::host::options {

// What bash offers for an option's value.
struct Completion {
  enum class Kind {
    kNothing,  // a value of the user's own, such as a number or a script
    kFiles,    // files whose names match `text`, a pattern of bash-completion's _filedir ("wav"); any when empty
    kFolders,
    kWords,     // the words of `text`, separated by spaces
    kFunction,  // the completion script's own function `text`, given the program's name
  };
  Kind kind = Kind::kNothing;
  std::string text;
};

inline Completion Files(std::string pattern = {}) { return {Completion::Kind::kFiles, std::move(pattern)}; }
inline Completion Folders() { return {Completion::Kind::kFolders, {}}; }
inline Completion Words(std::string words) { return {Completion::Kind::kWords, std::move(words)}; }
inline Completion Function(std::string name) { return {Completion::Kind::kFunction, std::move(name)}; }

// What the parser fills: the options, and the first value that CLI11 took but the program could not
// read (a key script, a size), said after CLI11's own complaints.
template <class Options>
struct Parsing {
  Options options;
  std::optional<std::string> problem;
};

template <class Options>
struct Row;

// Adds a row's option to the app, its value going into `parsing`.
template <class Options>
using Bind = std::function<CLI::Option*(CLI::App&, const Row<Options>&, Parsing<Options>&)>;

template <class Options>
struct Row {
  std::string names{};   // as CLI11 takes them: "-f,--force", "--record"; a positional's has no dash
  std::string value{};   // the value's name in --help and the manual ("DIR"); empty for a flag or a value CLI11 names
  std::string help{};    // its line in --help
  std::string manual{};  // its paragraph in the manual page's OPTIONS (scdoc); empty for a positional
  Completion completion{};
  Bind<Options> bind{};
  std::optional<CLI::Validator> check{};
  std::vector<std::string> needs{};       // options it is given with, CLI11's "Needs"
  std::vector<std::string> excludes{};    // options it cannot be given with, CLI11's "Excludes"
  std::vector<std::string> needsOneOf{};  // at least one of these must be given too
  std::string group{};                    // the heading it is listed under in --help; CLI11's "Options" when empty
};

template <class Options>
using Table = std::vector<Row<Options>>;

// --help, with the row's line.
template <class Options>
Bind<Options> HelpFlag() {
  return
      [](CLI::App& app, const Row<Options>& row, Parsing<Options>&) { return app.set_help_flag(row.names, row.help); };
}

// --version, which prints `version`.
template <class Options>
Bind<Options> VersionFlag(std::string version) {
  return [version](CLI::App& app, const Row<Options>& row, Parsing<Options>&) {
    return app.set_version_flag(row.names, version, row.help);
  };
}

// -h,--help and --version, the rows every program begins with; `helpManual` says in the manual what its
// help lists, `version` is what --version prints.
template <class Options>
Table<Options> HelpAndVersion(std::string helpManual, std::string version) {
  return {
      {.names = "-h,--help",
       .help = "Print this help message and exit",
       .manual = std::move(helpManual),
       .bind = HelpFlag<Options>()},
      {.names = "--version",
       .help = "Display program version information and exit",
       .manual = "Print the version and exit.",
       .bind = VersionFlag<Options>(std::move(version))},
  };
}

// One table of the parts, in their order.
template <class Options>
Table<Options> Joined(std::initializer_list<Table<Options>> parts) {
  Table<Options> table;
  for (const Table<Options>& part : parts) table.insert(table.end(), part.begin(), part.end());
  return table;
}

// A flag that sets `field`.
template <class Options>
Bind<Options> Flag(bool Options::*field) {
  return [field](CLI::App& app, const Row<Options>& row, Parsing<Options>& parsing) {
    return app.add_flag(row.names, parsing.options.*field, row.help);
  };
}

// A flag that does `act` to the options.
template <class Options>
Bind<Options> OnFlag(std::function<void(Options&)> act) {
  return [act](CLI::App& app, const Row<Options>& row, Parsing<Options>& parsing) {
    return app.add_flag_callback(
        row.names, [act, &parsing] { act(parsing.options); }, row.help);
  };
}

// A value kept in `field` as CLI11 reads it (an optional field is set only when the option is given).
// A path, an optional one or a list of them is made from the argument's UTF-8 by the platform: CLI11's
// own conversion would read it in Windows' ANSI code page.
template <class Options, class Field>
Bind<Options> Into(Field Options::*field) {
  using Path = std::filesystem::path;
  return [field](CLI::App& app, const Row<Options>& row, Parsing<Options>& parsing) -> CLI::Option* {
    if constexpr (std::is_same_v<Field, Path> || std::is_same_v<Field, std::optional<Path>>) {
      return app.template add_option_function<std::string>(
          row.names, [field, &parsing](const std::string& text) { parsing.options.*field = platform::PathFromUtf8(text); },
          row.help);
    } else if constexpr (std::is_same_v<Field, std::vector<Path>>) {
      return app.template add_option_function<std::vector<std::string>>(
          row.names,
          [field, &parsing](const std::vector<std::string>& texts) {
            std::vector<Path>& paths = parsing.options.*field;
            paths.clear();
            for (const std::string& text : texts) paths.push_back(platform::PathFromUtf8(text));
          },
          row.help);
    } else {
      return app.add_option(row.names, parsing.options.*field, row.help);
    }
  };
}

// A value of type T that `take` puts into the options.
template <class T, class Options>
Bind<Options> Take(std::function<void(const T&, Options&)> take) {
  return [take](CLI::App& app, const Row<Options>& row, Parsing<Options>& parsing) {
    return app.template add_option_function<T>(
        row.names, [take, &parsing](const T& value) { take(value, parsing.options); }, row.help);
  };
}

// A text that `read` puts into the options, or names what is wrong with it (without the program's name).
template <class Options>
Bind<Options> Read(std::function<std::optional<std::string>(const std::string&, Options&)> read) {
  return [read](CLI::App& app, const Row<Options>& row, Parsing<Options>& parsing) {
    return app.template add_option_function<std::string>(
        row.names,
        [read, &parsing](const std::string& text) {
          std::optional<std::string> problem = read(text, parsing.options);
          if (problem && !parsing.problem) parsing.problem = std::move(problem);
        },
        row.help);
  };
}

}  // namespace virdanix::host::options
