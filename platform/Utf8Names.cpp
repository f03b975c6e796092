/*
 * Converts between UTF-8 text and paths. On Windows this goes through wide characters, and
 * elsewhere the bytes pass unchanged. PathFromUtf8 tries strict UTF-8 first and falls back to the
 * ANSI code page for bytes that are not valid UTF-8. Utf8Text encodes the path's wide characters
 * as UTF-8.
 */
#include "platform/Utf8Names.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace virdanix::platform {

#ifdef _WIN32

namespace {
// `text` in wide characters through `codePage`; empty when `flags` refuses its bytes.
std::wstring Widened(std::string_view text, UINT codePage, DWORD flags) {
  // Empty text returns at once, since a zero length cannot be measured.
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // The first call only measures. A size of 0 means refused, and the empty result tells the caller
  // so.
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}
}  // namespace

std::filesystem::path PathFromUtf8(std::string_view text) {
  std::wstring wide = Widened(text, CP_UTF8, MB_ERR_INVALID_CHARS);
  // An empty result from strict UTF-8 retries with the ANSI code page without flags. Empty text
  // stays empty either way.
  if (wide.empty()) wide = Widened(text, CP_ACP, 0);
  return wide;
}

std::string Utf8Text(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  // Measure first, then convert into a string of exactly that size.
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  }
  return text;
}

#else

// Paths here are bytes, so UTF-8 text passes through as it is.
std::filesystem::path PathFromUtf8(std::string_view text) { return std::filesystem::path(text); }

std::string Utf8Text(const std::filesystem::path& path) { return path.string(); }

#endif

}  // namespace virdanix::platform
