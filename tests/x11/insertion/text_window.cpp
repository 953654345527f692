/*
 * Opens a window on its own X connection and feeds what arrives there into a record the test can
 * read from another thread. The constructor finishes the window and the paste helper before it
 * starts the thread, which then handles events until the destructor stops it. Typed keys are added
 * to the text at once, while a Ctrl+V only sends a request whose answer comes back later as a
 * separate event. One mutex guards the text, the key list, the paste count and the focus flag, and
 * a condition variable wakes waiting readers when text is added.
 */
#include "text_window.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/x11/x11_base.h"
#include "tests/common/x11_text_window.h"

namespace sv::x11::test {

using sv::testkit::createTextWindow;
using sv::testkit::currentKeySym;
using sv::testkit::Paster;
using sv::testkit::TextWindowSetup;
using sv::testkit::typedText;

TextWindow::TextWindow(TextWindowOptions options) {
  ensureThreads();
  dpy_ = XOpenDisplay(options.display);
  if (dpy_ == nullptr) throw std::runtime_error("no display");
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe");
  TextWindowSetup setup;
  setup.title = options.title;
  setup.x = options.x;
  setup.y = options.y;
  // SelectionNotify and MappingNotify are delivered without being selected, so they have no mask
  // here.
  setup.eventMask = KeyPressMask | KeyReleaseMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask;
  setup.netWmName = options.netWmName;
  setup.resName = options.resName;
  setup.resClass = options.resClass;
  setup.clientMachine = options.clientMachine;
  window_ = createTextWindow(dpy_, setup);
  paster_ = std::make_unique<Paster>(dpy_, window_, "TEXT_WINDOW_PASTE");
  // Type and owner are set before mapping, so the window manager finds them when it first handles
  // the window.
  if (options.windowType != nullptr) {
    Atom type = XInternAtom(dpy_, options.windowType, False);
    XChangeProperty(dpy_, window_, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
  }
  if (options.transientFor != 0) XSetTransientForHint(dpy_, window_, options.transientFor);
  XMapWindow(dpy_, window_);
  // Makes sure the server has processed the requests, so another connection can already ask about
  // the window's id.
  XSync(dpy_, False);
  thread_ = std::thread([this] { run(); });
}

TextWindow::~TextWindow() {
  // Set before the byte is written, so the woken thread sees it; the byte spares waiting out the
  // poll timeout. The join must come before the connection and the pipe are closed, because run()
  // uses both.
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

void TextWindow::clear() {
  std::lock_guard lock(mutex_);
  text_.clear();
  keys_.clear();
  pastes_ = 0;
}

bool TextWindow::focused() {
  std::lock_guard lock(mutex_);
  return focused_;
}

std::vector<std::string> TextWindow::keys() {
  std::lock_guard lock(mutex_);
  return keys_;
}

int TextWindow::pastes() {
  std::lock_guard lock(mutex_);
  return pastes_;
}

std::string TextWindow::waitForText(size_t size, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The size counts bytes. Text that came earlier satisfies the condition at once, and on timeout
  // the caller gets whatever has arrived.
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
  const KeySym sym = currentKeySym(dpy_, ev);
  std::lock_guard lock(mutex_);
  const char* name = XKeysymToString(sym);
  keys_.push_back((event.type == KeyPress ? "+" : "-") + std::string(name != nullptr ? name : "?"));
  // Releases are only listed; text comes from presses alone.
  if (event.type != KeyPress) return;
  // Keys held with Ctrl type nothing. The paste is counted when requested, so pastes() can rise
  // before the text does.
  if ((ev.state & ControlMask) != 0) {
    if (sym == XK_v || sym == XK_V) {
      ++pastes_;
      paster_->request(ev.time);
      XFlush(dpy_);
    }
    return;
  }
  const std::string typed = typedText(sym, ev.state);
  if (typed.empty()) return;  // modifiers and keys that type nothing
  text_ += typed;
  changed_.notify_all();
}

void TextWindow::run() {
  while (!stop_) {
    // Xlib may already hold events in its queue, for which the socket no longer signals, so the
    // queue is emptied before polling. The 100 ms limit also picks up events that a call on
    // another thread read in.
    while (XPending(dpy_) > 0) {
      XEvent ev{};
      XNextEvent(dpy_, &ev);
      if (ev.type == FocusIn || ev.type == FocusOut) {
        std::lock_guard lock(mutex_);
        focused_ = ev.type == FocusIn;
      } else if (ev.type == KeyPress || ev.type == KeyRelease) {
        onKey(ev);
      } else if (ev.type == MappingNotify) {
        XRefreshKeyboardMapping(&ev.xmapping);
      } else if (ev.type == SelectionNotify && ev.xselection.property != None) {
        if (const Paster::Answer pasted = paster_->take(); pasted.received) {
          std::lock_guard lock(mutex_);
          text_ += pasted.text;
          changed_.notify_all();
        }
      }
    }
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    poll(fds, 2, 100);
  }
}

}  // namespace sv::x11::test
