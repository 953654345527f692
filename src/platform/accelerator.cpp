/*
 * Translates between shortcut text such as "Ctrl+Shift+F8" and a Hotkey of modifier bits, key code
 * and id. parseAccelerator splits the text at '+', looks up the leading parts with modifierOf and
 * the last one with keyCodeOf, and stops at the first problem with a message that names it.
 * acceleratorText goes the other way through keyNameOf. Both directions rest on the order of one
 * constant name table, so no state changes at run time.
 */
#include "platform/accelerator.h"

#include <array>
#include <cctype>
#include <vector>

namespace sv::platform {

namespace {

// Key names as browsers report a key's physical position (KeyboardEvent.code), which is what
// the pages capture. A key's code is its place in this list, starting at 1; append only, so
// that codes never change.
constexpr std::array kKeyNames = {
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL",
    "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX",
    "KeyY", "KeyZ",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp",
    "PageDown", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
    "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote", "Backquote",
    "Comma", "Period", "Slash", "IntlBackslash",
    "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7",
    "Numpad8", "Numpad9", "NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide",
    "NumpadDecimal", "NumpadEnter",
    "PrintScreen", "ScrollLock", "Pause", "ContextMenu",
    "AudioVolumeMute", "AudioVolumeDown", "AudioVolumeUp", "MediaTrackNext", "MediaTrackPrevious",
    "MediaPlayPause", "MediaStop",
};
static_assert(kKeyNames.size() < 256, "key codes are 8-bit");

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char may hold
    // for non-ASCII bytes.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

struct ModifierName {
  const char* name;
  uint32_t bit;
};

// Several spellings share one bit, so "CmdOrCtrl" and "Ctrl" give the same hotkey.
constexpr ModifierName kModifierNames[] = {
    {"CommandOrControl", kModControl}, {"CmdOrCtrl", kModControl}, {"Control", kModControl},
    {"Ctrl", kModControl},             {"Alt", kModAlt},           {"Option", kModAlt},
    {"Shift", kModShift},              {"Super", kModSuper},       {"Meta", kModSuper},
};

std::optional<uint32_t> modifierOf(std::string_view part) {
  for (const auto& m : kModifierNames) {
    if (equalsIgnoreCase(part, m.name)) return m.bit;
  }
  return std::nullopt;
}

}  // namespace

// Full names are tried first, ignoring case; nullopt means the name is unknown. Codes start at 1,
// which leaves 0 free to mean no key in keyNameOf.
std::optional<uint32_t> keyCodeOf(std::string_view name) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    if (equalsIgnoreCase(name, kKeyNames[i])) return static_cast<uint32_t>(i + 1);
  }
  // A single letter or digit, as typed by hand ("Ctrl+A", "Alt+1").
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 1);
    // Must match the table, where the 26 letters come first and Digit0 follows: "1" gives 26 + 1 +
    // 1 = 28, the code of "Digit1".
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(26 + (c - '0') + 1);
  }
  return std::nullopt;
}

std::string_view keyNameOf(uint32_t code) {
  if (code == 0 || code > kKeyNames.size()) return {};
  return kKeyNames[code - 1];
}

Result<Hotkey> parseAccelerator(std::string_view text) {
  std::string_view whole = trim(text);
  if (whole.empty()) return error("the shortcut is empty");

  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t plus = whole.find('+', start);
    // Empty parts are kept on purpose, so "Ctrl++A" and "Ctrl+" can be reported below. As '+'
    // always separates, it cannot name a key itself.
    parts.push_back(trim(whole.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }

  Hotkey hotkey;
  // Stops before the last part, which must be the key; a lone "F8" skips the loop and has no
  // modifiers.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty()) return error("\"" + std::string(whole) + "\" has an empty part between '+' signs");
    auto bit = modifierOf(parts[i]);
    if (!bit) {
      return error("unknown modifier \"" + std::string(parts[i]) +
                   "\" (use CommandOrControl, Control, Ctrl, Alt, Shift, Super or Meta)");
    }
    // Or-ing makes order and repetition irrelevant: "Ctrl+Control+A" equals "Ctrl+A".
    hotkey.mods |= *bit;
  }

  std::string_view last = parts.back();
  if (last.empty()) return error("\"" + std::string(whole) + "\" ends with '+' but names no key");
  // Tested before the key lookup, so "Ctrl+Shift" gets this message and not the one about an
  // unknown key.
  if (modifierOf(last)) return error("\"" + std::string(whole) + "\" names only modifiers; add a key such as F8");
  auto key = keyCodeOf(last);
  if (!key) return error("unknown key \"" + std::string(last) + "\"");
  hotkey.key = *key;
  // Modifiers sit above bit 15 and the key below, so equal combinations get equal ids however they
  // were typed. F8 has code 26 + 10 + 8 = 44, which fills the low part.
  hotkey.id = (hotkey.mods << 16) | hotkey.key;
  return hotkey;
}

// Writes modifiers in a fixed order and the key by its table name, so "shift+ctrl+a" reads
// "Ctrl+Shift+KeyA". parseAccelerator accepts that text again, but not the "key N" form used for a
// code outside the table.
std::string acceleratorText(const Hotkey& hotkey) {
  std::string out;
  if (hotkey.mods & kModControl) out += "Ctrl+";
  if (hotkey.mods & kModAlt) out += "Alt+";
  if (hotkey.mods & kModShift) out += "Shift+";
  if (hotkey.mods & kModSuper) out += "Super+";
  std::string_view name = keyNameOf(hotkey.key);
  out += name.empty() ? "key " + std::to_string(hotkey.key) : std::string(name);
  return out;
}

}  // namespace sv::platform
