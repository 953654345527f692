#pragma once
// Our platform-neutral key codes on an X11 keyboard: the keycode of a key's physical position
// (the pages capture positions, not labels), found through the XKB key names, with the key
// symbol as a fallback for keymaps without those names. Also the modifier masks of the
// current keyboard mapping.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace sv::x11 {

// The keycode for one of our key codes on this display's keyboard; none when it has no such key.
std::optional<KeyCode> keycodeFor(::Display* dpy, uint32_t keyCode);

// Modifier masks as the current keyboard mapping assigns them (Alt, Super and Num Lock move
// between Mod1..Mod5 depending on the keymap).
struct ModifierMasks {
  unsigned alt = Mod1Mask;
  unsigned super = Mod4Mask;
  unsigned numLock = Mod2Mask;
};
ModifierMasks modifierMasks(::Display* dpy);

// Our modifier bits (platform::kMod*) as an X modifier mask.
unsigned xModifiers(uint32_t mods, const ModifierMasks& masks);

}  // namespace sv::x11
