// Monitors and work areas under Wine, and the program's overlay placement on them. The session
// (scripts/with-session.sh) has one 1920 x 1080 screen whose tray host, trayer, reserves the
// top 24 pixels: Wine's work area leaves them out.
#include <gtest/gtest.h>

#include "overlay/overlay.h"
#include "win32_fixture.h"

namespace sv::win32::test {
namespace {

using Win32Monitors = Win32Test;

const platform::MonitorInfo kScreen{{0, 0, 1920, 1080}, {0, 24, 1920, 1056}, true};

TEST_F(Win32Monitors, WorkAreaOfTheMonitor) {
  EXPECT_EQ(monitors->all(), std::vector<platform::MonitorInfo>{kScreen});
  EXPECT_EQ(monitors->primary(), kScreen);
  TextWindow w;
  EXPECT_EQ(monitors->fromWindow(w.handle()), kScreen);
  // A window that is gone falls back to the primary monitor.
  EXPECT_EQ(monitors->fromWindow(0), kScreen);
  EXPECT_EQ(monitors->fromPoint(1919, 1079), kScreen);
  EXPECT_EQ(monitors->fromPoint(1920, 500), std::nullopt);
  EXPECT_EQ(monitors->fromPoint(-1, -1), std::nullopt);
}

TEST_F(Win32Monitors, OverlayIsPlacedInTheWorkArea) {
  app.manage(std::make_shared<overlay::PlacementMemory>());  // as the program's start-up does
  app.addWindow("main");  // 440 x 560
  TextWindow w;
  ASSERT_TRUE(inFront(w));
  struct Case {
    std::string mode;
    std::optional<int32_t> x, y;
    shell::PhysicalPosition at;
    std::string side;
  };
  for (const Case& c : {Case{"bottom", {}, {}, {740, 520}, "bottom"}, Case{"top", {}, {}, {740, 32}, "top"},
                        Case{"right", {}, {}, {1472, 272}, "right"},
                        Case{"free", 1500, 700, {1480, 520}, "bottom"},
                        Case{"free", 5000, 5000, {740, 520}, "bottom"}}) {
    Result<std::string> side = overlay::position_overlay(app, c.mode, c.x, c.y);
    ASSERT_TRUE(side.ok()) << side.error();
    EXPECT_EQ(*side, c.side) << c.mode;
    EXPECT_EQ(app.win("main").position, c.at) << c.mode;
  }
}

}  // namespace
}  // namespace sv::win32::test
