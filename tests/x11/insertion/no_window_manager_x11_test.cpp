// Window information and insertion on a display without a window manager: the window in
// front is the one with the input focus, activation sets the focus, the stacking order is
// the root's children.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "insertion/insertion.h"
#include "platform/x11/input_x11.h"
#include "platform/x11/windows_x11.h"
#include "shell/fake/fake_shell_app.h"
#include "text_window.h"

namespace sv::x11::test {
namespace {

// A private Xvfb on a free display number, without a window manager.
class BareServer {
 public:
  // Xvfb picks a free display number itself and writes it with a newline to the descriptor given
  // by -displayfd, so reading that line also waits until the server has chosen its display. If the
  // pipe, the fork or the exec fails, name_ stays empty and the test is skipped.
  BareServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop its own write end: while it is open, read would never report end of
    // file when Xvfb exits without writing a number.
    close(fds[1]);
    char buf[32] = {0};
    ssize_t n = 0, got = 0;
    while (got < ssize_t(sizeof buf) - 1 && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0) {
      got += n;
      if (buf[got - 1] == '\n') break;
    }
    close(fds[0]);
    // Drops the newline: "99\n" gives got = 3 and the name ":99".
    if (got > 0) name_ = ":" + std::string(buf, buf + got - 1);
  }
  // The guard matters because kill with -1 would signal every process this user may signal.
  // waitpid then reaps the server.
  ~BareServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

TEST(X11WithoutWindowManager, FocusEnumerationAndTyping) {
  // Declared first so that it is destroyed last: Xlib by default ends the process when a
  // connection loses its server.
  BareServer server;
  if (server.name().empty()) GTEST_SKIP() << "Xvfb could not be started";
  std::unique_ptr<X11DesktopWindows> windows = X11DesktopWindows::open(server.name().c_str());
  ASSERT_TRUE(windows);
  EXPECT_EQ(windows->foreground(), std::nullopt);

  TextWindow first({.title = "first", .display = server.name().c_str()});
  TextWindow second({.title = "second", .x = 300, .display = server.name().c_str()});
  const auto a = static_cast<platform::WindowHandle>(first.id());
  const auto b = static_cast<platform::WindowHandle>(second.id());
  ASSERT_TRUE(eventually([&] { return windows->isVisible(a) && windows->isVisible(b); }));
  std::vector<platform::WindowHandle> order = windows->topLevelWindows();
  const auto pos = [&](platform::WindowHandle h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
  EXPECT_LT(pos(b), pos(a));  // mapped later: on top

  fake::FakeApp app;
  app.plat.windows = windows.get();
  app.plat.sleeper = app.fakes.platform.sleeper;
  app.plat.newInputSimulator = [&] { return X11InputSimulator::create(server.name().c_str()); };
  // The target is the lower window, so the call has to bring it to the front before typing.
  ASSERT_EQ(*insertion::type_text(app, "ok ä", false, std::nullopt, std::nullopt, a), "type");
  EXPECT_EQ(windows->foreground(), a);
  // Five bytes, not four: "ä" takes two in UTF-8.
  EXPECT_EQ(first.waitForText(5), "ok ä");
  EXPECT_EQ(second.text(), "");
  EXPECT_EQ(insertion::foreground_app(app)->title, "first");
}

}  // namespace
}  // namespace sv::x11::test
