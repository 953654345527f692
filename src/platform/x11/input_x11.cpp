#include "platform/x11/input_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "common/utf8.h"
#include "platform/x11/paste_keys_x11.h"
#include "platform/x11/spare_keys_x11.h"
#include "platform/x11/x11_base.h"

#undef Status

namespace sv::x11 {

namespace {

struct Stroke {
  KeyCode code = 0;
  bool shift = false;
};

// How long keys the user still holds (Control of a shortcut, say) may delay typing: typed
// while they are down, letters would reach the target as shortcuts.
constexpr auto kHeldModifierLimit = std::chrono::seconds(3);
constexpr auto kHeldModifierPoll = std::chrono::milliseconds(10);

constexpr const char* kModifierNames[8] = {"Shift", "Lock", "Control", "Mod1", "Mod2", "Mod3", "Mod4", "Mod5"};

// Typing is computed for a keyboard without locked or latched modifiers: Caps Lock (or Shift
// Lock) would invert letters, Num Lock change keypad keys, a latched modifier change the first
// key. While it lives they are cleared; at its end they are set again as they were.
class LocksCleared {
 public:
  explicit LocksCleared(::Display* dpy) : dpy_(dpy) {
    XkbStateRec state{};
    if (XkbGetState(dpy_, XkbUseCoreKbd, &state) != Success) return;
    locked_ = state.locked_mods;
    latched_ = state.latched_mods;
    if (locked_ != 0) XkbLockModifiers(dpy_, XkbUseCoreKbd, locked_, 0);
    if (latched_ != 0) XkbLatchModifiers(dpy_, XkbUseCoreKbd, latched_, 0);
  }
  ~LocksCleared() {
    if (locked_ != 0) XkbLockModifiers(dpy_, XkbUseCoreKbd, locked_, locked_);
    if (latched_ != 0) XkbLatchModifiers(dpy_, XkbUseCoreKbd, latched_, latched_);
    XSync(dpy_, False);
  }
  LocksCleared(const LocksCleared&) = delete;
  LocksCleared& operator=(const LocksCleared&) = delete;

 private:
  ::Display* dpy_;
  unsigned locked_ = 0;
  unsigned latched_ = 0;
};

// The keysym X11 uses for a code point.
KeySym keysymOf(char32_t cp) {
  switch (cp) {
    case U'\t': return XK_Tab;
    case U'\n':
    case U'\r': return XK_Return;
    case U'\b': return XK_BackSpace;
    default: break;
  }
  // Latin-1 keysyms equal their code points; the rest are the Unicode keysyms.
  if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<KeySym>(cp);
  return static_cast<KeySym>(0x01000000 | cp);
}

}  // namespace

std::vector<char32_t> codePointsToType(std::string_view utf8) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    if (const auto cp = utf8::decodeLoose(utf8, i)) {
      out.push_back(*cp);
    } else {
      out.push_back(utf8::kReplacement);
      ++i;
    }
  }
  return out;
}

struct X11InputSimulator::Impl {
  std::unique_ptr<Display> display;
  ::Display* dpy = nullptr;
  // The process-wide spare keys of this display, joined while the simulator lives.
  SpareKeys* spare = nullptr;
  // Keysym -> key and Shift level in the keyboard group in use, as it was at creation.
  std::map<KeySym, Stroke> layout;
  std::set<KeyCode> held;

  // The symbols of the keyboard group in use, on the plain and the Shift level. The spare keys
  // are left out: another insertion may bind them anew at any moment.
  void readLayout() {
    const std::set<KeyCode> spareCodes = spare->keycodes();
    XkbStateRec state{};
    XkbDescPtr desc = nullptr;
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) == Success) {
      desc = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    }
    if (desc == nullptr) return readCoreLayout(spareCodes);
    // Lowest keycodes win: they are the keys of real keyboards (the loop runs downwards).
    for (int code = desc->max_key_code; code >= desc->min_key_code; --code) {
      if (spareCodes.count(static_cast<KeyCode>(code)) != 0) continue;
      const int groups = XkbKeyNumGroups(desc, code);
      if (groups == 0) continue;
      // A key with fewer groups wraps the group number, as the server does by default.
      const int group = state.group % groups;
      const int width = XkbKeyGroupWidth(desc, code, group);
      const KeySym level0 = XkbKeySymEntry(desc, code, 0, group);
      KeySym level1 = NoSymbol;
      const XkbKeyTypePtr type = XkbKeyKeyType(desc, code, group);
      for (int i = 0; type != nullptr && i < type->map_count; ++i) {
        const XkbKTMapEntryRec& entry = type->map[i];
        if (entry.active && entry.mods.mask == ShiftMask && entry.level < width) {
          level1 = XkbKeySymEntry(desc, code, entry.level, group);
        }
      }
      if (level1 != NoSymbol) layout[level1] = Stroke{static_cast<KeyCode>(code), true};
      if (level0 != NoSymbol) layout[level0] = Stroke{static_cast<KeyCode>(code), false};
    }
    XkbFreeKeyboard(desc, 0, True);
  }

  // Without XKB: the first group of the core keyboard mapping.
  void readCoreLayout(const std::set<KeyCode>& spareCodes) {
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(dpy, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (map == nullptr) return;
    for (int code = maxCode; code >= minCode; --code) {
      if (spareCodes.count(static_cast<KeyCode>(code)) != 0) continue;
      const KeySym* syms = map + (code - minCode) * perCode;
      KeySym level0 = perCode > 0 ? syms[0] : NoSymbol;
      KeySym level1 = perCode > 1 ? syms[1] : NoSymbol;
      if (level1 == NoSymbol && level0 != NoSymbol) {
        // A single letter stands for its lower and upper case.
        KeySym lower = 0, upper = 0;
        XConvertCase(level0, &lower, &upper);
        if (lower != upper) level0 = lower, level1 = upper;
      }
      if (level1 != NoSymbol) layout[level1] = Stroke{static_cast<KeyCode>(code), true};
      if (level0 != NoSymbol) layout[level0] = Stroke{static_cast<KeyCode>(code), false};
    }
    XFree(map);
  }

  std::optional<KeyCode> named(KeySym sym) {
    auto it = layout.find(sym);
    if (it != layout.end() && !it->second.shift) return it->second.code;
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code == 0) return std::nullopt;
    return code;
  }

  sv::Status send(KeyCode code, bool down) {
    if (XTestFakeKeyEvent(dpy, code, down ? True : False, CurrentTime) == 0) {
      return error("the keyboard event could not be sent");
    }
    if (down) held.insert(code);
    else held.erase(code);
    XFlush(dpy);
    return {};
  }

  // The modifier bits that the keys this simulator holds down set.
  unsigned heldModifiers() {
    if (held.empty()) return 0;
    XModifierKeymap* map = XGetModifierMapping(dpy);
    if (map == nullptr) return 0;
    unsigned mask = 0;
    for (int mod = 0; mod < 8; ++mod) {
      for (int i = 0; i < map->max_keypermod; ++i) {
        if (held.count(map->modifiermap[mod * map->max_keypermod + i]) != 0) mask |= 1u << mod;
      }
    }
    XFreeModifiermap(map);
    return mask;
  }

  // Waits until the modifier keys that others hold down (the user still holding Control or
  // Shift of a shortcut) are up. XTest cannot release another device's keys, and with them
  // down a typed letter would reach the target as a shortcut or in the wrong case.
  sv::Status awaitOthersModifiersUp() {
    const unsigned ours = heldModifiers();
    const auto deadline = std::chrono::steady_clock::now() + kHeldModifierLimit;
    while (true) {
      XkbStateRec state{};
      if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success) return {};
      const unsigned others = state.base_mods & ~ours;
      if (others == 0) return {};
      if (std::chrono::steady_clock::now() >= deadline) {
        std::string names;
        for (int mod = 0; mod < 8; ++mod) {
          if ((others & (1u << mod)) == 0) continue;
          if (!names.empty()) names += ", ";
          names += kModifierNames[mod];
        }
        return error("keys were not sent while modifier keys are held down (" + names + ")");
      }
      std::this_thread::sleep_for(kHeldModifierPoll);
    }
  }

  // Presses and releases the key that types `sym`, with Shift when its level needs it or
  // `addShift` asks for it (a shortcut), binding a spare key if the layout has none.
  sv::Status strike(KeySym sym, char32_t cp, const SpareKeys::NextUse& nextUse, bool addShift = false) {
    auto it = layout.find(sym);
    if (it != layout.end()) return strokeWithShift(it->second.code, it->second.shift || addShift);
    // The pool binds the key on a connection of its own: the key events still queued on this
    // one reach the server first, or the keymap change can overtake them (a Qt program then
    // reads the modifier state anew and types a Shift+letter sent before it small).
    XSync(dpy, False);
    sv::Status sent;
    const SpareKeys::Outcome outcome = spare->strike(sym, nextUse, [&](KeyCode code) {
      sent = strokeWithShift(code, addShift);
      XSync(dpy, False);
      return static_cast<bool>(sent);
    });
    if (outcome == SpareKeys::Outcome::NoFreeKey) {
      char text[64];
      std::snprintf(text, sizeof text, "no free key to type U+%04X", static_cast<unsigned>(cp));
      return error(text);
    }
    return sent;
  }

  sv::Status strokeWithShift(KeyCode code, bool withShift) {
    std::optional<KeyCode> shift;
    if (withShift) {
      shift = named(XK_Shift_L);
      if (!shift) return error("the keyboard has no Shift key");
      if (sv::Status s = send(*shift, true); !s) return s;
    }
    sv::Status result = send(code, true);
    if (result) result = send(code, false);
    if (shift) {
      sv::Status ignored = send(*shift, false);
    }
    return result;
  }
};

sv::Result<std::unique_ptr<platform::InputSimulator>> X11InputSimulator::create(const char* displayName) {
  auto impl = std::make_unique<Impl>();
  impl->display = Display::open(displayName);
  if (!impl->display) return error("cannot open the X display for keyboard input");
  impl->dpy = impl->display->get();
  int event = 0, err = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(impl->dpy, &event, &err, &major, &minor)) {
    return error("the X server does not offer the XTest extension for keyboard input");
  }
  impl->spare = &SpareKeys::forDisplay(DisplayString(impl->dpy));
  impl->spare->join();
  impl->readLayout();
  return std::unique_ptr<platform::InputSimulator>(new X11InputSimulator(std::move(impl)));
}

X11InputSimulator::X11InputSimulator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11InputSimulator::~X11InputSimulator() {
  // Release what is still down, then let the spare keys be given back after their rest.
  const std::set<KeyCode> held = impl_->held;
  for (KeyCode code : held) {
    sv::Status ignored = impl_->send(code, false);
  }
  XSync(impl_->dpy, False);
  impl_->spare->leave();
}

sv::Status X11InputSimulator::typeText(const std::string& utf8) {
  if (sv::Status s = impl_->awaitOthersModifiersUp(); !s) return s;
  const LocksCleared locks(impl_->dpy);
  const std::vector<char32_t> text = codePointsToType(utf8);
  // Where each symbol occurs, so that a spare key is taken from the symbol needed again last.
  std::map<KeySym, std::vector<size_t>> positions;
  for (size_t i = 0; i < text.size(); ++i) positions[keysymOf(text[i])].push_back(i);
  for (size_t i = 0; i < text.size(); ++i) {
    const SpareKeys::NextUse nextUse = [&](KeySym sym) -> size_t {
      auto it = positions.find(sym);
      if (it == positions.end()) return SIZE_MAX;
      auto next = std::upper_bound(it->second.begin(), it->second.end(), i);
      return next == it->second.end() ? SIZE_MAX : *next;
    };
    if (sv::Status s = impl_->strike(keysymOf(text[i]), text[i], nextUse); !s) return s;
  }
  XSync(impl_->dpy, False);
  return {};
}

namespace {
KeySym keysymOf(platform::InputKey key) {
  switch (key) {
    case platform::InputKey::Shift: return XK_Shift_L;
    case platform::InputKey::Return: return XK_Return;
    case platform::InputKey::Control: return XK_Control_L;
  }
  return NoSymbol;
}

const char* nameOf(platform::InputKey key) {
  switch (key) {
    case platform::InputKey::Shift: return "Shift";
    case platform::InputKey::Return: return "Return";
    case platform::InputKey::Control: return "Control";
  }
  return "?";
}
}  // namespace

sv::Status X11InputSimulator::press(platform::InputKey key) {
  std::optional<KeyCode> code = impl_->named(keysymOf(key));
  if (!code) return error(std::string("the keyboard has no ") + nameOf(key) + " key");
  if (sv::Status s = impl_->awaitOthersModifiersUp(); !s) return s;
  return impl_->send(*code, true);
}

sv::Status X11InputSimulator::release(platform::InputKey key) {
  std::optional<KeyCode> code = impl_->named(keysymOf(key));
  if (!code) return error(std::string("the keyboard has no ") + nameOf(key) + " key");
  sv::Status s = impl_->send(*code, false);
  XSync(impl_->dpy, False);
  return s;
}

sv::Status X11InputSimulator::click(platform::InputKey key) {
  if (sv::Status s = press(key); !s) return s;
  return release(key);
}

sv::Status X11InputSimulator::clickCharacter(char32_t ch) {
  if (sv::Status s = impl_->awaitOthersModifiersUp(); !s) return s;
  const LocksCleared locks(impl_->dpy);
  // The key that types the character without Shift, so a held Control makes e.g. Ctrl+V.
  const KeySym sym = keysymOf(ch);
  auto it = impl_->layout.find(sym);
  bool addShift = false;
  const std::optional<KeyCode> control = impl_->named(XK_Control_L);
  if (ch == U'v' && control && impl_->held.count(*control) != 0) {
    // The paste chord: the key that pastes in the window in front.
    const std::optional<WindowClass> target = focusedWindowClass(impl_->dpy);
    const PasteKey key = target ? pasteKeyOf(target->klass) : PasteKey::ControlV;
    if (key == PasteKey::Neither) {
      return error("the terminal " + target->klass + " pastes with neither Ctrl+V nor Ctrl+Shift+V");
    }
    addShift = key == PasteKey::ControlShiftV;
  }
  sv::Status s = it != impl_->layout.end() ? impl_->strokeWithShift(it->second.code, addShift)
                                           : impl_->strike(sym, ch, nullptr, addShift);
  XSync(impl_->dpy, False);
  return s;
}

}  // namespace sv::x11
