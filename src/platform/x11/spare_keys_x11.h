#pragma once
// Keys for symbols the keyboard layout lacks: unused keycodes are bound to the wanted symbol
// for a moment and given back afterwards. Clients look a key event's symbol up in their copy
// of the keymap, which they reload after each change, so a keycode is bound anew only after
// it rested a while, rotating over several spare keycodes.

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <vector>

namespace sv::x11 {

class SpareKeys {
 public:
  // A keycode may be rebound this long after its last key event.
  static constexpr std::chrono::milliseconds kSettle{20};

  explicit SpareKeys(::Display* dpy);
  ~SpareKeys();  // waits out the settle and gives every keycode back
  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  // A keycode that types `keysym` without modifiers, bound now if need be; none when the
  // keyboard has no unused keycode.
  std::optional<KeyCode> bind(KeySym keysym);
  // Marks the keycode as just used (a key event was sent).
  void used(KeyCode code);
  // Gives all keycodes back now, after the settle.
  void restoreAll();

 private:
  struct Slot {
    KeyCode code;
    KeySym bound = NoSymbol;
    std::chrono::steady_clock::time_point lastUse{};
  };
  ::Display* dpy_;
  std::vector<Slot> slots_;
  size_t next_ = 0;
  bool changed_ = false;
};

}  // namespace sv::x11
