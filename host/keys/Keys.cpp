/*
 * Holds the table of named PC keys and answers three questions about it: the whole list, a key by
 * name, and the bytes of a key change. FindKey scans kNamedKeys in order, comparing names without
 * regard to case. KeyBytes turns a PcKey into its make or break sequence, with the prefix byte for
 * extended keys.
 */
#include "host/keys/Keys.h"

#include <array>

#include "host/process/IgnoringCase.h"

namespace virdanix::host::keys {
namespace {

// Plain and Extended only build a PcKey, so each table entry shows whether the key needs the
// prefix byte.
constexpr PcKey Plain(uint8_t code) { return PcKey{code, false}; }
constexpr PcKey Extended(uint8_t code) { return PcKey{code, true}; }

// The order of entries is the order NamedKeys returns. FindKey stops at the first match, so a name
// listed twice would resolve to its first entry. Distinct names may share a code and differ only
// in the extended flag, as Kp0 and Insert do.
constexpr std::array kNamedKeys{
    NamedKey{"Esc", kEscape},            NamedKey{"Enter", Plain(0x1C)},
    NamedKey{"Space", Plain(0x39)},      NamedKey{"Tab", Plain(0x0F)},
    NamedKey{"Backspace", Plain(0x0E)},
    NamedKey{"A", Plain(0x1E)},          NamedKey{"B", Plain(0x30)},
    NamedKey{"C", Plain(0x2E)},          NamedKey{"D", Plain(0x20)},
    NamedKey{"E", Plain(0x12)},          NamedKey{"F", Plain(0x21)},
    NamedKey{"G", Plain(0x22)},          NamedKey{"H", Plain(0x23)},
    NamedKey{"I", Plain(0x17)},          NamedKey{"J", Plain(0x24)},
    NamedKey{"K", Plain(0x25)},          NamedKey{"L", Plain(0x26)},
    NamedKey{"M", Plain(0x32)},          NamedKey{"N", Plain(0x31)},
    NamedKey{"O", Plain(0x18)},          NamedKey{"P", Plain(0x19)},
    NamedKey{"Q", Plain(0x10)},          NamedKey{"R", Plain(0x13)},
    NamedKey{"S", Plain(0x1F)},          NamedKey{"T", Plain(0x14)},
    NamedKey{"U", Plain(0x16)},          NamedKey{"V", Plain(0x2F)},
    NamedKey{"W", Plain(0x11)},          NamedKey{"X", Plain(0x2D)},
    NamedKey{"Y", Plain(0x15)},          NamedKey{"Z", Plain(0x2C)},
    NamedKey{"1", Plain(0x02)},          NamedKey{"2", Plain(0x03)},
    NamedKey{"3", Plain(0x04)},          NamedKey{"4", Plain(0x05)},
    NamedKey{"5", Plain(0x06)},          NamedKey{"6", Plain(0x07)},
    NamedKey{"7", Plain(0x08)},          NamedKey{"8", Plain(0x09)},
    NamedKey{"9", Plain(0x0A)},          NamedKey{"0", Plain(0x0B)},
    NamedKey{"F1", Plain(0x3B)},         NamedKey{"F2", Plain(0x3C)},
    NamedKey{"F3", Plain(0x3D)},         NamedKey{"F4", Plain(0x3E)},
    NamedKey{"F5", Plain(0x3F)},         NamedKey{"F6", Plain(0x40)},
    NamedKey{"F7", Plain(0x41)},         NamedKey{"F8", Plain(0x42)},
    NamedKey{"F9", Plain(0x43)},         NamedKey{"F10", Plain(0x44)},
    NamedKey{"F11", Plain(0x57)},        NamedKey{"F12", Plain(0x58)},
    NamedKey{"Up", Extended(0x48)},      NamedKey{"Down", Extended(0x50)},
    NamedKey{"Left", Extended(0x4B)},    NamedKey{"Right", Extended(0x4D)},
    NamedKey{"Home", Extended(0x47)},    NamedKey{"End", Extended(0x4F)},
    NamedKey{"PageUp", Extended(0x49)},  NamedKey{"PageDown", Extended(0x51)},
    NamedKey{"Insert", Extended(0x52)},  NamedKey{"Delete", Extended(0x53)},
    NamedKey{"Shift", Plain(0x2A)},      NamedKey{"RightShift", Plain(0x36)},
    NamedKey{"Ctrl", Plain(0x1D)},       NamedKey{"RightCtrl", Extended(0x1D)},
    NamedKey{"Alt", Plain(0x38)},        NamedKey{"RightAlt", Extended(0x38)},
    NamedKey{"CapsLock", Plain(0x3A)},   NamedKey{"NumLock", Plain(0x45)},
    NamedKey{"ScrollLock", Plain(0x46)},
    NamedKey{"Minus", Plain(0x0C)},      NamedKey{"Equals", Plain(0x0D)},
    NamedKey{"LeftBracket", Plain(0x1A)}, NamedKey{"RightBracket", Plain(0x1B)},
    NamedKey{"Semicolon", Plain(0x27)},  NamedKey{"Apostrophe", Plain(0x28)},
    NamedKey{"Grave", Plain(0x29)},      NamedKey{"Backslash", Plain(0x2B)},
    NamedKey{"Comma", Plain(0x33)},      NamedKey{"Period", Plain(0x34)},
    NamedKey{"Slash", Plain(0x35)},
    NamedKey{"Kp0", Plain(0x52)},        NamedKey{"Kp1", Plain(0x4F)},
    NamedKey{"Kp2", Plain(0x50)},        NamedKey{"Kp3", Plain(0x51)},
    NamedKey{"Kp4", Plain(0x4B)},        NamedKey{"Kp5", Plain(0x4C)},
    NamedKey{"Kp6", Plain(0x4D)},        NamedKey{"Kp7", Plain(0x47)},
    NamedKey{"Kp8", Plain(0x48)},        NamedKey{"Kp9", Plain(0x49)},
    NamedKey{"KpPeriod", Plain(0x53)},   NamedKey{"KpPlus", Plain(0x4E)},
    NamedKey{"KpMinus", Plain(0x4A)},    NamedKey{"KpMultiply", Plain(0x37)},
    NamedKey{"KpDivide", Extended(0x35)}, NamedKey{"KpEnter", Extended(0x1C)},
};

}  // namespace

// The array converts to a span over static storage, so the span stays valid for the whole program.
std::span<const NamedKey> NamedKeys() { return kNamedKeys; }

std::optional<PcKey> FindKey(std::string_view name) {
  for (const NamedKey& named : kNamedKeys) {
    // Returns the first entry whose name matches; no match over the whole table gives nullopt, and
    // ReadKeyScript then reports the token.
    if (process::SameIgnoringCase(named.name, name)) return named.key;
  }
  return std::nullopt;
}

std::vector<uint8_t> KeyBytes(PcKey key, bool down) {
  // Setting bit 7 turns the make code into the break code. Since PcKey keeps bit 7 clear, the two
  // differ only there. The cast brings the result back to a byte after integer promotion.
  const auto code = static_cast<uint8_t>(down ? key.code : key.code | 0x80);
  // Extended keys send the prefix before the code both going down and going up, so Delete released
  // gives two bytes: the prefix, then its code with bit 7 set.
  if (key.extended) return {0xE0, code};
  return {code};
}

}  // namespace virdanix::host::keys
