// A small X11 text window for the end-to-end tests, run as its own process: it records what it
// receives as text, the way a text editor would, from key presses (through the current keymap)
// and from Ctrl+V (by fetching the clipboard as UTF-8). Return is recorded as "\n", Shift+Return
// as "\v".
//
//   test_window [TITLE]
//
// Prints "window <id>" once the window is mapped, then "text <hex of the UTF-8 text so far>" each
// time the text grows and "focus <0|1>" when the keyboard focus comes or goes. Ends on SIGTERM or
// when its standard input closes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

void appendUtf8(std::string& out, unsigned long cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

void report(const std::string& text) {
  std::string line = "text ";
  static const char digits[] = "0123456789abcdef";
  for (unsigned char c : text) {
    line += digits[c >> 4];
    line += digits[c & 15];
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The character a key press types, or false for keys that type nothing.
bool typed(Display* dpy, const XKeyEvent& ev, std::string& text) {
  // The symbol as the server maps the key now: the program under test may remap a spare key a
  // moment before it presses it, and Xlib's cached keyboard description can miss that.
  int per = 0;
  KeySym* syms = XGetKeyboardMapping(dpy, KeyCode(ev.keycode), 1, &per);
  KeySym sym = NoSymbol;
  if (syms != nullptr && per > 0) {
    KeySym lower = syms[0], upper = per > 1 && syms[1] != NoSymbol ? syms[1] : NoSymbol;
    if (upper == NoSymbol) XConvertCase(syms[0], &lower, &upper);
    sym = (ev.state & ShiftMask) != 0 ? upper : lower;
  }
  if (syms != nullptr) XFree(syms);
  if (sym == XK_Return || sym == XK_KP_Enter) {
    text += (ev.state & ShiftMask) != 0 ? '\v' : '\n';
  } else if (sym == XK_Tab) {
    text += '\t';
  } else if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
    appendUtf8(text, sym);
  } else if ((sym & 0xFF000000) == 0x01000000) {
    appendUtf8(text, sym & 0x00FFFFFF);
  } else if (sym == XK_EuroSign) {
    appendUtf8(text, 0x20AC);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string title = argc > 1 ? argv[1] : "Sottovox test window";
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "test_window: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  Window window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 100, 100, 400, 200, 1, BlackPixel(dpy, screen),
                                      WhitePixel(dpy, screen));
  XSelectInput(dpy, window, KeyPressMask | StructureNotifyMask | FocusChangeMask);
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Atom pasteProperty = XInternAtom(dpy, "TEXT_WINDOW_PASTE", False);
  XStoreName(dpy, window, title.c_str());
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  long pid = getpid();
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XClassHint classHint{const_cast<char*>("sv-test-window"), const_cast<char*>("SvTestWindow")};
  XSetClassHint(dpy, window, &classHint);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy, window, &hints);
  XMapWindow(dpy, window);
  XFlush(dpy);

  std::string text;
  bool mapped = false;
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent ev{};
      XNextEvent(dpy, &ev);
      if (ev.type == MapNotify && !mapped) {
        mapped = true;
        std::printf("window %lu\n", window);
        std::fflush(stdout);
      } else if (ev.type == FocusIn || ev.type == FocusOut) {
        std::printf("focus %d\n", ev.type == FocusIn ? 1 : 0);
        std::fflush(stdout);
      } else if (ev.type == KeyPress) {
        if ((ev.xkey.state & ControlMask) != 0) {
          int per = 0;
          KeySym* syms = XGetKeyboardMapping(dpy, KeyCode(ev.xkey.keycode), 1, &per);
          const bool isV = syms != nullptr && per > 0 && (syms[0] == XK_v || syms[0] == XK_V);
          if (syms != nullptr) XFree(syms);
          if (isV) XConvertSelection(dpy, clipboard, utf8, pasteProperty, window, ev.xkey.time);
        } else if (typed(dpy, ev.xkey, text)) {
          report(text);
        }
      } else if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
      } else if (ev.type == SelectionNotify && ev.xselection.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, window, pasteProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        if (data != nullptr) {
          text.append(reinterpret_cast<char*>(data), count);
          XFree(data);
          report(text);
        }
      }
    }
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    poll(fds, 2, 200);
    if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;  // the test ended
    }
  }
  XDestroyWindow(dpy, window);
  XCloseDisplay(dpy);
  return 0;
}
