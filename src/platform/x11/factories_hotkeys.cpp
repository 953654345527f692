/*
 * Passes each call to the `open` of the matching X11 class and returns the result as its platform
 * interface, so callers need no X11 class.
 */
#include "platform/x11/factories_hotkeys.h"

#include "platform/x11/hotkeys_x11.h"
#include "platform/x11/keystate_x11.h"
#include "platform/x11/monitors_x11.h"

namespace sv::x11 {

std::unique_ptr<platform::Hotkeys> makeHotkeys(std::function<void(std::function<void()>)> postToMain) {
  return X11Hotkeys::open(std::move(postToMain));
}

std::unique_ptr<platform::Monitors> makeMonitors() { return X11Monitors::open(); }

std::unique_ptr<platform::KeyState> makeKeyState() { return X11KeyState::open(); }

}  // namespace sv::x11
