#pragma once
// System-wide hotkeys on X11: passive key grabs on the root window, one for each state of the
// lock keys (Num Lock, Caps Lock), so a shortcut fires whatever locks are on.
//
// Threads: one thread owns the grabbing connection; it makes every grab and ungrab (so their
// errors are seen on the thread that made them) and reads the key events. A press goes to the
// main thread through the injected poster; there the handler is called and a thread is started
// that reports the release once the main key is up: when the grab's own KeyRelease arrives, or
// when polling the key state every 5 ms on a connection of its own finds the key up. A press whose
// key is up already by the time the main thread gets to it is followed by its release right
// there. Auto-repeat never reaches the handler: one press per physical hold, and the hold ends
// with the grab's KeyRelease, so a new tap counts even while the main thread is busy. When a
// release thread cannot be started, the release is reported from the main thread once the
// KeyRelease arrives. The registry lock is held while the handler runs.

#include <functional>
#include <memory>

#include "platform/hotkeys.h"

namespace sv::x11 {

class X11Hotkeys : public platform::Hotkeys {
 public:
  using Poster = std::function<void(std::function<void()>)>;

  // Starts a detached thread; throws std::system_error when it cannot.
  using ThreadStarter = std::function<void(std::function<void()>)>;

  // Null when the display cannot be opened. `startThread` replaces how release threads are
  // started (tests); by default std::thread.
  static std::unique_ptr<X11Hotkeys> open(Poster postToMain, const char* displayName = nullptr,
                                          ThreadStarter startThread = {});
  ~X11Hotkeys() override;

  Status registerHotkey(const platform::Hotkey& hotkey) override;
  Status unregisterHotkey(const platform::Hotkey& hotkey) override;
  void setHandler(platform::ShortcutHandler handler) override;
  // While the main key of one of our grabs is down, the server hands every key event to this
  // program (the grab is active until the key comes up), whichever window has the focus.
  bool shortcutKeyDown() override;

  struct Core;

 private:
  explicit X11Hotkeys(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

}  // namespace sv::x11
