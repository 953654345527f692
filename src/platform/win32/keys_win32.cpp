/*
 * Translates key codes and modifier bits into the values RegisterHotKey takes. A key code is first
 * turned into its name, and the name is looked up in a fixed table; rows with a scan code then ask
 * the given layout which virtual key sits at that position, while the others answer from the table
 * alone. Nothing here keeps state, so the result depends on the layout passed in at that moment,
 * and a caller that stores it does not follow a later change of layout.
 */
#include "platform/win32/keys_win32.h"

#include <string_view>

#include "platform/accelerator.h"
#include "platform/hotkeys.h"

namespace sv::win32 {

namespace {

// One row of the table. For a row with scan 0, `vk` is the answer itself; otherwise it serves only
// when the layout has no key for the scan code.
struct KeyPlace {
  std::string_view name;  // our key name
  UINT scan;              // set-1 scan code of its position when the layout decides the key, else 0
  UINT vk;                // its virtual key on a US layout, the fallback
};

// A name means a position on the keyboard (docs/accelerators.md): the keys whose meaning
// changes with the layout go by scan code through the layout; the others have one virtual key.
constexpr KeyPlace kPlaces[] = {
    {"KeyA", 0x1E, 'A'}, {"KeyB", 0x30, 'B'}, {"KeyC", 0x2E, 'C'}, {"KeyD", 0x20, 'D'}, {"KeyE", 0x12, 'E'},
    {"KeyF", 0x21, 'F'}, {"KeyG", 0x22, 'G'}, {"KeyH", 0x23, 'H'}, {"KeyI", 0x17, 'I'}, {"KeyJ", 0x24, 'J'},
    {"KeyK", 0x25, 'K'}, {"KeyL", 0x26, 'L'}, {"KeyM", 0x32, 'M'}, {"KeyN", 0x31, 'N'}, {"KeyO", 0x18, 'O'},
    {"KeyP", 0x19, 'P'}, {"KeyQ", 0x10, 'Q'}, {"KeyR", 0x13, 'R'}, {"KeyS", 0x1F, 'S'}, {"KeyT", 0x14, 'T'},
    {"KeyU", 0x16, 'U'}, {"KeyV", 0x2F, 'V'}, {"KeyW", 0x11, 'W'}, {"KeyX", 0x2D, 'X'}, {"KeyY", 0x15, 'Y'},
    {"KeyZ", 0x2C, 'Z'},
    {"Digit0", 0x0B, '0'}, {"Digit1", 0x02, '1'}, {"Digit2", 0x03, '2'}, {"Digit3", 0x04, '3'},
    {"Digit4", 0x05, '4'}, {"Digit5", 0x06, '5'}, {"Digit6", 0x07, '6'}, {"Digit7", 0x08, '7'},
    {"Digit8", 0x09, '8'}, {"Digit9", 0x0A, '9'},
    {"F1", 0, VK_F1}, {"F2", 0, VK_F2}, {"F3", 0, VK_F3}, {"F4", 0, VK_F4}, {"F5", 0, VK_F5}, {"F6", 0, VK_F6},
    {"F7", 0, VK_F7}, {"F8", 0, VK_F8}, {"F9", 0, VK_F9}, {"F10", 0, VK_F10}, {"F11", 0, VK_F11},
    {"F12", 0, VK_F12}, {"F13", 0, VK_F13}, {"F14", 0, VK_F14}, {"F15", 0, VK_F15}, {"F16", 0, VK_F16},
    {"F17", 0, VK_F17}, {"F18", 0, VK_F18}, {"F19", 0, VK_F19}, {"F20", 0, VK_F20}, {"F21", 0, VK_F21},
    {"F22", 0, VK_F22}, {"F23", 0, VK_F23}, {"F24", 0, VK_F24},
    {"Space", 0, VK_SPACE}, {"Enter", 0, VK_RETURN}, {"Escape", 0, VK_ESCAPE}, {"Tab", 0, VK_TAB},
    {"Backspace", 0, VK_BACK}, {"Delete", 0, VK_DELETE}, {"Insert", 0, VK_INSERT}, {"Home", 0, VK_HOME},
    {"End", 0, VK_END}, {"PageUp", 0, VK_PRIOR}, {"PageDown", 0, VK_NEXT}, {"ArrowUp", 0, VK_UP},
    {"ArrowDown", 0, VK_DOWN}, {"ArrowLeft", 0, VK_LEFT}, {"ArrowRight", 0, VK_RIGHT},
    {"Minus", 0x0C, VK_OEM_MINUS}, {"Equal", 0x0D, VK_OEM_PLUS}, {"BracketLeft", 0x1A, VK_OEM_4},
    {"BracketRight", 0x1B, VK_OEM_6}, {"Backslash", 0x2B, VK_OEM_5}, {"Semicolon", 0x27, VK_OEM_1},
    {"Quote", 0x28, VK_OEM_7}, {"Backquote", 0x29, VK_OEM_3}, {"Comma", 0x33, VK_OEM_COMMA},
    {"Period", 0x34, VK_OEM_PERIOD}, {"Slash", 0x35, VK_OEM_2}, {"IntlBackslash", 0x56, VK_OEM_102},
    {"Numpad0", 0, VK_NUMPAD0}, {"Numpad1", 0, VK_NUMPAD1}, {"Numpad2", 0, VK_NUMPAD2},
    {"Numpad3", 0, VK_NUMPAD3}, {"Numpad4", 0, VK_NUMPAD4}, {"Numpad5", 0, VK_NUMPAD5},
    {"Numpad6", 0, VK_NUMPAD6}, {"Numpad7", 0, VK_NUMPAD7}, {"Numpad8", 0, VK_NUMPAD8},
    {"Numpad9", 0, VK_NUMPAD9}, {"NumpadAdd", 0, VK_ADD}, {"NumpadSubtract", 0, VK_SUBTRACT},
    {"NumpadMultiply", 0, VK_MULTIPLY}, {"NumpadDivide", 0, VK_DIVIDE}, {"NumpadDecimal", 0, VK_DECIMAL},
    // Windows gives the keypad's Enter the virtual key of the main Enter key.
    {"NumpadEnter", 0, VK_RETURN},
    {"PrintScreen", 0, VK_SNAPSHOT}, {"ScrollLock", 0, VK_SCROLL}, {"Pause", 0, VK_PAUSE},
    {"ContextMenu", 0, VK_APPS},
    {"AudioVolumeMute", 0, VK_VOLUME_MUTE}, {"AudioVolumeDown", 0, VK_VOLUME_DOWN},
    {"AudioVolumeUp", 0, VK_VOLUME_UP}, {"MediaTrackNext", 0, VK_MEDIA_NEXT_TRACK},
    {"MediaTrackPrevious", 0, VK_MEDIA_PREV_TRACK}, {"MediaPlayPause", 0, VK_MEDIA_PLAY_PAUSE},
    {"MediaStop", 0, VK_MEDIA_STOP},
};

}  // namespace

// Two names can give the same virtual key, as "Enter" and "NumpadEnter" do, so callers must
// compare the results, not the key codes, to find a clash.
std::optional<UINT> virtualKeyFor(uint32_t keyCode, HKL layout) {
  const std::string_view name = platform::keyNameOf(keyCode);
  if (name.empty()) return std::nullopt;
  for (const KeyPlace& place : kPlaces) {
    if (place.name != name) continue;
    if (place.scan != 0) {
      // On a French layout "KeyQ" (scan 0x10) gives 'A', the key printed at that position, where a
      // US layout gives 'Q'. MapVirtualKeyExW answers 0 when it has no translation, and the row's
      // own key is used then.
      if (UINT vk = MapVirtualKeyExW(place.scan, MAPVK_VSC_TO_VK, layout); vk != 0) return vk;
    }
    return place.vk;
  }
  // The code has a name but no row here. The hotkey thread reports this as a key missing from the
  // keyboard, so a newly named key needs a row in the table too.
  return std::nullopt;
}

// Bits other than these four are dropped; Control with Shift gives MOD_CONTROL | MOD_SHIFT.
// MOD_NOREPEAT is left to the registration call, so the hotkey code can compare two results
// directly when it looks for duplicates.
UINT hotkeyModifiers(uint32_t mods) {
  UINT out = 0;
  if (mods & platform::kModAlt) out |= MOD_ALT;
  if (mods & platform::kModControl) out |= MOD_CONTROL;
  if (mods & platform::kModShift) out |= MOD_SHIFT;
  if (mods & platform::kModSuper) out |= MOD_WIN;
  return out;
}

}  // namespace sv::win32
