#pragma once
// System-wide hotkeys on Windows: RegisterHotKey, without auto-repeat, on a thread with its
// own message-only window and message loop, which receives WM_HOTKEY. A press goes to the
// main thread through the injected poster; there the handler is called and a thread is
// started that reads the main key's asynchronous state (GetAsyncKeyState) every 5 ms and
// reports the release once the key is up. One press per physical hold. The registry lock is
// held while the handler runs.

#include <functional>
#include <memory>

#include "platform/hotkeys.h"

namespace sv::win32 {

class Win32Hotkeys : public platform::Hotkeys {
 public:
  using Poster = std::function<void(std::function<void()>)>;

  // Null when the hotkey thread cannot be started.
  static std::unique_ptr<Win32Hotkeys> open(Poster postToMain);
  ~Win32Hotkeys() override;

  Status registerHotkey(const platform::Hotkey& hotkey) override;
  Status unregisterHotkey(const platform::Hotkey& hotkey) override;
  void setHandler(platform::ShortcutHandler handler) override;
  // RegisterHotKey takes no hold of the keyboard: keys sent while a shortcut is held still reach
  // the window in front.
  bool shortcutKeyDown() override { return false; }

  struct Core;

 private:
  explicit Win32Hotkeys(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  std::shared_ptr<Core> core_;
};

}  // namespace sv::win32
