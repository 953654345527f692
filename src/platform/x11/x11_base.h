#pragma once
// Shared ground of the X11 layer: display connections that worker threads may open, a scoped
// error trap, the end of the process when the display goes away, the server's time and the
// window manager's activation request. Xlib's error handlers are
// process-wide: ours routes each error to the innermost trap of the calling thread for that
// display and hands every other error to the handler it replaced.

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/x11/factories_process.h"

namespace sv::x11 {

int dispatchError(::Display* dpy, XErrorEvent* ev);

// Whether the display has gone away: a connection of ours broke, or it cannot be reached anew.
bool displayLost();

// An owned connection to the display named by $DISPLAY (or the given name).
class Display {
 public:
  static std::unique_ptr<Display> open(const char* name = nullptr);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  ::Display* get() const { return dpy_; }
  ::Window root() const;
  // The atom of a name, cached per connection by Xlib.
  Atom atom(const char* name, bool onlyIfExists = false) const;

 private:
  explicit Display(::Display* dpy) : dpy_(dpy) {}
  ::Display* dpy_;
};

// Catches the X errors that requests on `dpy` cause while the trap lives on this thread.
// finish() syncs with the server, so errors of asynchronous requests are seen too.
class ErrorTrap {
 public:
  explicit ErrorTrap(::Display* dpy);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Syncs and reports whether any error was caught; the first error code is kept.
  bool finish();
  bool caught() const { return code_ != 0; }
  unsigned char code() const { return code_; }
  unsigned char requestCode() const { return request_; }
  // A readable text of the first caught error, such as "BadAccess (X_GrabKey)".
  std::string message() const;

 private:
  friend int dispatchError(::Display*, XErrorEvent*);
  ::Display* dpy_;
  ErrorTrap* outer_;
  unsigned char code_ = 0;
  unsigned char request_ = 0;
};

// The window manager's hint of the active window (EWMH): a property of the root window, and the
// client message that asks for another one.
inline constexpr const char* kNetActiveWindow = "_NET_ACTIVE_WINDOW";

// The X server's time now. A zero-length append to a property of `window` changes nothing but
// brings a PropertyNotify stamped with the server's time; this waits for it on `dpy`, so `window`
// must select PropertyChangeMask there and no one else may read that connection's events.
Time serverTime(::Display* dpy, ::Window window);

// Who asks for an activation, as _NET_ACTIVE_WINDOW's source indication says: an application
// for its own window, or a pager or taskbar acting for the user, which window managers honour
// without focus-stealing checks.
enum class ActivationSource : long { Application = 1, Pager = 2 };

// Asks the window manager to activate `window`: the _NET_ACTIVE_WINDOW client message sent to the
// root window, stamped `time`, naming `current` as the requester's active window (0: none).
// Neither checks that a window manager supports the hint nor flushes the request.
void requestActivation(::Display* dpy, ::Window window, ActivationSource source, Time time, ::Window current = 0);

}  // namespace sv::x11
