// The X11 layer's server time and the window manager's activation request, as the Qt shell uses
// them for its own windows: a request from an application, on a connection other than the one
// that reads the time.
#include <gtest/gtest.h>

#include "x11_insertion_fixture.h"

#include "platform/x11/x11_base.h"  // after the program headers: Xlib's Status macro
#include <X11/Xatom.h>

namespace sv::x11::test {
namespace {

// A window of its own connection that reports its property changes.
struct Probe {
  std::unique_ptr<Display> display = Display::open();
  ::Window window = 0;

  Probe() {
    if (!display) return;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    window = XCreateWindow(display->get(), display->root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                           CWEventMask, &attributes);
  }
  ~Probe() {
    if (window != 0) XDestroyWindow(display->get(), window);
  }

  // The time of a real property change, read from its notice.
  Time changeTime() {
    const unsigned char byte = 'x';
    XChangeProperty(display->get(), window, display->atom("SV_TEST_STAMP"), XA_STRING, 8, PropModeReplace, &byte, 1);
    XEvent ev{};
    XWindowEvent(display->get(), window, PropertyChangeMask, &ev);
    return ev.xproperty.time;
  }
};

using X11Activation = X11InsertionTest;

TEST_F(X11Activation, ServerTimeIsTheServersClockAtTheCall) {
  Probe clock, asked;
  ASSERT_TRUE(clock.window != 0 && asked.window != 0);
  const Time before = clock.changeTime();
  const Time now = serverTime(asked.display->get(), asked.window);
  const Time after = clock.changeTime();
  EXPECT_NE(now, Time(CurrentTime));
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  // The append that brought the notice left the window with no property of that name.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(asked.display->get(), asked.window, asked.display->atom("_SOTTOVOX_TIME"), 0, 16, False,
                     AnyPropertyType, &type, &format, &count, &left, &data);
  EXPECT_EQ(count, 0u);
  if (data != nullptr) XFree(data);
}

TEST_F(X11Activation, ApplicationRequestStampedWithTheServerTimeBringsAWindowToTheFront) {
  TextWindow first({.title = "first"});
  TextWindow second({.title = "second", .x = 600});
  ASSERT_TRUE(inFront(second));
  ASSERT_TRUE(inFront(first));
  Probe clock;
  auto sender = Display::open();
  ASSERT_TRUE(clock.window != 0 && sender);
  const auto id = static_cast<platform::WindowHandle>(second.id());
  requestActivation(sender->get(), second.id(), ActivationSource::Application,
                    serverTime(clock.display->get(), clock.window));
  XFlush(sender->get());
  EXPECT_TRUE(eventually([&] { return second.focused() && windows->foreground() == id; }));
}

}  // namespace
}  // namespace sv::x11::test
