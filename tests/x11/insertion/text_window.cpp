#include "text_window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

#include "platform/x11/x11_base.h"

namespace sv::x11::test {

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

}  // namespace

TextWindow::TextWindow(TextWindowOptions options) {
  ensureThreads();
  dpy_ = XOpenDisplay(options.display);
  if (dpy_ == nullptr) throw std::runtime_error("no display");
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");
  const int screen = DefaultScreen(dpy_);
  window_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), options.x, options.y, 400, 200, 1,
                                BlackPixel(dpy_, screen), WhitePixel(dpy_, screen));
  XSelectInput(dpy_, window_, KeyPressMask | KeyReleaseMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask);
  clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
  utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
  pasteProperty_ = XInternAtom(dpy_, "TEXT_WINDOW_PASTE", False);

  XStoreName(dpy_, window_, options.title.c_str());  // WM_NAME as STRING
  if (options.netWmName) {
    XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(options.title.data()), int(options.title.size()));
  }
  long pid = getpid();
  XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy_, window_, &hints);
  if (options.windowType != nullptr) {
    Atom type = XInternAtom(dpy_, options.windowType, False);
    XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
  }
  if (options.transientFor != 0) XSetTransientForHint(dpy_, window_, options.transientFor);
  XMapWindow(dpy_, window_);
  XSync(dpy_, False);
  thread_ = std::thread([this] { run(); });
}

TextWindow::~TextWindow() {
  stop_ = true;
  const char b = 1;
  [[maybe_unused]] ssize_t n = write(wake_[1], &b, 1);
  thread_.join();
  if (window_ != 0) XDestroyWindow(dpy_, window_);
  XCloseDisplay(dpy_);
  close(wake_[0]);
  close(wake_[1]);
}

std::string TextWindow::text() {
  std::lock_guard lock(mutex_);
  return text_;
}

bool TextWindow::focused() {
  std::lock_guard lock(mutex_);
  return focused_;
}

int TextWindow::pastes() {
  std::lock_guard lock(mutex_);
  return pastes_;
}

std::string TextWindow::waitForText(size_t size, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return text_.size() >= size; });
  return text_;
}

void TextWindow::iconify() {
  XIconifyWindow(dpy_, window_, DefaultScreen(dpy_));
  XFlush(dpy_);
}

void TextWindow::destroy() {
  XDestroyWindow(dpy_, window_);
  XSync(dpy_, False);
}

void TextWindow::onKey(const XEvent& event) {
  const XKeyEvent& ev = event.xkey;
  // The symbol as the server maps the key now, in the keyboard group of the event. Xlib's
  // cached keyboard description can miss a change made a moment before the key event, and
  // this window must not lose characters: the key's symbols are fetched afresh.
  KeySym sym = NoSymbol;
  XkbDescPtr desc = XkbGetMap(dpy_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
  if (desc != nullptr) {
    unsigned int consumed = 0;
    XkbTranslateKeyCode(desc, KeyCode(ev.keycode), ev.state, &consumed, &sym);
    XkbFreeKeyboard(desc, 0, True);
  }
  std::lock_guard lock(mutex_);
  if ((ev.state & ControlMask) != 0) {
    if (sym == XK_v || sym == XK_V) {
      ++pastes_;
      XConvertSelection(dpy_, clipboard_, utf8_, pasteProperty_, window_, ev.time);
      XFlush(dpy_);
    }
    return;
  }
  if (sym == XK_Return || sym == XK_KP_Enter) {
    text_ += (ev.state & ShiftMask) != 0 ? '\v' : '\n';
  } else if (sym == XK_Tab) {
    text_ += '\t';
  } else if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) {
    appendUtf8(text_, sym);
  } else if ((sym & 0xFF000000) == 0x01000000) {
    appendUtf8(text_, sym & 0x00FFFFFF);
  } else if (sym == XK_EuroSign) {
    appendUtf8(text_, 0x20AC);
  } else {
    return;  // modifiers and keys that type nothing
  }
  changed_.notify_all();
}

void TextWindow::run() {
  while (!stop_) {
    while (XPending(dpy_) > 0) {
      XEvent ev{};
      XNextEvent(dpy_, &ev);
      if (ev.type == FocusIn || ev.type == FocusOut) {
        std::lock_guard lock(mutex_);
        focused_ = ev.type == FocusIn;
      } else if (ev.type == KeyPress) {
        onKey(ev);
      } else if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
      } else if (ev.type == SelectionNotify && ev.xselection.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(dpy_, window_, pasteProperty_, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                           &count, &after, &data);
        if (data != nullptr) {
          std::lock_guard lock(mutex_);
          text_.append(reinterpret_cast<char*>(data), count);
          XFree(data);
          changed_.notify_all();
        }
      }
    }
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    poll(fds, 2, 100);
  }
}

}  // namespace sv::x11::test
