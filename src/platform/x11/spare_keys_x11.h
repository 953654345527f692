#pragma once
// Keys for symbols the keyboard layout lacks: unused keycodes are bound to the wanted symbol
// for a moment and given back afterwards. Clients look a key event's symbol up in their copy
// of the keymap, which they reload after each change, so a keycode is bound anew only after
// it rested a while, rotating over several spare keycodes.
//
// One pool per display serves the whole process: keyboard simulators of overlapping
// insertions (and the focus tap) would otherwise scan for the same unused keycodes and rebind
// each other's keys between a binding and its key event.

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sv::x11 {

class Display;

class SpareKeys {
 public:
  // A newly bound keycode is used only this long after its keymap change was announced.
  static constexpr std::chrono::milliseconds kSettle{20};
  // A keycode is bound anew only after it rested this long since its last key event: a busy
  // client reads its events late and would look them up in the changed keymap.
  static constexpr std::chrono::milliseconds kRest{150};
  // The keycodes are given back this long after the last key event, for the same reason.
  static constexpr std::chrono::milliseconds kRestoreDelay{500};

  // The pool of the display of that name (DisplayString of a connection to it), made on first
  // use; it holds a connection of its own while it has users.
  static SpareKeys& forDisplay(const std::string& name);

  SpareKeys(const SpareKeys&) = delete;
  SpareKeys& operator=(const SpareKeys&) = delete;

  // A user (a keyboard simulator) joins before it types and leaves when it ends; the last one
  // to leave gives every keycode back, after the restore delay, and closes the connection.
  void join();
  void leave();

  // When a key must be bound anew, among the rested ones the one whose symbol is needed again
  // last (or never) is taken, else the one that rests first; this tells, for a symbol, how
  // soon it is needed again (larger is later).
  using NextUse = std::function<size_t(KeySym)>;
  // Sends the key events of a keycode on the user's own connection and syncs it, so that the
  // server has them before the pool may bind the keycode anew; false when sending failed.
  using Strike = std::function<bool(KeyCode)>;
  enum class Outcome { Sent, NoFreeKey, SendFailed };

  // Binds a keycode to `keysym` (without modifiers) if none is bound to it yet and strikes it,
  // while no other user can bind that keycode anew.
  Outcome strike(KeySym keysym, const NextUse& nextUse, const Strike& send);

  // The keycodes the pool binds: their symbols come and go, so a layout read leaves them out.
  std::set<KeyCode> keycodes();

 private:
  explicit SpareKeys(std::string name);
  struct Slot {
    KeyCode code;
    KeySym bound = NoSymbol;
    std::chrono::steady_clock::time_point lastUse{};
  };
  void scan();
  Slot* bind(KeySym keysym, const NextUse& nextUse);
  void restoreAll();

  std::string name_;
  std::mutex mutex_;
  std::unique_ptr<Display> display_;
  ::Display* dpy_ = nullptr;
  std::vector<Slot> slots_;
  int users_ = 0;
  bool changed_ = false;
};

}  // namespace sv::x11
