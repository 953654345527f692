/*
 * Checks where the overlay window goes and what is remembered about it. position_overlay reads the
 * window's size, chooses a monitor, stores the placement in PlacementMemory, moves the window and
 * answers the side; reapply_overlay_placement later works from that stored record alone, until
 * begin_overlay_placement clears it. The fakes for windows and monitors log their calls and fail
 * on request, so the tests compare exact moves, error texts and the stored record.
 * compute_overlay_position is also tested directly, for rounding and extreme sizes.
 */
#include <gtest/gtest.h>

#include "overlay/overlay.h"
#include "platform/fake/fake_platform.h"
#include "shell/fake/fake_shell_app.h"
#include "tests/common/lock_probe.h"

namespace sv::overlay {
namespace {

using platform::MonitorInfo;
using platform::Rect;
using fake::FakeApp;
using fake::FakeShellWindow;

// Each monitor has its full rectangle, then its work area, both as x, y, width and height, then
// the primary flag. The work area is 40 shorter at the bottom, so positions are computed against
// 1040, not 1080.
const MonitorInfo kPrimary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
const MonitorInfo kLeft{{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1040}, false};
// It starts at 5000, which leaves a gap from 1920 on that belongs to no monitor; the case
// freeOnNoMonitor aims into that gap.
const MonitorInfo kNarrow{{5000, 0, 400, 1080}, {5000, 0, 400, 1040}, false};
constexpr platform::WindowHandle kFront = 77;

struct PlacementCase {
  const char* name;
  std::string mode;
  std::optional<int32_t> x, y;
  std::optional<Rect> frontRect;        // the window in front and its rectangle
  bool frontOnLeft = false;             // the window in front lies on the left monitor
  bool noFront = false;                 // no window in front at all
  // A second entry stands for a window whose size changes once it has been moved, which calls for
  // a second move.
  std::deque<shell::PhysicalSize> sizes{{440, 560}};  // successive outer sizes
  std::vector<std::string> moves;       // the moves made, in order
  std::string side;
  // Differs from mode when a free placement cannot be used: the record then says "bottom", so a
  // later reapply does not try the point again.
  std::string storedMode;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in place of its raw
// bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// An application with the three monitors above and no placement remembered.
class PlacementFixture : public ::testing::Test {
 protected:
  // app.plat keeps the addresses of the two fakes, so a test can still change them after this
  // point and the code under test sees the change.
  void SetUp() override {
    app.manage(std::make_shared<PlacementMemory>());
    monitors.monitors = {kPrimary, kLeft, kNarrow};
    app.plat.monitors = &monitors;
    app.plat.windows = &windows;
  }
  FakeApp app;
  fake::FakeMonitors monitors;
  fake::FakeDesktopWindows windows;
};

class Placement : public PlacementFixture, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, MovesMainAndAnswersTheSide) {
  const PlacementCase& c = GetParam();
  FakeShellWindow& main = app.addWindow("main");
  main.nextOuter = c.sizes;
  if (!c.noFront) {
    // A front window without an entry in rects is one whose rectangle cannot be read, as in
    // attachedRectUnreadable.
    windows.foregroundWindow = kFront;
    monitors.windowMonitor[kFront] = c.frontOnLeft ? kLeft : kPrimary;
    if (c.frontRect) windows.rects[kFront] = *c.frontRect;
  }

  auto side = position_overlay(app, c.mode, c.x, c.y);
  ASSERT_TRUE(side.ok()) << side.error();
  EXPECT_EQ(*side, c.side);
  EXPECT_EQ(main.callsStartingWith("setPosition"), c.moves);
  // Stops here when nothing was stored, since the next line dereferences the record.
  ASSERT_TRUE(app.state<PlacementMemory>()->get());
  EXPECT_EQ(app.state<PlacementMemory>()->get()->mode, c.storedMode);
  EXPECT_TRUE(main.callsStartingWith("show").empty()) << "placing must not show the window";
}

// With 440x560 on the primary, bottom gives x = (1920 - 440) / 2 = 740 and y = 1040 - 560 = 480;
// top, left and right keep a gap of 8. Attached centres on the front window and ends 8 above its
// lower edge: 100 + 600 - 560 - 8 = 132. Without a usable rectangle it lands where bottom does but
// is still stored as attached. Free needs both coordinates and a monitor under the overlay's
// centre; 2147483600 + 220 no longer fits 32 bits and must count as no monitor. An unknown word is
// placed like bottom, but stored as given.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    ::testing::Values(
        PlacementCase{"bottom", "bottom", {}, {}, {}, false, false, {{440, 560}}, {"setPosition:740,480"}, "bottom", "bottom"},
        PlacementCase{"top", "top", {}, {}, {}, false, false, {{440, 560}}, {"setPosition:740,8"}, "top", "top"},
        PlacementCase{"left", "left", {}, {}, {}, false, false, {{440, 560}}, {"setPosition:8,240"}, "left", "left"},
        PlacementCase{"right", "right", {}, {}, {}, false, false, {{440, 560}}, {"setPosition:1472,240"}, "right", "right"},
        PlacementCase{"attached", "attached", {}, {}, Rect{100, 100, 800, 600}, false, false, {{440, 560}},
                      {"setPosition:280,132"}, "top", "attached"},
        PlacementCase{"attachedMaximised", "attached", {}, {}, Rect{0, 0, 1920, 1040}, false, false, {{440, 560}},
                      {"setPosition:740,472"}, "bottom", "attached"},
        PlacementCase{"attachedZeroWidth", "attached", {}, {}, Rect{300, 300, 0, 200}, false, false, {{440, 560}},
                      {"setPosition:740,480"}, "bottom", "attached"},
        PlacementCase{"attachedZeroHeight", "attached", {}, {}, Rect{300, 300, 200, 0}, false, false, {{440, 560}},
                      {"setPosition:740,480"}, "bottom", "attached"},
        PlacementCase{"attachedRectUnreadable", "attached", {}, {}, {}, false, false, {{440, 560}},
                      {"setPosition:740,480"}, "bottom", "attached"},
        PlacementCase{"freeClamped", "free", 1500, 700, {}, false, false, {{440, 560}}, {"setPosition:1480,480"},
                      "bottom", "free"},
        PlacementCase{"freeAtTop", "free", 100, 0, {}, false, false, {{440, 560}}, {"setPosition:100,0"}, "top", "free"},
        PlacementCase{"freeOnlyX", "free", 100, {}, {}, false, false, {{440, 560}}, {"setPosition:740,480"}, "bottom",
                      "bottom"},
        PlacementCase{"freeOnlyY", "free", {}, 100, {}, false, false, {{440, 560}}, {"setPosition:740,480"}, "bottom",
                      "bottom"},
        PlacementCase{"freeOnNoMonitor", "free", 3000, 100, {}, false, false, {{440, 560}}, {"setPosition:740,480"},
                      "bottom", "bottom"},
        PlacementCase{"freeOnSecondMonitor", "free", -1000, 50, {}, false, false, {{440, 560}},
                      {"setPosition:-1000,50"}, "top", "free"},
        PlacementCase{"freeNearTheIntegerLimit", "free", 2147483600, 2147483600, {}, false, false, {{440, 560}},
                      {"setPosition:740,480"}, "bottom", "bottom"},
        PlacementCase{"freeNearTheLowerLimit", "free", -2147483600, 0, {}, false, false, {{440, 560}},
                      {"setPosition:740,480"}, "bottom", "bottom"},
        PlacementCase{"otherWord", "middle", {}, {}, {}, false, false, {{440, 560}}, {"setPosition:740,480"}, "bottom",
                      "middle"},
        PlacementCase{"caseMatters", "Top", {}, {}, {}, false, false, {{440, 560}}, {"setPosition:740,480"}, "bottom",
                      "Top"},
        PlacementCase{"coordinatesIgnoredOutsideFree", "top", 5, 5, {}, false, false, {{440, 560}},
                      {"setPosition:740,8"}, "top", "top"},
        PlacementCase{"noWindowInFrontUsesPrimary", "bottom", {}, {}, {}, false, true, {{440, 560}},
                      {"setPosition:740,480"}, "bottom", "bottom"},
        PlacementCase{"frontOnLeftMonitor", "bottom", {}, {}, Rect{-1500, 100, 400, 300}, true, false, {{440, 560}},
                      {"setPosition:-1180,480"}, "bottom", "bottom"},
        PlacementCase{"oddWidthTruncates", "bottom", {}, {}, {}, false, false, {{441, 561}}, {"setPosition:739,479"},
                      "bottom", "bottom"},
        PlacementCase{"sizeChangesAfterMove", "bottom", {}, {}, {}, false, false, {{440, 560}, {550, 700}},
                      {"setPosition:740,480", "setPosition:685,340"}, "bottom", "bottom"},
        PlacementCase{"sideUsesTheSizeAfterTheSecondMove", "attached", {}, {}, Rect{0, 0, 1920, 600}, false, false,
                      {{440, 560}, {440, 1000}}, {"setPosition:740,32", "setPosition:740,0"}, "top", "attached"},
        PlacementCase{"tallerThanWorkArea", "bottom", {}, {}, {}, false, false, {{440, 2000}}, {"setPosition:740,0"},
                      "bottom", "bottom"}),
    [](const auto& info) { return std::string(info.param.name); });

// The work area of the narrow monitor (400 wide) with an overlay 441 wide: x0 is -20 from
// its left edge, and the clamp puts the overlay at the left edge.
TEST(PlacementArithmetic, TruncatesNegativeHalvesTowardZeroThenClamps) {
  // The fields are the mode, the work area as left, top, right and bottom edges (not width and
  // height as in MonitorInfo), a flag with the front window's rectangle, and a flag with the free
  // point.
  OverlayPlacement p{"bottom", {0, 0, 400, 1040}, false, {}, false, 0, 0};
  EXPECT_EQ(compute_overlay_position(p, 441, 560), (std::pair<int32_t, int32_t>{0, 480}));
  // Unclamped, the attached centre of a 41-wide window is left + (41 - 82) / 2 = left - 20.
  OverlayPlacement a{"attached", {-1000, 0, 1000, 1040}, true, {0, 100, 41, 700}, false, 0, 0};
  // The exact half is -20.5. Truncation gives -20 where rounding down would give -21, and the work
  // area starts far enough left that the clamp does not hide the difference.
  EXPECT_EQ(compute_overlay_position(a, 82, 100).first, -20);
  OverlayPlacement left{"bottom", {-1920, 0, 0, 1040}, false, {}, false, 0, 0};
  // The centre is taken from the left edge of the work area: -1920 + (1920 - 440) / 2 = -1180.
  EXPECT_EQ(compute_overlay_position(left, 440, 560), (std::pair<int32_t, int32_t>{-1180, 480}));
}

TEST(PlacementArithmetic, ExtremeSizesStayInsideTheWorkArea) {
  OverlayPlacement p{"right", {-2147483647, -5, 2147483647, 5}, false, {}, false, 0, 0};
  // The right edge less width and gap is 2147483647 - 4294967295 - 8 = -2147483656, below the
  // 32-bit range. The sum therefore needs a wider type, and the clamp has to come before the
  // result is narrowed.
  auto [x, y] = compute_overlay_position(p, 4294967295u, 4294967295u);
  EXPECT_EQ(x, -2147483647);
  EXPECT_EQ(y, -5);
}

class PlacementFailures : public PlacementFixture {};

TEST_F(PlacementFailures, NoMainWindow) {
  auto r = position_overlay(app, "bottom", {}, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Overlay window not found");
  EXPECT_FALSE(app.state<PlacementMemory>()->get());
}

// Without a first size there is nothing to compute, so this failure ends the call before anything
// is stored or moved. Failures of the later reads are tolerated.
TEST_F(PlacementFailures, FirstSizeReadFailsWithItsText) {
  auto& main = app.addWindow("main");
  main.outerSizeFails = {true};
  main.failureText = {{"outerSize", "size unreadable"}};
  auto r = position_overlay(app, "bottom", {}, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "size unreadable");
  EXPECT_FALSE(app.state<PlacementMemory>()->get());
  EXPECT_TRUE(main.callsStartingWith("setPosition").empty());
}

TEST_F(PlacementFailures, NoMonitorFound) {
  app.addWindow("main");
  // With no window in front the primary is the fallback, and a list without a primary leaves
  // nothing to choose, even though it is not empty.
  monitors.monitors = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, false}};  // none is primary
  auto r = position_overlay(app, "bottom", {}, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "No monitor found");
  EXPECT_FALSE(app.state<PlacementMemory>()->get());
}

TEST_F(PlacementFailures, WindowInFrontOnNoMonitorFallsBackToThePrimary) {
  auto& main = app.addWindow("main");
  windows.foregroundWindow = kFront;  // not known to the monitors
  ASSERT_TRUE(position_overlay(app, "bottom", {}, {}).ok());
  EXPECT_EQ(main.callsStartingWith("setPosition"), std::vector<std::string>{"setPosition:740,480"});
}

// The placement is stored before the move is tried. The caller gets the error, yet a later reapply
// can still put the window in place.
TEST_F(PlacementFailures, FailedMoveFailsButThePlacementStaysStored) {
  auto& main = app.addWindow("main");
  main.failing = {"setPosition"};
  auto r = position_overlay(app, "top", {}, {});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "setPosition failed");
  ASSERT_TRUE(app.state<PlacementMemory>()->get());
  EXPECT_EQ(app.state<PlacementMemory>()->get()->mode, "top");
}

TEST_F(PlacementFailures, SecondSizeReadFailureMeansNoSecondMove) {
  auto& main = app.addWindow("main");
  // The flags apply to the size reads in order. When the read after the move fails, the size
  // counts as unchanged: the call succeeds and the 550x700 of the script causes no move.
  main.outerSizeFails = {false, true, false};
  main.nextOuter = {{440, 560}, {550, 700}};
  ASSERT_TRUE(position_overlay(app, "attached", {}, {}).ok());
  EXPECT_EQ(main.callsStartingWith("setPosition"), std::vector<std::string>{"setPosition:740,480"});
}

TEST_F(PlacementFailures, ThirdSizeReadFailureUsesTheFirstSizeForTheSide) {
  auto& main = app.addWindow("main");
  windows.foregroundWindow = kFront;
  monitors.windowMonitor[kFront] = kPrimary;
  // The lower edge at 600 gives y = 600 - 1000 - 8 = -408, clamped to 0. The overlay's centre is
  // then at 500, in the upper half of a work area 1040 high.
  windows.rects[kFront] = {0, 0, 1920, 600};
  // First 440x1000 (y = 0, "top"); the third read would say 440x100 (y = 492, "bottom").
  main.nextOuter = {{440, 1000}, {440, 1000}, {440, 100}};
  main.outerSizeFails = {false, false, true};
  auto r = position_overlay(app, "attached", {}, {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "top");
}

TEST_F(PlacementFailures, FreeRecordsThePointAndTheMonitorUnderIt) {
  app.addWindow("main");
  ASSERT_TRUE(position_overlay(app, "free", -1000, 50).ok());
  // The probe is the overlay's centre at that point.
  EXPECT_EQ(monitors.calls.back(), "fromPoint:-780,330");
  // The monitor's x and width turn into edges here: -1920 + 1920 = 0 is the right edge.
  OverlayPlacement expected{"free", {-1920, 0, 0, 1040}, false, {}, true, -1000, 50};
  EXPECT_EQ(app.state<PlacementMemory>()->get(), expected);
}

// Whether another thread can take the placement's lock now; a held lock shows as a wait that
// does not end.
bool placementLockFree(const PlacementMemory& memory) {
  // get() has to take the lock and its result can be dropped. It runs on another thread because
  // the calling thread may be the one that holds the lock.
  return svtest::lockFreeOnAnotherThread([&memory] { (void)memory.get(); });
}

TEST_F(PlacementFailures, NoWindowOrMonitorCallRunsUnderThePlacementLock) {
  auto& main = app.addWindow("main");
  main.nextOuter = {{440, 560}, {550, 700}};
  std::vector<std::string> underLock;
  // The hook runs inside each fake call, at the moment the code under test would still hold the
  // lock if it called out too early. Names are collected instead of asserted on the spot, so the
  // failure message can show the first offender.
  main.onCall = [&](const std::string& op) {
    if (!placementLockFree(*app.state<PlacementMemory>())) underLock.push_back(op);
  };
  monitors.onCall = main.onCall;
  ASSERT_TRUE(position_overlay(app, "free", 10, 10).ok());
  reapply_overlay_placement(*app.state<PlacementMemory>(), main, 100, 100);
  ASSERT_TRUE(begin_overlay_placement(app).ok());
  EXPECT_TRUE(underLock.empty()) << underLock.front();
  // An empty list would prove nothing if the hook had hardly run, so a minimum number of window
  // calls is required.
  EXPECT_GE(main.calls.size(), 8u);
}

class Reapply : public PlacementFailures {};

TEST_F(Reapply, RecomputesTheStoredPlacementForTheNewSize) {
  auto& main = app.addWindow("main");
  ASSERT_TRUE(position_overlay(app, "right", {}, {}).ok());
  main.calls.clear();
  const size_t monitorCalls = monitors.calls.size();
  // x = 1920 - 880 - 8 = 1032. The centred y is (1040 - 1120) / 2 = -40, which the clamp raises to
  // 0.
  reapply_overlay_placement(*app.state<PlacementMemory>(), main, 880, 1120);
  EXPECT_EQ(main.calls, std::vector<std::string>{"setPosition:1032,0"});
  EXPECT_EQ(app.state<PlacementMemory>()->get()->mode, "right");
  EXPECT_EQ(monitors.calls.size(), monitorCalls) << "no monitor is read again";
}

TEST_F(Reapply, MovesNothingBeforeAnyPlacementOrAfterPlacementBegins) {
  auto& main = app.addWindow("main");
  reapply_overlay_placement(*app.state<PlacementMemory>(), main, 880, 1120);
  EXPECT_TRUE(main.calls.empty());
  ASSERT_TRUE(position_overlay(app, "bottom", {}, {}).ok());
  ASSERT_TRUE(begin_overlay_placement(app).ok());
  // begin_overlay_placement makes window calls of its own; they must be cleared, or the check
  // below would see them.
  main.calls.clear();
  reapply_overlay_placement(*app.state<PlacementMemory>(), main, 880, 1120);
  EXPECT_TRUE(main.calls.empty());
}

TEST_F(Reapply, DropsAFailedMove) {
  auto& main = app.addWindow("main");
  ASSERT_TRUE(position_overlay(app, "bottom", {}, {}).ok());
  main.failing = {"setPosition"};
  reapply_overlay_placement(*app.state<PlacementMemory>(), main, 100, 100);
  // One move comes from position_overlay and one is the failed attempt, which the fake logs too.
  // Reapply returns nothing, so the log is the only trace of it.
  EXPECT_EQ(main.callsStartingWith("setPosition").size(), 2u);
}

}  // namespace
}  // namespace sv::overlay
