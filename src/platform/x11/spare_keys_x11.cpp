#include "platform/x11/spare_keys_x11.h"

#include <thread>

#include "platform/x11/x11_base.h"

namespace sv::x11 {

namespace {
// Enough keycodes that text of many foreign characters rarely waits for the settle.
constexpr size_t kMaxSlots = 8;
}

SpareKeys::SpareKeys(::Display* dpy) : dpy_(dpy) {
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(dpy_, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(dpy_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  if (map == nullptr) return;
  // From the top down: low keycodes are the ones real keyboards send.
  for (int code = maxCode; code >= minCode && slots_.size() < kMaxSlots; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i) {
      if (map[(code - minCode) * perCode + i] != NoSymbol) empty = false;
    }
    if (empty) slots_.push_back(Slot{static_cast<KeyCode>(code)});
  }
  XFree(map);
}

SpareKeys::~SpareKeys() { restoreAll(); }

std::optional<KeyCode> SpareKeys::bind(KeySym keysym) {
  for (Slot& s : slots_) {
    if (s.bound == keysym) return s.code;
  }
  if (slots_.empty()) return std::nullopt;
  Slot& slot = slots_[next_];
  next_ = (next_ + 1) % slots_.size();
  const auto ready = slot.lastUse + kSettle;
  const auto now = std::chrono::steady_clock::now();
  if (slot.bound != NoSymbol && now < ready) std::this_thread::sleep_for(ready - now);
  // The same symbol on both levels, so a held Shift does not change what is typed.
  KeySym syms[2] = {keysym, keysym};
  ErrorTrap trap(dpy_);
  XChangeKeyboardMapping(dpy_, slot.code, 2, syms, 1);
  if (trap.finish()) return std::nullopt;
  slot.bound = keysym;
  changed_ = true;
  return slot.code;
}

void SpareKeys::used(KeyCode code) {
  for (Slot& s : slots_) {
    if (s.code == code) s.lastUse = std::chrono::steady_clock::now();
  }
}

void SpareKeys::restoreAll() {
  if (!changed_) return;
  auto latest = std::chrono::steady_clock::time_point{};
  for (const Slot& s : slots_) latest = std::max(latest, s.lastUse);
  const auto ready = latest + kSettle;
  const auto now = std::chrono::steady_clock::now();
  if (now < ready) std::this_thread::sleep_for(ready - now);
  ErrorTrap trap(dpy_);
  for (Slot& s : slots_) {
    if (s.bound == NoSymbol) continue;
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(dpy_, s.code, 1, &none, 1);
    s.bound = NoSymbol;
  }
  trap.finish();
  changed_ = false;
}

}  // namespace sv::x11
