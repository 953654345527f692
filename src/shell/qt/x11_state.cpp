#include "shell/qt/x11_state.h"

// clang-format off
// Qt first: Xlib's macros (Bool, Status, None) break Qt's headers.
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#include <vector>

namespace sv::shell::qt::x11 {

namespace {

::Display* display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

void setNetWmState(uint64_t window, bool mapped, const char* state, bool on) {
  ::Display* dpy = display();
  if (!dpy || window == 0) return;
  const Atom netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
  const Atom atom = XInternAtom(dpy, state, False);
  if (mapped) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = netWmState;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    ev.xclient.data.l[1] = long(atom);
    ev.xclient.data.l[3] = 1;  // from an application
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
    return;
  }
  std::vector<Atom> atoms;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, window, netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const auto* list = reinterpret_cast<const Atom*>(data);
      atoms.assign(list, list + count);
    }
    XFree(data);
  }
  std::erase(atoms, atom);
  if (on) atoms.push_back(atom);
  XChangeProperty(dpy, window, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
  XFlush(dpy);
}

}  // namespace sv::shell::qt::x11
