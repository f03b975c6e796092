#include "platform/Program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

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

std::wstring Wide(const char* text) {
  const int size = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}
}  // namespace

std::filesystem::path ProgramPath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) return {};
    if (size < name.size()) return name.substr(0, size);
    name.resize(name.size() * 2);
  }
}

void HandOver(const std::filesystem::path& name, char** argv) {
  std::filesystem::path program = name;
  if (!program.has_extension()) program += ".exe";  // Windows starts a program by its whole name
  std::wstring commandLine = Quoted(program.wstring());
  for (char** argument = argv + 1; *argument != nullptr; ++argument) commandLine += L" " + Quoted(Wide(*argument));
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

void HandOver(const std::filesystem::path& program, char** argv) { ::execv(program.c_str(), argv); }

#endif

}  // namespace virdanix::platform
