// A text window for the insertion tests, run as its own process: it records what reaches it as
// text the way a text editor would, from key presses (translated through its copy of the keymap,
// reloaded after each change the server tells of, in the keyboard group of each event) and from
// Ctrl+V (by fetching the clipboard as UTF-8). Return is recorded as "\n", Shift+Return as "\v", Tab as "\t".
//
//   insert_target [TITLE]
//
// Standard output, one line each:
//   window <id>          once the window is mapped
//   text <hex>           the UTF-8 bytes that were just added to the text
//   paste <hex>          the UTF-8 bytes a Ctrl+V fetched (also reported as text)
//   paste-failed <why>   a Ctrl+V whose fetch gave no text
//   focus <0|1>          the keyboard focus came or went
// Ends on SIGTERM or when its standard input closes.

#include <X11/XKBlib.h>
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

void report(const char* kind, const std::string& bytes) {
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

// The keymap as a client of the toolkits keeps it: loaded again at the first key event after
// the server told of a change, then used for every event up to the next change. Each key event
// is translated in its own keyboard group.
class Keymap {
 public:
  explicit Keymap(Display* dpy) : dpy_(dpy) {}
  ~Keymap() {
    if (desc_ != nullptr) XkbFreeKeyboard(desc_, 0, True);
  }
  void changed() { stale_ = true; }
  KeySym symbolOf(const XKeyEvent& ev) {
    if (stale_ || desc_ == nullptr) {
      if (desc_ != nullptr) XkbFreeKeyboard(desc_, 0, True);
      desc_ = XkbGetMap(dpy_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
      stale_ = false;
    }
    KeySym sym = NoSymbol;
    unsigned int consumed = 0;
    if (desc_ != nullptr) XkbTranslateKeyCode(desc_, KeyCode(ev.keycode), ev.state, &consumed, &sym);
    return sym;
  }

 private:
  Display* dpy_;
  XkbDescPtr desc_ = nullptr;
  bool stale_ = true;
};

// The text a key press types; empty for modifiers and keys that type nothing.
std::string typed(KeySym sym, unsigned int state) {
  std::string text;
  if (sym == XK_Return || sym == XK_KP_Enter) {
    text += (state & ShiftMask) != 0 ? '\v' : '\n';
  } else if (sym == XK_Tab || sym == XK_ISO_Left_Tab) {
    text += '\t';
  } else if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
    appendUtf8(text, sym);
  } else if ((sym & 0xFF000000) == 0x01000000) {
    appendUtf8(text, sym & 0x00FFFFFF);
  } else if (sym == XK_EuroSign) {
    appendUtf8(text, 0x20AC);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string title = argc > 1 ? argv[1] : "Sottovox insert target";
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "insert_target: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  Window window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 200, 200, 400, 200, 1, BlackPixel(dpy, screen),
                                      WhitePixel(dpy, screen));
  XSelectInput(dpy, window, KeyPressMask | StructureNotifyMask | FocusChangeMask);
  int xkbEvent = 0, xkbError = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion, xkbOpcode = 0;
  if (!XkbQueryExtension(dpy, &xkbOpcode, &xkbEvent, &xkbError, &xkbMajor, &xkbMinor)) {
    std::fprintf(stderr, "insert_target: the X server has no XKB\n");
    return 1;
  }
  XkbSelectEvents(dpy, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                  XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
  Keymap keymap(dpy);
  const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  const Atom pasteProperty = XInternAtom(dpy, "INSERT_TARGET_PASTE", False);
  XStoreName(dpy, window, title.c_str());
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
  long pid = getpid();
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XClassHint classHint{const_cast<char*>("insert-target"), const_cast<char*>("InsertTarget")};
  XSetClassHint(dpy, window, &classHint);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy, window, &hints);
  XMapWindow(dpy, window);
  XFlush(dpy);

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
        const KeySym sym = keymap.symbolOf(ev.xkey);
        if ((ev.xkey.state & ControlMask) != 0) {
          if (sym == XK_v || sym == XK_V) XConvertSelection(dpy, clipboard, utf8, pasteProperty, window, ev.xkey.time);
        } else if (const std::string text = typed(sym, ev.xkey.state); !text.empty()) {
          report("text", text);
        }
      } else if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
        keymap.changed();
      } else if (ev.type == xkbEvent) {
        keymap.changed();
      } else if (ev.type == SelectionNotify) {
        if (ev.xselection.property == None) {
          std::printf("paste-failed refused\n");
          std::fflush(stdout);
          continue;
        }
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy, window, pasteProperty, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        if (type == utf8 && data != nullptr) {
          const std::string text(reinterpret_cast<char*>(data), count);
          report("paste", text);
          report("text", text);
        } else {
          // Incremental transfers are not read: the texts of the tests are far below their size.
          std::printf("paste-failed type %s\n", type == None ? "None" : XGetAtomName(dpy, type));
          std::fflush(stdout);
        }
        if (data != nullptr) XFree(data);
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
