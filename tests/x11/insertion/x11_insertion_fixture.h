#pragma once
// The program's shell fake with the real X11 windows, keyboard, clipboard and sleeper plugged in.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/x11/clipboard_x11.h"
#include "platform/x11/factories_insertion.h"
#include "platform/x11/windows_x11.h"
#include "shell/fake/fake_shell_app.h"
#include "text_window.h"

#include <X11/XKBlib.h>  // after the program headers: Xlib's Status macro
#include <X11/Xlib.h>

namespace sv::x11::test {

class X11InsertionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows = X11DesktopWindows::open();
    clipboard = X11Clipboard::open();
    if (!windows || !clipboard) GTEST_SKIP() << "no X display";
    sleeper = makeSleeper();
    app.plat.windows = windows.get();
    app.plat.clipboard = clipboard.get();
    app.plat.sleeper = sleeper.get();
    app.plat.newInputSimulator = makeInputSimulatorFactory();
    app.plat.ownPid = 0;  // the test windows live in this process
  }

  // Brings a test window to the front and waits until the window manager reports it in front
  // and it has the focus. The window manager does not focus a window mapped right after input
  // went elsewhere (focus-stealing prevention), and a closed test window's id is handed to the
  // next one while the hint may still name the old window: so the test asks as a taskbar
  // would, again until the window has the focus.
  bool inFront(TextWindow& w) {
    const auto id = static_cast<platform::WindowHandle>(w.id());
    for (int attempt = 0; attempt < 10; ++attempt) {
      eventually([&] { return windows->isVisible(id); });
      windows->activate(id, windows->foreground());
      if (eventually([&] { return w.focused() && windows->foreground() == id; }, std::chrono::milliseconds(500))) {
        return true;
      }
    }
    return false;
  }

  fake::FakeApp app;
  std::unique_ptr<X11DesktopWindows> windows;
  std::unique_ptr<X11Clipboard> clipboard;
  std::unique_ptr<platform::Sleeper> sleeper;
};

// A second keyboard layout (German: Z and Y change places, umlauts have keys) made the active
// group while it lives; the keymap before it is put back at its end.
class GermanSecondGroup {
 public:
  GermanSecondGroup() {
    const int fd = mkstemp(saved_);
    if (fd < 0) return;
    close(fd);
    if (std::system(("xkbcomp -w0 \"$DISPLAY\" " + std::string(saved_)).c_str()) != 0) return;
    if (std::system("setxkbmap -layout us,de") != 0) return;
    dpy_ = XOpenDisplay(nullptr);
    ok = dpy_ != nullptr && XkbLockGroup(dpy_, XkbUseCoreKbd, 1) && XSync(dpy_, False);
  }
  ~GermanSecondGroup() {
    if (dpy_ != nullptr) {
      XkbLockGroup(dpy_, XkbUseCoreKbd, 0);
      XCloseDisplay(dpy_);
    }
    EXPECT_EQ(std::system(("xkbcomp -w0 " + std::string(saved_) + " \"$DISPLAY\"").c_str()), 0);
    std::remove(saved_);
  }
  bool ok = false;

 private:
  char saved_[32] = "/tmp/sv-keymap-XXXXXX";
  ::Display* dpy_ = nullptr;
};

}  // namespace sv::x11::test
