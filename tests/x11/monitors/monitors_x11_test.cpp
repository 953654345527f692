// Monitors and work areas as the X server and the window manager report them, and the
// overlay placed on them.

#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "shell/fake/fake_shell_app.h"
#include "overlay/overlay.h"
#include "platform/x11/factories_hotkeys.h"
#include "platform/x11/x11_base.h"
#include <X11/Xutil.h>

namespace sv {
namespace {

using platform::MonitorInfo;
using platform::Rect;

bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// A window of our own on the test display; a dock reserves the bottom edge below it.
class TestWindow {
 public:
  TestWindow(x11::Display& d, Rect r, bool dock = false, long strutBottom = 0, long strutFrom = 0, long strutTo = 0)
      : d_(d) {
    w_ = XCreateSimpleWindow(d.get(), d.root(), r.x, r.y, r.width, r.height, 0, 0, 0);
    if (dock) {
      Atom dockType = d.atom("_NET_WM_WINDOW_TYPE_DOCK");
      XChangeProperty(d.get(), w_, d.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&dockType), 1);
      long strut[12] = {0, 0, 0, strutBottom, 0, 0, 0, 0, 0, 0, strutFrom, strutTo};
      XChangeProperty(d.get(), w_, d.atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(strut), 12);
    }
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = r.x;
    hints.y = r.y;
    XSetWMNormalHints(d.get(), w_, &hints);
    XMapWindow(d.get(), w_);
    XSync(d.get(), False);
  }
  ~TestWindow() {
    XDestroyWindow(d_.get(), w_);
    XSync(d_.get(), False);
  }
  ::Window id() const { return w_; }

 private:
  x11::Display& d_;
  ::Window w_;
};

// Splits the one screen into two monitors side by side, and restores it afterwards.
struct TwoMonitors {
  TwoMonitors() {
    ok = std::system("xrandr --setmonitor SvLeft 960/254x1080/286+0+0 screen >/dev/null && "
                     "xrandr --setmonitor SvRight 960/254x1080/286+960+0 none >/dev/null") == 0;
  }
  ~TwoMonitors() {
    std::system("xrandr --delmonitor SvLeft >/dev/null 2>&1; xrandr --delmonitor SvRight >/dev/null 2>&1");
  }
  bool ok = false;
};

class X11MonitorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = x11::Display::open();
    ASSERT_NE(display, nullptr);
    monitors = x11::makeMonitors();
    ASSERT_NE(monitors, nullptr);
    screenW = DisplayWidth(display->get(), DefaultScreen(display->get()));
    screenH = DisplayHeight(display->get(), DefaultScreen(display->get()));
  }
  std::unique_ptr<x11::Display> display;
  std::unique_ptr<platform::Monitors> monitors;
  int screenW = 0, screenH = 0;
};

TEST_F(X11MonitorsTest, OneScreenIsThePrimaryMonitorWithThePanelsLeftOut) {
  auto all = monitors->all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].bounds, (Rect{0, 0, screenW, screenH}));
  EXPECT_TRUE(all[0].primary);
  EXPECT_EQ(monitors->primary(), all[0]);
  // Panels already running (a tray, say) keep their part; ours adds the bottom 40 pixels.
  const Rect before = all[0].workArea;
  {
    TestWindow dock(*display, {0, screenH - 40, screenW, 40}, true, 40, 0, screenW - 1);
    const Rect expected{before.x, before.y, before.width, screenH - 40 - before.y};
    ASSERT_TRUE(eventually([&] { return monitors->all()[0].workArea == expected; }))
        << "work area height " << monitors->all()[0].workArea.height;
  }
  EXPECT_TRUE(eventually([&] { return monitors->all()[0].workArea == before; }));
}

TEST_F(X11MonitorsTest, PointsAndWindowsFindTheirMonitor) {
  EXPECT_TRUE(monitors->fromPoint(0, 0));
  EXPECT_TRUE(monitors->fromPoint(screenW - 1, screenH - 1));
  EXPECT_FALSE(monitors->fromPoint(screenW, 10));
  EXPECT_FALSE(monitors->fromPoint(-1, 10));
  TestWindow w(*display, {100, 100, 300, 200});
  EXPECT_TRUE(monitors->fromWindow(static_cast<platform::WindowHandle>(w.id())));
  // A window that does not exist has no monitor, and the X error is caught.
  EXPECT_FALSE(monitors->fromWindow(0x7ffffff));
}

TEST_F(X11MonitorsTest, TwoMonitorsEachWithItsOwnWorkAreaAndTheOverlayPlacedOnThem) {
  ASSERT_EQ(screenW, 1920);
  TwoMonitors split;
  ASSERT_TRUE(split.ok);
  ASSERT_TRUE(eventually([&] { return monitors->all().size() == 2; }));
  // A panel along the bottom of the right monitor only.
  TestWindow dock(*display, {960, screenH - 40, 960, 40}, true, 40, 960, 1919);
  TestWindow left(*display, {100, 100, 400, 300});
  TestWindow right(*display, {1200, 200, 400, 300});
  // Each monitor keeps its own sides; only the right one loses its bottom to our panel (a
  // tray at the top may take its part of either).
  Rect leftWork, rightWork;
  ASSERT_TRUE(eventually([&] {
    auto all = monitors->all();
    if (all.size() != 2) return false;
    leftWork = all[0].workArea;
    rightWork = all[1].workArea;
    return leftWork.x == 0 && leftWork.width == 960 && leftWork.y + leftWork.height == screenH &&
           rightWork.x == 960 && rightWork.width == 960 && rightWork.y + rightWork.height == screenH - 40;
  })) << "right work area bottom " << rightWork.y + rightWork.height;
  EXPECT_EQ(monitors->fromWindow(static_cast<platform::WindowHandle>(left.id()))->workArea, leftWork);
  EXPECT_EQ(monitors->fromWindow(static_cast<platform::WindowHandle>(right.id()))->workArea, rightWork);
  EXPECT_EQ(monitors->fromPoint(1000, 5)->workArea, rightWork);

  // The overlay goes to the bottom centre of the work area of the monitor in front.
  fake::FakeApp app;
  app.manage(std::make_shared<overlay::PlacementMemory>());
  fake::FakeDesktopWindows front;
  app.plat.monitors = monitors.get();
  app.plat.windows = &front;
  auto& main = app.addWindow("main");
  front.foregroundWindow = static_cast<platform::WindowHandle>(right.id());
  ASSERT_EQ(*overlay::position_overlay(app, "bottom", {}, {}), "bottom");
  EXPECT_EQ(main.position, (shell::PhysicalPosition{960 + 260, screenH - 40 - 560}));
  front.foregroundWindow = static_cast<platform::WindowHandle>(left.id());
  ASSERT_EQ(*overlay::position_overlay(app, "right", {}, {}), "right");
  EXPECT_EQ(main.position, (shell::PhysicalPosition{960 - 440 - 8, leftWork.y + (leftWork.height - 560) / 2}));
  // A free point whose centre lies on the right monitor takes that monitor's work area.
  ASSERT_EQ(*overlay::position_overlay(app, "free", 1400, 400), "bottom");
  EXPECT_EQ(main.position, (shell::PhysicalPosition{1400, 400}));
  EXPECT_EQ(app.state<overlay::PlacementMemory>()->get()->workArea, (overlay::EdgeRect{960, rightWork.y, 1920, screenH - 40}));
  // Its centre below the screen: no monitor there, so it is placed as "bottom" in front.
  ASSERT_EQ(*overlay::position_overlay(app, "free", 1400, 900), "bottom");
  EXPECT_EQ(main.position, (shell::PhysicalPosition{260, screenH - 560}));
  EXPECT_EQ(app.state<overlay::PlacementMemory>()->get()->mode, "bottom");
}

}  // namespace
}  // namespace sv
