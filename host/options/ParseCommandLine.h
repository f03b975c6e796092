#pragma once
// A command line read by its program's table of options.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/options/Program.h"
#include "host/options/OptionTable.h"
#include "host/process/ExitCodes.h"

namespace virdanix::host::options {

// The one place a CLI11 app is made: the program's texts, its complaints in one cut line, and options
// only in the dashed form on every system (a Windows-style /name would take a path for an option).
void PrepareApp(CLI::App& app, const Program& program);
// The row's value name, check and group.
void Describe(CLI::Option& option, const std::string& value, const std::optional<CLI::Validator>& check,
              const std::string& group);
// The row's "needs" and "excludes", now that every option it names is there.
void Relate(CLI::App& app, const std::string& names, const std::vector<std::string>& needs,
            const std::vector<std::string>& excludes);
// The exit code when the process should end after the parse: help, version or CLI11's complaint. The
// arguments are read as UTF-8 on every system (see platform::Utf8Arguments).
std::optional<int> ParseApp(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// What is wrong when the option `names` was given without any of `oneOf`.
std::optional<std::string> MissingCompanion(const CLI::App& app, const std::string& names,
                                            const std::vector<std::string>& oneOf);

// Help and version go to `out`; a bad command line gets one line on `err`, named after the program.
template <class Options>
CommandLine<Options> ParseCommandLine(const Program& program, const Table<Options>& table, int argc,
                                      const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app;
  PrepareApp(app, program);
  Parsing<Options> parsing;
  for (const Row<Options>& row : table) Describe(*row.bind(app, row, parsing), row.value, row.check, row.group);
  for (const Row<Options>& row : table) Relate(app, row.names, row.needs, row.excludes);

  CommandLine<Options> result;
  result.exitCode = ParseApp(app, argc, argv, out, err);
  if (result.exitCode) return result;
  std::optional<std::string> problem;
  for (const Row<Options>& row : table) {
    if (!problem) problem = MissingCompanion(app, row.names, row.needsOneOf);
  }
  if (!problem) problem = parsing.problem;
  if (problem) {
    err << program.name << ": " << *problem << "\n";
    result.exitCode = process::kExitUsage;
    return result;
  }
  result.options = std::move(parsing.options);
  return result;
}

}  // namespace virdanix::host::options
