#include "platform/x11/x11_base.h"

#include <X11/Xatom.h>
#include <X11/Xproto.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace sv::x11 {

namespace {
thread_local ErrorTrap* innermost = nullptr;
// The handler ours replaced: errors of connections without a trap are its own.
std::atomic<XErrorHandler> replaced{nullptr};
// Xlib's own handler, which ends the process on any error: never handed an error.
XErrorHandler xlibDefault = nullptr;
std::thread::id mainThread;

std::atomic<bool> lost{false};
std::mutex askMutex;
std::function<void()> askMain;
// How long a thread that met the lost display leaves the end to the main thread.
constexpr auto kMainThreadGrace = std::chrono::seconds(5);

int onIOError(::Display*) {
  lost = true;
  if (std::this_thread::get_id() == mainThread) endForLostDisplay();
  static std::atomic<bool> asked{false};
  if (!asked.exchange(true)) {
    std::function<void()> ask;
    {
      std::lock_guard lock(askMutex);
      ask = askMain;
    }
    if (ask) ask();
  }
  // Returning would let Xlib end the process from this thread with exit(), whose destructors
  // would run under the threads still at work: this one waits for the main thread's end.
  std::this_thread::sleep_for(kMainThreadGrace);
  endForLostDisplay();
}

void endOnExit(int status, void*) {
  if (displayLost()) endForLostDisplay();
  std::fflush(nullptr);
  _exit(status);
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
  // Not ours: a connection without a trap belongs to whoever installed the handler we replaced;
  // Xlib's default would end the process, so such an error is only reported.
  const XErrorHandler next = replaced.load();
  if (next != nullptr && next != xlibDefault && next != &dispatchError) return next(dpy, ev);
  char text[128] = {0};
  XGetErrorText(dpy, ev->error_code, text, sizeof text);
  std::fprintf(stderr, "X error outside a trap: %s (request %d)\n", text, ev->request_code);
  return 0;
}

void ensureThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    mainThread = std::this_thread::get_id();
    // Setting no handler installs Xlib's default; setting the old one back answers its address.
    const XErrorHandler before = XSetErrorHandler(nullptr);
    xlibDefault = XSetErrorHandler(before);
    installHandlers();
  });
}

void installHandlers() {
  const XErrorHandler before = XSetErrorHandler(&dispatchError);
  if (before != &dispatchError) replaced = before;
  XSetIOErrorHandler(&onIOError);
}

void setDisplayLostHandler(std::function<void()> askMainThread) {
  std::lock_guard lock(askMutex);
  askMain = std::move(askMainThread);
}

void endForLostDisplay() {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::fputs("The X display went away: Sottovox ends.\n", stderr);
  std::fflush(nullptr);
  _exit(kDisplayLostExit);
}

bool displayLost() {
  if (lost) return true;
  ::Display* probe = XOpenDisplay(nullptr);
  if (probe == nullptr) return true;
  XCloseDisplay(probe);
  return false;
}

void endExitWithoutTeardown() {
  static std::once_flag once;
  std::call_once(once, [] { on_exit(&endOnExit, nullptr); });
}

std::unique_ptr<Display> Display::open(const char* name) {
  ensureThreads();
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
  ensureThreads();
  installHandlers();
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

Time serverTime(::Display* dpy, ::Window window) {
  const Atom atom = XInternAtom(dpy, "_SOTTOVOX_TIME", False);
  XChangeProperty(dpy, window, atom, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent ev{};
  XWindowEvent(dpy, window, PropertyChangeMask, &ev);
  return ev.xproperty.time;
}

void requestActivation(::Display* dpy, ::Window window, ActivationSource source, Time time, ::Window current) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(dpy, kNetActiveWindow, False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(source);
  ev.xclient.data.l[1] = static_cast<long>(time);
  ev.xclient.data.l[2] = static_cast<long>(current);
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

}  // namespace sv::x11
