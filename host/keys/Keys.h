#pragma once
// The PC keys a host can press, by the name a key script uses, with the set-1 scan code the keyboard
// sends for them. Extended keys come after the prefix byte E0h.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace virdanix::host::keys {

struct PcKey {
  uint8_t code = 0;  // make code, bit 7 clear
  bool extended = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// Escape, which ends the show: the hosts press it for a user's quit and look for it in a script.
inline constexpr PcKey kEscape{0x01, false};

struct NamedKey {
  std::string_view name;
  PcKey key;
};

// Every key that has a name, in the order --help lists them.
std::span<const NamedKey> NamedKeys();

// The key of a name, ignoring case ("esc", "Esc" and "ESC" are one key).
std::optional<PcKey> FindKey(std::string_view name);

// The bytes the keyboard sends when the key goes down (make) or up (break = make | 80h).
std::vector<uint8_t> KeyBytes(PcKey key, bool down);

}  // namespace virdanix::host::keys
