#include "platform/x11/spare_keys_x11.h"

#include <X11/keysym.h>
#include <poll.h>

#include <map>
#include <thread>

#include "platform/x11/x11_base.h"

namespace sv::x11 {

namespace {
// Every unused keycode is a slot: each new binding costs a keymap reload in every client.
constexpr size_t kMaxSlots = 64;
constexpr auto kNotifyLimit = std::chrono::milliseconds(200);

// Waits until this connection has been told of the keymap change of `code`: the server has
// then told every client, and a key event sent afterwards reaches them after the news.
void awaitMappingNotify(::Display* dpy, KeyCode code) {
  const auto deadline = std::chrono::steady_clock::now() + kNotifyLimit;
  while (true) {
    XEvent ev{};
    while (XCheckTypedEvent(dpy, MappingNotify, &ev)) {
      const XMappingEvent& m = ev.xmapping;
      if (m.request == MappingKeyboard && code >= m.first_keycode && code < m.first_keycode + m.count) return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}
}  // namespace

SpareKeys& SpareKeys::forDisplay(const std::string& name) {
  static std::mutex poolsMutex;
  // Never destroyed: a keyboard simulator may still end while the process exits.
  static auto* pools = new std::map<std::string, std::unique_ptr<SpareKeys>>();
  std::lock_guard lock(poolsMutex);
  std::unique_ptr<SpareKeys>& pool = (*pools)[name];
  if (!pool) pool.reset(new SpareKeys(name));
  return *pool;
}

SpareKeys::SpareKeys(std::string name) : name_(std::move(name)) {}

void SpareKeys::join() {
  std::lock_guard lock(mutex_);
  ++users_;
  // With nothing bound, the keymap may have changed since the last scan (a new layout).
  if (!changed_) scan();
}

void SpareKeys::leave() {
  std::unique_lock lock(mutex_);
  if (--users_ > 0) return;
  // Given back only once the last key event rested; a user who joins meanwhile keeps them.
  while (changed_) {
    auto latest = std::chrono::steady_clock::time_point{};
    for (const Slot& s : slots_) latest = std::max(latest, s.lastUse);
    const auto ready = latest + kRestoreDelay;
    const auto now = std::chrono::steady_clock::now();
    if (now >= ready) {
      restoreAll();
      break;
    }
    lock.unlock();
    std::this_thread::sleep_for(ready - now);
    lock.lock();
    if (users_ > 0) return;
  }
  // Idle: no connection is kept (the display may end, or another server take its name).
  slots_.clear();
  display_.reset();
  dpy_ = nullptr;
}

void SpareKeys::scan() {
  if (!display_) {
    display_ = Display::open(name_.c_str());
    if (!display_) return;
    dpy_ = display_->get();
    // The server tells a client that uses XKB of keymap changes only through XKB events,
    // which Xlib hands on as MappingNotify once it has loaded the keyboard description; a
    // lookup loads it.
    XKeysymToKeycode(dpy_, XK_space);
  }
  slots_.clear();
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

std::set<KeyCode> SpareKeys::keycodes() {
  std::lock_guard lock(mutex_);
  std::set<KeyCode> out;
  for (const Slot& s : slots_) out.insert(s.code);
  return out;
}

SpareKeys::Outcome SpareKeys::strike(KeySym keysym, const NextUse& nextUse, const Strike& send) {
  std::lock_guard lock(mutex_);
  if (!display_) scan();
  Slot* slot = bind(keysym, nextUse);
  if (slot == nullptr) return Outcome::NoFreeKey;
  const bool sent = send(slot->code);
  slot->lastUse = std::chrono::steady_clock::now();
  return sent ? Outcome::Sent : Outcome::SendFailed;
}

SpareKeys::Slot* SpareKeys::bind(KeySym keysym, const NextUse& nextUse) {
  for (Slot& s : slots_) {
    if (s.bound == keysym) return &s;
  }
  if (slots_.empty()) return nullptr;
  // A free slot, else among the rested ones the one needed again last, else the one that
  // rests first.
  Slot* chosen = nullptr;
  for (Slot& s : slots_) {
    if (s.bound == NoSymbol) {
      chosen = &s;
      break;
    }
  }
  if (chosen == nullptr) {
    const auto now = std::chrono::steady_clock::now();
    size_t latest = 0;
    for (Slot& s : slots_) {
      if (now < s.lastUse + kRest) continue;
      const size_t when = nextUse ? nextUse(s.bound) : 0;
      if (chosen == nullptr || when > latest || (when == latest && s.lastUse < chosen->lastUse)) {
        chosen = &s;
        latest = when;
      }
    }
    if (chosen == nullptr) {
      for (Slot& s : slots_) {
        if (chosen == nullptr || s.lastUse < chosen->lastUse) chosen = &s;
      }
    }
  }
  Slot& slot = *chosen;
  const auto ready = slot.lastUse + kRest;
  const auto now = std::chrono::steady_clock::now();
  if (slot.bound != NoSymbol && now < ready) std::this_thread::sleep_for(ready - now);
  // The same symbol on both levels, so a held Shift does not change what is typed.
  KeySym syms[2] = {keysym, keysym};
  ErrorTrap trap(dpy_);
  // News of earlier changes (the pool's own restores) must not pass for news of this one.
  XEvent stale{};
  while (XCheckTypedEvent(dpy_, MappingNotify, &stale)) {
  }
  XChangeKeyboardMapping(dpy_, slot.code, 2, syms, 1);
  if (trap.finish()) return nullptr;
  slot.bound = keysym;
  changed_ = true;
  // Clients reload their keymap when told of the change; a key sent at once can overtake
  // the reload and be read with the old keymap.
  awaitMappingNotify(dpy_, slot.code);
  std::this_thread::sleep_for(kSettle);
  return &slot;
}

void SpareKeys::restoreAll() {
  if (!changed_ || dpy_ == nullptr) return;
  // Each change makes every client reload its keymap (and window managers grab their keys
  // again): runs of neighbouring slots are given back in one change each.
  std::set<KeyCode> codes;
  for (Slot& s : slots_) {
    codes.insert(s.code);
    s.bound = NoSymbol;
  }
  ErrorTrap trap(dpy_);
  for (auto it = codes.begin(); it != codes.end();) {
    const KeyCode first = *it;
    KeyCode last = first;
    while (++it != codes.end() && *it == last + 1) last = *it;
    const std::vector<KeySym> none(size_t(last - first + 1), NoSymbol);
    XChangeKeyboardMapping(dpy_, first, 1, const_cast<KeySym*>(none.data()), last - first + 1);
  }
  trap.finish();
  changed_ = false;
}

}  // namespace sv::x11
