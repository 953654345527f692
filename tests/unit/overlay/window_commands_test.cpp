/*
 * Checks which window operations the overlay commands run, in which order, and which failures
 * reach the caller. Each table case makes chosen operations of the fake window fail, runs one
 * command and compares the whole call log and the resulting Status. Separate tests cover a missing
 * window, the position answered at the end of placement, and which commands clear PlacementMemory.
 */
#include <gtest/gtest.h>

#include "overlay/overlay.h"
#include "shell/fake/fake_shell_app.h"

namespace sv::overlay {
namespace {

using fake::FakeApp;
using Ops = std::vector<std::string>;

struct CommandCase {
  const char* name;
  std::function<Status(FakeApp&)> run;
  // Names of operations without their arguments: "setFocusable" fails for true as well as for
  // false.
  std::set<std::string> failing;
  // A failed operation is listed too, since the fake logs the attempt; what is absent after it
  // shows where the command stopped.
  Ops ops;                      // the window operations, in order
  std::optional<std::string> error;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// These wrappers give the commands one signature, so that they fit both the table and the array of
// function pointers further down.
Status expand(FakeApp& a) { return expand_overlay(a); }
Status collapse(FakeApp& a) { return collapse_overlay(a); }
Status begin(FakeApp& a) { return begin_overlay_placement(a); }
// With nullopt the window is hidden, just as with false. The position is dropped here, so that
// only success or the error text is compared.
Status endHide(FakeApp& a) {
  auto r = end_overlay_placement(a, std::nullopt);
  return r.ok() ? Status{} : Status{error(r.error())};
}
Status endKeep(FakeApp& a) {
  auto r = end_overlay_placement(a, true);
  return r.ok() ? Status{} : Status{error(r.error())};
}

// Show comes before setFocus, and a failed show ends the sequence, so focus is never requested for
// a window that did not appear.
const Ops kExpandOps{"setIgnoreCursorEvents:false", "setFocusable:true", "show", "setFocus"};

class WindowCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(WindowCommands, RunTheirStepsAndPassOnlyTheirFailures) {
  const CommandCase& c = GetParam();
  FakeApp app;
  app.manage(std::make_shared<PlacementMemory>());
  auto& main = app.addWindow("main");
  main.failing = c.failing;
  // An operation without a text of its own reports its name followed by "failed", which the other
  // error cases expect.
  main.failureText = {{"outerPosition", "position unreadable"}};
  Status s = c.run(app);
  EXPECT_EQ(main.calls, c.ops);
  if (c.error) {
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), *c.error);
  } else {
    EXPECT_TRUE(s.ok()) << s.error();
  }
}

// Expand passes on a failure of setIgnoreCursorEvents or show and drops the two about focus.
// Collapse passes on only that of hide, so an earlier failure cannot leave the overlay on screen.
// End reports only the position read, and even then first makes the window passive and hides it.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowCommands,
    ::testing::Values(
        CommandCase{"expand", expand, {}, kExpandOps, {}},
        CommandCase{"expandClickThroughFails", expand, {"setIgnoreCursorEvents"}, {"setIgnoreCursorEvents:false"}, "setIgnoreCursorEvents failed"},
        CommandCase{"expandFocusableFailsIsDropped", expand, {"setFocusable"}, kExpandOps, {}},
        CommandCase{"expandShowFailsNoFocus", expand, {"show"}, {"setIgnoreCursorEvents:false", "setFocusable:true", "show"},
                    "show failed"},
        CommandCase{"expandFocusFailsIsDropped", expand, {"setFocus"}, kExpandOps, {}},
        CommandCase{"collapse", collapse, {}, {"setIgnoreCursorEvents:true", "setFocusable:false", "hide"}, {}},
        CommandCase{"collapseDropsFirstTwo", collapse, {"setIgnoreCursorEvents", "setFocusable"},
                    {"setIgnoreCursorEvents:true", "setFocusable:false", "hide"}, {}},
        CommandCase{"collapseHideFails", collapse, {"hide"}, {"setIgnoreCursorEvents:true", "setFocusable:false", "hide"},
                    "hide failed"},
        CommandCase{"begin", begin, {}, kExpandOps, {}},
        CommandCase{"beginShowFails", begin, {"show"}, {"setIgnoreCursorEvents:false", "setFocusable:true", "show"},
                    "show failed"},
        CommandCase{"endHides", endHide, {}, {"outerPosition", "setIgnoreCursorEvents:true", "setFocusable:false", "hide"}, {}},
        CommandCase{"endKeepsVisible", endKeep, {}, {"outerPosition", "setIgnoreCursorEvents:true", "setFocusable:false"}, {}},
        CommandCase{"endPositionFailsStillPassive", endHide, {"outerPosition"},
                    {"outerPosition", "setIgnoreCursorEvents:true", "setFocusable:false", "hide"}, "position unreadable"},
        CommandCase{"endDropsItsOtherFailures", endHide, {"setIgnoreCursorEvents", "setFocusable", "hide"},
                    {"outerPosition", "setIgnoreCursorEvents:true", "setFocusable:false", "hide"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowCommandsMissing, EveryCommandFailsAndBeginKeepsThePlacement) {
  FakeApp app;
  app.manage(std::make_shared<PlacementMemory>());
  // Any stored record will do here. It must survive the four calls, which shows that begin looks
  // for the window before it forgets the placement.
  app.state<PlacementMemory>()->replace(OverlayPlacement{"top", {0, 0, 10, 10}, false, {}, false, 0, 0});
  for (auto* run : {expand, collapse, begin, endHide}) {
    Status s = run(app);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "Overlay window not found");
  }
  EXPECT_TRUE(app.state<PlacementMemory>()->get());
}

TEST(WindowCommandsResults, EndAnswersThePositionReadFirst) {
  FakeApp app;
  app.manage(std::make_shared<PlacementMemory>());
  auto& main = app.addWindow("main");
  // A negative x is an ordinary value, as on a monitor to the left of the primary, and must come
  // back unchanged.
  main.position = {-300, 25};
  main.visible = true;
  auto r = end_overlay_placement(app, false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (std::pair<int32_t, int32_t>{-300, 25}));
  EXPECT_FALSE(main.visible);
  EXPECT_TRUE(main.ignoreCursor);
}

// Both commands make the same window calls, so the table cannot tell them apart; the difference
// lies in the memory. After begin there is no record left from which a reapply could move the
// window.
TEST(WindowCommandsResults, BeginForgetsThePlacementAndExpandKeepsIt) {
  FakeApp app;
  app.manage(std::make_shared<PlacementMemory>());
  app.addWindow("main");
  app.state<PlacementMemory>()->replace(OverlayPlacement{"top", {0, 0, 10, 10}, false, {}, false, 0, 0});
  ASSERT_TRUE(expand_overlay(app).ok());
  EXPECT_TRUE(app.state<PlacementMemory>()->get());
  ASSERT_TRUE(begin_overlay_placement(app).ok());
  EXPECT_FALSE(app.state<PlacementMemory>()->get());
}

}  // namespace
}  // namespace sv::overlay
