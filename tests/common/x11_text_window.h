#pragma once
// What the tests' X11 text windows (the test_window and insert_target tools, and the x11 tests'
// TextWindow) have in common: the window a test types into, the text a key press types, and
// the Ctrl+V fetch of the clipboard as UTF-8.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/utf8.h"

namespace sv::testkit {

// The text a key press types, as a text editor records it: Return as "\n", Shift+Return as
// "\v", Tab as "\t"; empty for modifiers and keys that type nothing.
inline std::string typedText(KeySym sym, unsigned int state) {
  std::string text;
  if (sym == XK_Return || sym == XK_KP_Enter) {
    text += (state & ShiftMask) != 0 ? '\v' : '\n';
  } else if (sym == XK_Tab || sym == XK_ISO_Left_Tab) {
    text += '\t';
  } else if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
    utf8::append(text, char32_t(sym));
  } else if ((sym & 0xFF000000) == 0x01000000) {
    utf8::append(text, char32_t(sym & 0x00FFFFFF));
  } else if (sym == XK_EuroSign) {
    utf8::append(text, 0x20AC);
  }
  return text;
}

// The symbol of a key event in the event's own keyboard group, with the key's symbols fetched
// afresh from the server: the program under test may remap a spare key a moment before it
// presses it, and Xlib's cached keyboard description can miss that.
inline KeySym currentKeySym(Display* dpy, const XKeyEvent& ev) {
  KeySym sym = NoSymbol;
  XkbDescPtr desc = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  if (desc != nullptr) {
    unsigned int consumed = 0;
    XkbTranslateKeyCode(desc, KeyCode(ev.keycode), ev.state, &consumed, &sym);
    XkbFreeKeyboard(desc, 0, True);
  }
  return sym;
}

struct TextWindowSetup {
  std::string title;
  int x = 100, y = 100;
  long eventMask = KeyPressMask | StructureNotifyMask | FocusChangeMask;
  bool netWmName = true;              // false: only WM_NAME (Latin-1)
  const char* resName = nullptr;      // WM_CLASS, none when null
  const char* resClass = nullptr;
  const char* clientMachine = nullptr;  // WM_CLIENT_MACHINE; this host when null
};

// Creates and maps a 400x200 window that takes the keyboard focus, named and owned (_NET_WM_PID)
// the way a desktop program's window is.
inline Window createTextWindow(Display* dpy, const TextWindowSetup& setup) {
  const int screen = DefaultScreen(dpy);
  const Window window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), setup.x, setup.y, 400, 200, 1,
                                            BlackPixel(dpy, screen), WhitePixel(dpy, screen));
  XSelectInput(dpy, window, setup.eventMask);
  XStoreName(dpy, window, setup.title.c_str());  // WM_NAME as STRING
  if (setup.netWmName) {
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(setup.title.data()),
                    int(setup.title.size()));
  }
  long pid = getpid();
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  // The process id names a local process only together with the host it runs on.
  char host[256] = {0};
  if (setup.clientMachine == nullptr) gethostname(host, sizeof host - 1);
  const char* machine = setup.clientMachine != nullptr ? setup.clientMachine : host;
  XChangeProperty(dpy, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(machine), int(std::strlen(machine)));
  if (setup.resName != nullptr) {
    XClassHint classHint{const_cast<char*>(setup.resName), const_cast<char*>(setup.resClass)};
    XSetClassHint(dpy, window, &classHint);
  }
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy, window, &hints);
  return window;
}

// The Ctrl+V of a text window: asks the clipboard's owner for UTF-8 text into `property` of the
// window, and takes the answer when SelectionNotify comes.
class Paster {
 public:
  Paster(Display* dpy, Window window, const char* property)
      : dpy_(dpy),
        window_(window),
        clipboard_(XInternAtom(dpy, "CLIPBOARD", False)),
        utf8_(XInternAtom(dpy, "UTF8_STRING", False)),
        property_(XInternAtom(dpy, property, False)) {}

  void request(Time time) { XConvertSelection(dpy_, clipboard_, utf8_, property_, window_, time); }

  struct Answer {
    Atom type = None;
    bool received = false;  // the property held data
    bool utf8 = false;      // ... and it is UTF-8 text
    std::string text;
  };
  // Reads and deletes the answer. Incremental transfers are not read: the texts of the tests are
  // far below their size.
  Answer take() {
    Answer answer;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy_, window_, property_, 0, LONG_MAX / 4, True, AnyPropertyType, &answer.type, &format,
                       &count, &after, &data);
    if (data != nullptr) {
      answer.text.assign(reinterpret_cast<char*>(data), count);
      answer.received = true;
      answer.utf8 = answer.type == utf8_;
      XFree(data);
    }
    return answer;
  }

 private:
  Display* dpy_;
  Window window_;
  Atom clipboard_, utf8_, property_;
};

// For the tools run as their own process: prints "<kind> <hex of bytes>" as one line of
// standard output.
inline void reportHex(const char* kind, const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string line = kind;
  line += ' ';
  for (unsigned char c : bytes) {
    line += digits[c >> 4];
    line += digits[c & 15];
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// For the tools run as their own process: the display of $DISPLAY, or the end of the tool.
inline Display* openDisplayOrExit(const char* tool) {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "%s: no display\n", tool);
    std::exit(1);
  }
  return dpy;
}

// For the tools run as their own process: reports "window <id>" at the window's first MapNotify
// and "focus <0|1>" when the keyboard focus comes or goes; answers whether `ev` was one of those.
inline bool reportMapAndFocus(const XEvent& ev, Window window, bool& mapped) {
  if (ev.type == MapNotify && !mapped) {
    mapped = true;
    std::printf("window %lu\n", window);
  } else if (ev.type == FocusIn || ev.type == FocusOut) {
    std::printf("focus %d\n", ev.type == FocusIn ? 1 : 0);
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

// For the tools run as their own process: hands each X event to `onEvent` until the test closes
// the tool's standard input.
template <class OnEvent>
void serveUntilInputCloses(Display* dpy, OnEvent onEvent) {
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent ev{};
      XNextEvent(dpy, &ev);
      onEvent(ev);
    }
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    poll(fds, 2, 200);
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return;  // the test ended
    }
  }
}

}  // namespace sv::testkit
