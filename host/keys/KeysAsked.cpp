#include "host/keys/KeysAsked.h"

#include <algorithm>
#include <string_view>

#include "machine/Vga.h"

namespace virdanix::host::keys {
namespace {

using machine::Vga;

// The characters of the cursor's row left of the cursor.
std::string TextBeforeCursor(const Vga& vga) {
  const unsigned row = vga.CursorRow();
  const unsigned column = vga.CursorColumn();
  if (row >= Vga::kTextRows) return {};
  const auto cells = vga.TextCells().subspan(size_t{row} * Vga::kTextColumns * 2, size_t{column} * 2);
  std::string text;
  for (size_t i = 0; i < cells.size(); i += 2) text += static_cast<char>(cells[i]);
  return text;
}

// "Y/N" -> Y, N; "1-6" -> 1, 2, ..., 6. Each choice is one character or a range of them.
std::vector<std::string> Choices(std::string_view list) {
  std::vector<std::string> keys;
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = std::min(list.find('/', at), list.size());
    const std::string_view choice = list.substr(at, end - at);
    if (choice.size() == 1) {
      keys.emplace_back(choice);
    } else if (choice.size() == 3 && choice[1] == '-' && choice[0] < choice[2]) {
      for (int c = choice[0]; c <= choice[2]; ++c) keys.emplace_back(1, static_cast<char>(c));
    }
    at = end + 1;
  }
  return keys;
}

}  // namespace

std::vector<std::string> KeysAsked(const Vga& vga) {
  if (!vga.IsTextMode()) return {"Esc"};
  const std::string text = TextBeforeCursor(vga);
  // A prompt waits at its end: "[...]" and then nothing but a colon and spaces up to the cursor.
  const size_t close = text.rfind(']');
  if (close == std::string::npos || text.find_first_not_of(": ", close + 1) != std::string::npos) return {};
  const size_t open = text.rfind('[', close);
  if (open == std::string::npos) return {};
  return Choices(std::string_view(text).substr(open + 1, close - open - 1));
}

}  // namespace virdanix::host::keys
