/*
 * Sets up, runs and checks a CLI11 parse for ParseCommandLine, which calls these in order:
 * PrepareApp, Describe for each row as it is bound, Relate once every option exists, ParseApp, and
 * then MissingCompanion for each row after a parse that did not end the process.
 */
#include "host/options/ParseCommandLine.h"

#include <ostream>

#include "host/process/CliFailure.h"
#include "platform/Program.h"

namespace virdanix::host::options {

void PrepareApp(CLI::App& app, const Program& program) {
  app.name(program.name);
  app.description(program.description);
  app.footer(program.footer);
  app.failure_message(process::CliFailureLine);
  app.allow_windows_style_options(false);
}

void Describe(CLI::Option& option, const std::string& value, const std::optional<CLI::Validator>& check,
              const std::string& group) {
  if (!value.empty()) option.type_name(value);
  if (check) option.check(*check);
  if (!group.empty()) option.group(group);
}

void Relate(CLI::App& app, const std::string& names, const std::vector<std::string>& needs,
            const std::vector<std::string>& excludes) {
  // The option is looked up by its last name: "-f,--force" gives "--force", and a name with no
  // comma, where find_last_of returns npos, is taken whole.
  CLI::Option* const option = app.get_option(names.substr(names.find_last_of(',') + 1));
  for (const std::string& other : needs) option->needs(app.get_option(other));
  for (const std::string& other : excludes) option->excludes(app.get_option(other));
}

std::optional<int> ParseApp(CLI::App& app, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
  std::vector<const char*> texts;
  for (const std::string& argument : arguments) texts.push_back(argument.c_str());
  try {
    app.parse(static_cast<int>(texts.size()), texts.data());
  } catch (const CLI::Success& success) {
    // Help or version: app.exit prints it, and its code is returned.
    return app.exit(success, out, err);
  } catch (const CLI::ParseError& error) {
    app.exit(error, out, err);
    // CLI11's own exit code is replaced by the program's usage code.
    return process::kExitUsage;
  }
  return std::nullopt;
}

std::optional<std::string> MissingCompanion(const CLI::App& app, const std::string& names,
                                            const std::vector<std::string>& oneOf) {
  if (oneOf.empty()) return std::nullopt;
  const CLI::Option* const option = app.get_option(names.substr(names.find_last_of(',') + 1));
  if (!*option) return std::nullopt;
  std::string companions;
  for (const std::string& other : oneOf) {
    // Any one companion given is enough; for {"--a", "--b"} with neither given, the text is "--x
    // needs --a or --b".
    if (*app.get_option(other)) return std::nullopt;
    companions += (companions.empty() ? "" : " or ") + other;
  }
  return option->get_name() + " needs " + companions;
}

}  // namespace virdanix::host::options
