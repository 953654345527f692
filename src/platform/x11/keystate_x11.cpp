#include "platform/x11/keystate_x11.h"

#include <X11/keysym.h>

namespace sv::x11 {

namespace {
KeySym symOf(platform::Key key) {
  switch (key) {
    case platform::Key::ControlL: return XK_Control_L;
    case platform::Key::ControlR: return XK_Control_R;
    case platform::Key::ShiftL: return XK_Shift_L;
    case platform::Key::ShiftR: return XK_Shift_R;
    case platform::Key::AltL: return XK_Alt_L;
    case platform::Key::AltR: return XK_Alt_R;
    case platform::Key::SuperL: return XK_Super_L;
    case platform::Key::SuperR: return XK_Super_R;
  }
  return NoSymbol;
}
}  // namespace

std::unique_ptr<X11KeyState> X11KeyState::open(const char* displayName) {
  auto display = Display::open(displayName);
  if (display == nullptr) return nullptr;
  return std::unique_ptr<X11KeyState>(new X11KeyState(std::move(display)));
}

bool X11KeyState::isDown(platform::Key key) {
  std::lock_guard lock(mutex_);
  ::Display* dpy = display_->get();
  // The keymap may change while the program runs (a layout switch, a key remapped): Xlib's copy
  // of it follows only the change notices it has read, and this connection reads no events
  // otherwise.
  while (XPending(dpy) > 0) {
    XEvent ev{};
    XNextEvent(dpy, &ev);
    if (ev.type == MappingNotify) XRefreshKeyboardMapping(&ev.xmapping);
  }
  KeyCode keycode = XKeysymToKeycode(dpy, symOf(key));
  if (keycode == 0) return false;
  char keys[32];
  XQueryKeymap(dpy, keys);
  return (keys[keycode / 8] & (1 << (keycode % 8))) != 0;
}

}  // namespace sv::x11
