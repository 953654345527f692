/*
 * Sends window-manager and shape requests straight to the X server over Qt's own connection. Each
 * public function fetches that connection first and returns without effect when there is none or
 * the window id is 0. Each ends with a flush, since Xlib would otherwise hold the request in its
 * buffer. Activation also needs a timestamp, which comes over a second connection opened on first
 * use.
 */
#include "shell/qt/x11_state.h"

// clang-format off
// Qt first: Xlib's macros (Bool, Status, None) break Qt's headers.
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/x11/x11_base.h"
// clang-format on

#include <vector>

namespace sv::shell::qt::x11 {

namespace {

::Display* display() {
  // The native interface is null when Qt runs on another platform, such as Wayland.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// A connection of our own for reading the server's time: Qt owns the event queue of its own.
struct TimeSource {
  ::Display* dpy = nullptr;
  ::Window probe = 0;
};

TimeSource& timeSource() {
  static TimeSource source = [] {
    TimeSource s;
    s.dpy = XOpenDisplay(nullptr);
    if (!s.dpy) return s;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    // The probe is an input-only window that is not mapped here, so it shows nothing. It selects
    // property changes because those events carry the server's time.
    s.probe = XCreateWindow(s.dpy, DefaultRootWindow(s.dpy), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    return s;
  }();
  return source;
}

bool hasShape(::Display* dpy) {
  // Asked once and kept; this holds because the callers all pass Qt's connection.
  static const bool has = [dpy] {
    int eventBase = 0, errorBase = 0;
    return XShapeQueryExtension(dpy, &eventBase, &errorBase) != 0;
  }();
  return has;
}

Time serverTime() {
  TimeSource& s = timeSource();
  // Without the second connection the request goes out with CurrentTime in place of a real
  // timestamp.
  if (!s.dpy) return CurrentTime;
  return sv::x11::serverTime(s.dpy, s.probe);
}

}  // namespace

void activate(uint64_t window) {
  ::Display* dpy = display();
  if (!dpy || window == 0) return;
  sv::x11::requestActivation(dpy, window, sv::x11::ActivationSource::Application, serverTime());
  XFlush(dpy);
}

void setBoundingShape(uint64_t window, const std::vector<PixelRect>& rects) {
  ::Display* dpy = display();
  if (!dpy || window == 0 || !hasShape(dpy)) return;
  std::vector<XRectangle> list;
  list.reserve(rects.size());
  // The protocol's rectangles are 16-bit: x and y must fit -32768 to 32767, width and height 0 to
  // 65535.
  for (const PixelRect& r : rects)
    list.push_back({short(r.x), short(r.y), static_cast<unsigned short>(r.width),
                    static_cast<unsigned short>(r.height)});
  // YXBanded promises the server an order: sorted by y, then x, with rectangles of one band
  // sharing y and height. Callers must pass them that way. ShapeSet replaces the former shape
  // instead of adding to it.
  XShapeCombineRectangles(dpy, window, ShapeBounding, 0, 0, list.data(), int(list.size()), ShapeSet,
                          YXBanded);
  XFlush(dpy);
}

void clearBoundingShape(uint64_t window) {
  ::Display* dpy = display();
  if (!dpy || window == 0 || !hasShape(dpy)) return;
  // A mask of None removes the shape, whereas an empty rectangle list would set an empty one.
  XShapeCombineMask(dpy, window, ShapeBounding, 0, 0, None, ShapeSet);
  XFlush(dpy);
}

void setNetWmState(uint64_t window, bool mapped, const char* state, bool on) {
  ::Display* dpy = display();
  if (!dpy || window == 0) return;
  const Atom netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
  const Atom atom = XInternAtom(dpy, state, False);
  // Once a window is mapped the window manager maintains this property, so a change is requested
  // by a message to the root window.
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
  // The present atoms are read first because the write below replaces the whole property and would
  // drop the other states.
  if (XGetWindowProperty(dpy, window, netWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      // Xlib returns 32-bit items as an array of longs, which is the size of Atom even where a
      // long has 8 bytes.
      const auto* list = reinterpret_cast<const Atom*>(data);
      atoms.assign(list, list + count);
    }
    XFree(data);
  }
  // Erasing first serves both cases: switching on an atom that is already listed leaves it there
  // once, and switching off just omits it.
  std::erase(atoms, atom);
  if (on) atoms.push_back(atom);
  XChangeProperty(dpy, window, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
  XFlush(dpy);
}

}  // namespace sv::shell::qt::x11
