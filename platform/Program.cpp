#include "platform/Program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#ifdef _WIN32
// shellapi.h needs what windows.h defines first
#include <windows.h>
#include <shellapi.h>
#endif

#include "platform/Utf8Names.h"

namespace virdanix::platform {

#ifdef _WIN32

namespace {
// One argument as the C runtime of the started program splits its command line again: quoted when it
// has a space, a tab or a quote, with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// Whether `argv` holds what the C runtime gave main (a copy of its own list, so compared by content).
bool IsOwnArgumentList(int argc, const char* const* argv) {
  if (argc != __argc) return false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], __argv[i]) != 0) return false;
  }
  return true;
}
}  // namespace

std::vector<std::string> Utf8Arguments(int argc, const char* const* argv) {
  if (IsOwnArgumentList(argc, argv)) {
    int count = 0;
    if (wchar_t** const wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
      std::vector<std::string> arguments;
      for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(std::filesystem::path(wide[i])));
      ::LocalFree(wide);
      return arguments;
    }
  }
  return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path ProgramPath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return {};
    if (size < name.size()) return name.substr(0, size);
    name.resize(name.size() * 2);
  }
}

void HandOver(const std::filesystem::path& name, const std::vector<std::string>& arguments) {
  std::filesystem::path program = name;
  if (!program.has_extension()) program += ".exe";  // Windows starts a program by its whole name
  std::wstring commandLine = Quoted(program.wstring());
  for (size_t i = 1; i < arguments.size(); ++i) commandLine += L" " + Quoted(PathFromUtf8(arguments[i]).native());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    errno = ::GetLastError() == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
    return;
  }
  ::CloseHandle(process.hThread);
  // Ctrl+C reaches both programs: the video program stops and says how, and this one waits for it.
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  std::exit(static_cast<int>(code));
}

#else

std::filesystem::path ProgramPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::vector<std::string> Utf8Arguments(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void HandOver(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
}

#endif

}  // namespace virdanix::platform
