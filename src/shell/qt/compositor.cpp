#include "shell/qt/compositor.h"

// clang-format off
// Qt first: Xlib's macros (Bool, Status, None) break Qt's headers.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace sv::shell::qt {

namespace {

::Display* qtDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

CompositorWatch& CompositorWatch::instance() {
  static auto* watch = new CompositorWatch();  // lives as long as the process
  return *watch;
}

CompositorWatch::CompositorWatch() : QObject(qGuiApp) {
  ::Display* qt = qtDisplay();
  if (!qt) return;
  // The same display and screen as the application's windows, on a connection whose events are
  // ours alone.
  auto* dpy = XOpenDisplay(XDisplayString(qt));
  if (!dpy) return;
  display_ = dpy;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(qt));
  selection_ = XInternAtom(dpy, name.c_str(), False);
  int errorBase = 0;
  if (XFixesQueryExtension(dpy, &eventBase_, &errorBase)) {
    XFixesSelectSelectionInput(dpy, RootWindow(dpy, DefaultScreen(qt)), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    auto* notifier = new QSocketNotifier(ConnectionNumber(dpy), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
  } else {
    // A server without XFixes: the state at start holds.
    eventBase_ = -1;
  }
  running_ = XGetSelectionOwner(dpy, selection_) != None;
  XFlush(dpy);
}

void CompositorWatch::readEvents() {
  auto* dpy = static_cast<::Display*>(display_);
  bool selectionChanged = false;
  while (XPending(dpy)) {
    XEvent event;
    XNextEvent(dpy, &event);
    if (event.type == eventBase_ + XFixesSelectionNotify) selectionChanged = true;
  }
  if (selectionChanged) recheck();
}

void CompositorWatch::recheck() {
  const bool now = XGetSelectionOwner(static_cast<::Display*>(display_), selection_) != None;
  if (now == running_) return;
  running_ = now;
  emit changed(now);
}

}  // namespace sv::shell::qt
