#pragma once
// Keys for symbols the keyboard layout lacks: unused keycodes are bound to the wanted symbol
// for a moment and given back afterwards. Clients look a key event's symbol up in their copy
// of the keymap, which they reload after each change, so a keycode is bound anew only after
// it rested a while, rotating over several spare keycodes.

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace sv::x11 {

class SpareKeys {
 public:
  // A newly bound keycode is used only this long after its keymap change was announced.
  static constexpr std::chrono::milliseconds kSettle{20};
  // A keycode is bound anew only after it rested this long since its last key event: a busy
  // client reads its events late and would look them up in the changed keymap.
  static constexpr std::chrono::milliseconds kRest{150};
  // The keycodes are given back this long after the last key event, for the same reason.
  static constexpr std::chrono::milliseconds kRestoreDelay{500};

  explicit SpareKeys(::Display* dpy);
  ~SpareKeys();  // waits out the restore delay and gives every keycode back
  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  // When a key must be bound anew, among the rested ones the one whose symbol is needed again
  // last (or never) is taken, else the one that rests first; this tells, for a symbol, how
  // soon it is needed again (larger is later).
  using NextUse = std::function<size_t(KeySym)>;

  // A keycode that types `keysym` without modifiers, bound now if need be; none when the
  // keyboard has no unused keycode.
  std::optional<KeyCode> bind(KeySym keysym, const NextUse& nextUse = nullptr);
  // Marks the keycode as just used (a key event was sent).
  void used(KeyCode code);
  // Gives all keycodes back, after the restore delay.
  void restoreAll();

 private:
  struct Slot {
    KeyCode code;
    KeySym bound = NoSymbol;
    std::chrono::steady_clock::time_point lastUse{};
  };
  ::Display* dpy_;
  std::vector<Slot> slots_;
  bool changed_ = false;
};

}  // namespace sv::x11
