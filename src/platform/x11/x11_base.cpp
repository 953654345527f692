#include "platform/x11/x11_base.h"

#include <X11/Xproto.h>

#include <cstdio>
#include <mutex>

namespace sv::x11 {

namespace {
thread_local ErrorTrap* innermost = nullptr;
[[maybe_unused]] XErrorHandler previous = nullptr;
std::once_flag installed;

void installHandler() {
  std::call_once(installed, [] { previous = XSetErrorHandler(&dispatchError); });
}
}  // namespace

int dispatchError(::Display* dpy, XErrorEvent* ev) {
  for (ErrorTrap* t = innermost; t != nullptr; t = t->outer_) {
    if (t->dpy_ == dpy) {
      if (t->code_ == 0) {
        t->code_ = ev->error_code;
        t->request_ = ev->request_code;
      }
      return 0;
    }
  }
  // Not ours: a connection without a trap. Report it instead of letting Xlib exit the process.
  char text[128] = {0};
  XGetErrorText(dpy, ev->error_code, text, sizeof text);
  std::fprintf(stderr, "X error outside a trap: %s (request %d)\n", text, ev->request_code);
  return 0;
}

void ensureThreads() {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
}

std::unique_ptr<Display> Display::open(const char* name) {
  ensureThreads();
  installHandler();
  ::Display* dpy = XOpenDisplay(name);
  if (dpy == nullptr) return nullptr;
  return std::unique_ptr<Display>(new Display(dpy));
}

Display::~Display() {
  if (dpy_ != nullptr) XCloseDisplay(dpy_);
}

::Window Display::root() const { return DefaultRootWindow(dpy_); }

Atom Display::atom(const char* name, bool onlyIfExists) const {
  return XInternAtom(dpy_, name, onlyIfExists ? True : False);
}

ErrorTrap::ErrorTrap(::Display* dpy) : dpy_(dpy), outer_(innermost) {
  installHandler();
  // Errors of requests made before the trap belong to whoever made them.
  XSync(dpy_, False);
  code_ = 0;
  innermost = this;
}

ErrorTrap::~ErrorTrap() {
  XSync(dpy_, False);
  innermost = outer_;
}

bool ErrorTrap::finish() {
  XSync(dpy_, False);
  return caught();
}

std::string ErrorTrap::message() const {
  if (code_ == 0) return {};
  char text[128] = {0};
  XGetErrorText(dpy_, code_, text, sizeof text);
  std::string out = text;
  const char* req = nullptr;
  switch (request_) {
    case X_GrabKey: req = "X_GrabKey"; break;
    case X_UngrabKey: req = "X_UngrabKey"; break;
    case X_GetProperty: req = "X_GetProperty"; break;
    case X_SetInputFocus: req = "X_SetInputFocus"; break;
    case X_ConfigureWindow: req = "X_ConfigureWindow"; break;
    case X_SendEvent: req = "X_SendEvent"; break;
    default: break;
  }
  if (req != nullptr) out += std::string(" (") + req + ")";
  else out += " (request " + std::to_string(request_) + ")";
  return out;
}

}  // namespace sv::x11
