// Our headers before Xlib's: Xlib defines Status as a macro.
#include "platform/accelerator.h"
#include "platform/hotkeys.h"
#include "platform/x11/keys_x11.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <string_view>

namespace sv::x11 {

namespace {

// Ties one key name to its physical position and to a symbol to fall back on. The two can
// disagree: on a German layout position AD06 carries z, so looking up KeyY by "AD06" finds the key
// where a US keyboard has Y, while looking up XK_y finds the key labelled y, elsewhere. The
// position is therefore tried first. Entries with a null xkbName, the volume and media keys, are
// looked up by symbol alone.
struct KeyPlace {
  std::string_view name;    // our key name
  const char* xkbName;      // XKB key name of its position, or null
  KeySym sym;               // its symbol on a US layout, the fallback
};

// Positions follow the XKB key names of a PC keyboard (AE = digit row, AD/AC/AB = the letter
// rows from top to bottom).
constexpr KeyPlace kPlaces[] = {
    {"KeyA", "AC01", XK_a}, {"KeyB", "AB05", XK_b}, {"KeyC", "AB03", XK_c}, {"KeyD", "AC03", XK_d},
    {"KeyE", "AD03", XK_e}, {"KeyF", "AC04", XK_f}, {"KeyG", "AC05", XK_g}, {"KeyH", "AC06", XK_h},
    {"KeyI", "AD08", XK_i}, {"KeyJ", "AC07", XK_j}, {"KeyK", "AC08", XK_k}, {"KeyL", "AC09", XK_l},
    {"KeyM", "AB07", XK_m}, {"KeyN", "AB06", XK_n}, {"KeyO", "AD09", XK_o}, {"KeyP", "AD10", XK_p},
    {"KeyQ", "AD01", XK_q}, {"KeyR", "AD04", XK_r}, {"KeyS", "AC02", XK_s}, {"KeyT", "AD05", XK_t},
    {"KeyU", "AD07", XK_u}, {"KeyV", "AB04", XK_v}, {"KeyW", "AD02", XK_w}, {"KeyX", "AB02", XK_x},
    {"KeyY", "AD06", XK_y}, {"KeyZ", "AB01", XK_z},
    {"Digit0", "AE10", XK_0}, {"Digit1", "AE01", XK_1}, {"Digit2", "AE02", XK_2}, {"Digit3", "AE03", XK_3},
    {"Digit4", "AE04", XK_4}, {"Digit5", "AE05", XK_5}, {"Digit6", "AE06", XK_6}, {"Digit7", "AE07", XK_7},
    {"Digit8", "AE08", XK_8}, {"Digit9", "AE09", XK_9},
    {"F1", "FK01", XK_F1}, {"F2", "FK02", XK_F2}, {"F3", "FK03", XK_F3}, {"F4", "FK04", XK_F4},
    {"F5", "FK05", XK_F5}, {"F6", "FK06", XK_F6}, {"F7", "FK07", XK_F7}, {"F8", "FK08", XK_F8},
    {"F9", "FK09", XK_F9}, {"F10", "FK10", XK_F10}, {"F11", "FK11", XK_F11}, {"F12", "FK12", XK_F12},
    {"F13", "FK13", XK_F13}, {"F14", "FK14", XK_F14}, {"F15", "FK15", XK_F15}, {"F16", "FK16", XK_F16},
    {"F17", "FK17", XK_F17}, {"F18", "FK18", XK_F18}, {"F19", "FK19", XK_F19}, {"F20", "FK20", XK_F20},
    {"F21", "FK21", XK_F21}, {"F22", "FK22", XK_F22}, {"F23", "FK23", XK_F23}, {"F24", "FK24", XK_F24},
    {"Space", "SPCE", XK_space}, {"Enter", "RTRN", XK_Return}, {"Escape", "ESC", XK_Escape},
    {"Tab", "TAB", XK_Tab}, {"Backspace", "BKSP", XK_BackSpace}, {"Delete", "DELE", XK_Delete},
    {"Insert", "INS", XK_Insert}, {"Home", "HOME", XK_Home}, {"End", "END", XK_End},
    {"PageUp", "PGUP", XK_Prior}, {"PageDown", "PGDN", XK_Next}, {"ArrowUp", "UP", XK_Up},
    {"ArrowDown", "DOWN", XK_Down}, {"ArrowLeft", "LEFT", XK_Left}, {"ArrowRight", "RGHT", XK_Right},
    {"Minus", "AE11", XK_minus}, {"Equal", "AE12", XK_equal}, {"BracketLeft", "AD11", XK_bracketleft},
    {"BracketRight", "AD12", XK_bracketright}, {"Backslash", "BKSL", XK_backslash},
    {"Semicolon", "AC10", XK_semicolon}, {"Quote", "AC11", XK_apostrophe}, {"Backquote", "TLDE", XK_grave},
    {"Comma", "AB08", XK_comma}, {"Period", "AB09", XK_period}, {"Slash", "AB10", XK_slash},
    {"IntlBackslash", "LSGT", XK_less},
    {"Numpad0", "KP0", XK_KP_0}, {"Numpad1", "KP1", XK_KP_1}, {"Numpad2", "KP2", XK_KP_2},
    {"Numpad3", "KP3", XK_KP_3}, {"Numpad4", "KP4", XK_KP_4}, {"Numpad5", "KP5", XK_KP_5},
    {"Numpad6", "KP6", XK_KP_6}, {"Numpad7", "KP7", XK_KP_7}, {"Numpad8", "KP8", XK_KP_8},
    {"Numpad9", "KP9", XK_KP_9}, {"NumpadAdd", "KPAD", XK_KP_Add}, {"NumpadSubtract", "KPSU", XK_KP_Subtract},
    {"NumpadMultiply", "KPMU", XK_KP_Multiply}, {"NumpadDivide", "KPDV", XK_KP_Divide},
    {"NumpadDecimal", "KPDL", XK_KP_Decimal}, {"NumpadEnter", "KPEN", XK_KP_Enter},
    {"PrintScreen", "PRSC", XK_Print}, {"ScrollLock", "SCLK", XK_Scroll_Lock}, {"Pause", "PAUS", XK_Pause},
    {"ContextMenu", "COMP", XK_Menu},
    {"AudioVolumeMute", nullptr, XF86XK_AudioMute}, {"AudioVolumeDown", nullptr, XF86XK_AudioLowerVolume},
    {"AudioVolumeUp", nullptr, XF86XK_AudioRaiseVolume}, {"MediaTrackNext", nullptr, XF86XK_AudioNext},
    {"MediaTrackPrevious", nullptr, XF86XK_AudioPrev}, {"MediaPlayPause", nullptr, XF86XK_AudioPlay},
    {"MediaStop", nullptr, XF86XK_AudioStop},
};

// Searches the server's key names for one position and gives none when the names cannot be read or
// no key bears that name. The keyboard description is fetched anew on each call, so the answer
// follows the keymap in force.
std::optional<KeyCode> keycodeByXkbName(::Display* dpy, const char* xkbName) {
  // With 0 for the parts wanted, this brings little more than the keycode range; XkbGetNames then
  // fills in the names on the same description.
  XkbDescPtr xkb = XkbGetMap(dpy, 0, XkbUseCoreKbd);
  if (xkb == nullptr) return std::nullopt;
  std::optional<KeyCode> found;
  if (XkbGetNames(dpy, XkbKeyNamesMask | XkbKeyAliasesMask, xkb) == Success && xkb->names != nullptr &&
      xkb->names->keys != nullptr) {
    // An alias (MENU for COMP, say) names the real key.
    const char* real = xkbName;
    // With no matching alias, real stays the name asked for. A match points into xkb, so it must
    // be used before the description is freed.
    for (int i = 0; i < xkb->names->num_key_aliases; ++i) {
      const XkbKeyAliasRec& a = xkb->names->key_aliases[i];
      if (std::strncmp(a.alias, xkbName, XkbKeyNameLength) == 0) real = a.real;
    }
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; ++kc) {
      // XKB names are fixed fields of four bytes with no terminator when full, as "AC01" is, so a
      // plain strcmp would read on into the next name. Shorter ones such as "UP" are padded with
      // zeros and compare equal at the terminator.
      if (std::strncmp(xkb->names->keys[kc].name, real, XkbKeyNameLength) == 0) {
        found = static_cast<KeyCode>(kc);
        break;
      }
    }
  }
  // True frees the whole description with its names; found holds a plain number and outlives it.
  XkbFreeKeyboard(xkb, 0, True);
  return found;
}

// Finds the modifier bit that the key carrying sym is bound to, or 0 when it is bound to none. The
// map has eight rows, Shift, Lock, Control and Mod1 to Mod5, each of max_keypermod keycodes. With
// four per row, a match at index 13 is row 3, slot 1, which gives 1 << 3 = 8, Mod1Mask.
unsigned maskOf(XModifierKeymap* map, ::Display* dpy, KeySym sym) {
  KeyCode kc = XKeysymToKeycode(dpy, sym);
  // Unused slots of the map hold keycode 0, so a symbol that no key carries would otherwise match
  // the first empty slot and report that row's modifier.
  if (kc == 0 || map == nullptr) return 0;
  for (int mod = 0; mod < 8; ++mod) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (map->modifiermap[mod * map->max_keypermod + i] == kc) return 1u << mod;
    }
  }
  return 0;
}

}  // namespace

// Goes from key code to name, from name to table entry, and from there to a keycode, by position
// first and by symbol second. A key code whose name is not in the table gives none.
std::optional<KeyCode> keycodeFor(::Display* dpy, uint32_t keyCode) {
  std::string_view name = platform::keyNameOf(keyCode);
  for (const KeyPlace& p : kPlaces) {
    if (p.name != name) continue;
    if (p.xkbName != nullptr) {
      // A keymap without this position name is no failure yet: the symbol below still gets its
      // turn.
      if (auto kc = keycodeByXkbName(dpy, p.xkbName)) return kc;
    }
    KeyCode kc = XKeysymToKeycode(dpy, p.sym);
    // Xlib answers 0 for a symbol that no key carries; real keycodes start at 8.
    if (kc != 0) return kc;
    return std::nullopt;
  }
  return std::nullopt;
}

ModifierMasks modifierMasks(::Display* dpy) {
  ModifierMasks masks;
  XModifierKeymap* map = XGetModifierMapping(dpy);
  // Alt and Super keep their usual Mod1 and Mod4 when the mapping does not bind them. Num Lock
  // below is assigned in any case, so its mask becomes 0, no bit at all, when it is unbound.
  if (unsigned m = maskOf(map, dpy, XK_Alt_L)) masks.alt = m;
  if (unsigned m = maskOf(map, dpy, XK_Super_L)) masks.super = m;
  masks.numLock = maskOf(map, dpy, XK_Num_Lock);
  if (map != nullptr) XFreeModifiermap(map);
  return masks;
}

// Shift and Control have fixed bits in X, while Alt and Super take theirs from masks. Shift with
// Alt on Mod1 gives 1 | 8 = 9. Bits of mods other than these four are dropped.
unsigned xModifiers(uint32_t mods, const ModifierMasks& masks) {
  unsigned out = 0;
  if (mods & platform::kModShift) out |= ShiftMask;
  if (mods & platform::kModControl) out |= ControlMask;
  if (mods & platform::kModAlt) out |= masks.alt;
  if (mods & platform::kModSuper) out |= masks.super;
  return out;
}

}  // namespace sv::x11
