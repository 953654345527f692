/*
 * Runs setup_app against a FakeApp and reads back what it left behind: window calls, menu items,
 * tray, hotkey mapping, registrations and stderr text. The fixture hands the app a shared mapping
 * before setup runs, and the tests then look at that same mapping. Together the failure tests pin
 * the order of start-up: settings window, overlay, menu and tray, then hotkey, with a failed step
 * leaving the later ones undone. Some failures are dropped or only reported, others fail the hook.
 * The placement arithmetic is tested apart, without an app.
 */
#include "app/setup.h"

#include <gtest/gtest.h>

#include "hotkeys/shortcuts.h"
#include "platform/accelerator.h"
#include "shell/fake/fake_shell_app.h"

namespace sv::app {
namespace {

using fake::FakeApp;

struct PlacementCase {
  const char* name;
  shell::Monitor monitor;
  shell::PhysicalSize overlay;
  shell::PhysicalPosition expected;
};

class OverlayPlacement : public ::testing::TestWithParam<PlacementCase> {};

// x is the monitor's left edge plus half the spare width, y its top edge plus height minus overlay
// height minus 40. For full_hd that gives (1920 - 440) / 2 = 740 and 1080 - 560 - 40 = 480.
TEST_P(OverlayPlacement, BottomCentreFortyPixelsUp) {
  const auto& c = GetParam();
  EXPECT_EQ(overlayStartPosition(c.monitor, c.overlay), c.expected);
}

shell::Monitor monitorAt(int32_t x, int32_t y, uint32_t w, uint32_t h) { return {{x, y}, {w, h}, 1.0, "m"}; }

// The odd width shows the rounding: (1280 - 441) / 2 is 419, and -1280 + 419 = -861. In the last
// case INT32_MAX + 1 becomes INT32_MIN, while y stays an ordinary 100 - 0 - 40 = 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayPlacement,
    ::testing::Values(
        PlacementCase{"full_hd", monitorAt(0, 0, 1920, 1080), {440, 560}, {740, 480}},
        PlacementCase{"negative_origin_odd_width", monitorAt(-1280, 0, 1280, 1024), {441, 560}, {-861, 424}},
        // -41 halves toward zero: 20 px left of the monitor, not 21.
        PlacementCase{"wider_than_monitor", monitorAt(0, 0, 400, 600), {441, 560}, {-20, 0}},
        PlacementCase{"monitor_above", monitorAt(100, -1080, 1920, 1080), {440, 560}, {840, -600}},
        // Sums wrap at 32 bits instead of failing.
        PlacementCase{"wraps", monitorAt(INT32_MAX, 0, 2, 100), {0, 0}, {INT32_MIN, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

class SetupHook : public ::testing::Test {
 protected:
  // The mapping has to be managed before setup_app runs, and the test keeps its own pointer to
  // inspect it later. The main window gets the full_hd monitor, so the overlay is expected at
  // 740,480.
  SetupHook() : app(FakeApp::withStandardWindows()) {
    mapping = std::make_shared<hotkeys::ShortcutMapping>();
    app->manage(mapping);
    app->win("main").monitor = monitorAt(0, 0, 1920, 1080);
  }
  // Only for accelerators known to parse, since the result is unwrapped unchecked.
  platform::Hotkey parse(const char* text) { return platform::parseAccelerator(text).value(); }

  std::unique_ptr<FakeApp> app;
  std::shared_ptr<hotkeys::ShortcutMapping> mapping;
};

TEST_F(SetupHook, BringsTheApplicationIntoItsStartingState) {
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(setup_app(*app, "Ctrl+Shift+F9"));
  // A clean start prints nothing; the tests below show which problems would be written here.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  auto& settings = app->win("settings");
  EXPECT_TRUE(settings.visible);
  EXPECT_TRUE(settings.focused);
  auto& main = app->win("main");
  // The exact order counts: focus and cursor handling are set first, and monitor and size must
  // both be read before the position can be computed from them.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"setFocusable:false", "setIgnoreCursorEvents:true",
                                                  "currentMonitor", "outerSize", "setPosition:740,480"}));
  EXPECT_FALSE(main.visible);
  // Start-up must leave the answer window entirely alone.
  EXPECT_TRUE(app->win("answer").calls.empty());

  ASSERT_EQ(app->menuItems.size(), 3u);
  std::vector<std::pair<std::string, std::string>> items;
  for (const auto& i : app->menuItems) {
    items.emplace_back(i.id, i.text);
    EXPECT_TRUE(i.enabled);
    EXPECT_FALSE(i.accelerator);
  }
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                       {"last_answer", "Last answer"}, {"settings", "Settings"}, {"quit", "Quit"}}));
  ASSERT_TRUE(app->tray);
  ASSERT_EQ(app->tray->menu->items.size(), 3u);
  EXPECT_EQ(app->tray->menu->items[0]->id, "last_answer");
  EXPECT_EQ(app->tray->icon.rgba, app->icon->rgba);

  auto hotkey = parse("Ctrl+Shift+F9");
  // The hotkey has to be in both places: the mapping turns it into the feature "ptt", and the
  // registration, kept by id, makes the key arrive at all.
  EXPECT_EQ(mapping->lookup(hotkey), "ptt");
  EXPECT_EQ(mapping->size(), 1u);
  EXPECT_TRUE(app->fakes.hotkeys.registered.count(hotkey.id));
}

TEST_F(SetupHook, TrayHandlerCarriesOutTheMenu) {
  ASSERT_TRUE(setup_app(*app, "F8"));
  // setup_app has already shown this window, so it is hidden again; otherwise the check below
  // would pass without the handler doing anything.
  app->win("settings").visible = false;
  app->tray->handler(*app, "settings");
  EXPECT_TRUE(app->win("settings").visible);
}

TEST_F(SetupHook, AcceleratorThatDoesNotParseBecomesF8) {
  for (const char* text : {"", "Hyper+Banana"}) {
    // Each text gets its own app and mapping, so an F8 left by the first round cannot satisfy the
    // second.
    auto fresh = FakeApp::withStandardWindows();
    auto m = std::make_shared<hotkeys::ShortcutMapping>();
    fresh->manage(m);
    ASSERT_TRUE(setup_app(*fresh, text)) << text;
    auto f8 = platform::parseAccelerator("F8").value();
    EXPECT_EQ(f8.mods, 0u);
    EXPECT_EQ(m->lookup(f8), "ptt") << text;
    EXPECT_TRUE(fresh->fakes.hotkeys.registered.count(f8.id)) << text;
  }
}

TEST_F(SetupHook, RegistrationFailureIsReportedAndStartUpGoesOn) {
  // Marks F8's id as already taken, which makes the fake refuse the registration.
  app->fakes.hotkeys.takenIds.insert(parse("F8").id);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(setup_app(*app, "F8"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Failed to register global shortcut: HotKey already registered\n");
  // The mapping entry stays although the key could not be registered.
  EXPECT_EQ(mapping->lookup(parse("F8")), "ptt");
}

TEST_F(SetupHook, MappingLockIsNotHeldWhileRegistering) {
  // The service's handler takes the mapping's lock; a registration that looks the key up
  // (as a handler firing during it would) must not deadlock.
  struct LookingHotkeys : fake::FakeHotkeys {
    hotkeys::ShortcutMapping* mapping = nullptr;
    std::optional<hotkeys::FeatureId> seen;
    Status registerHotkey(const platform::Hotkey& h) override {
      seen = mapping->lookup(h);
      return FakeHotkeys::registerHotkey(h);
    }
  } looking;
  looking.mapping = mapping.get();
  app->plat.hotkeys = &looking;
  ASSERT_TRUE(setup_app(*app, "F8"));
  EXPECT_EQ(looking.seen, "ptt");
}

TEST_F(SetupHook, OverlayStepsThatAreDropped) {
  auto& main = app->win("main");
  // None of these three calls is essential, so their errors do not stop start-up and the tray is
  // still built.
  main.failing = {"setFocusable", "setIgnoreCursorEvents", "setPosition"};
  EXPECT_TRUE(setup_app(*app, "F8"));
  EXPECT_TRUE(app->tray);

  // Round 0 makes the monitor query fail, round 1 lets it succeed without a monitor. Both must
  // skip the placement, so the size is not even asked for.
  for (auto monitorless : {0, 1}) {
    auto fresh = FakeApp::withStandardWindows();
    fresh->manage(std::make_shared<hotkeys::ShortcutMapping>());
    if (monitorless)
      fresh->win("main").monitor.reset();
    else
      fresh->win("main").failing = {"currentMonitor"};
    EXPECT_TRUE(setup_app(*fresh, "F8"));
    const auto& calls = fresh->win("main").calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "outerSize"), 0);
    EXPECT_TRUE(fresh->tray);
  }
}

TEST_F(SetupHook, MissingOverlaySkipsItsSteps) {
  // The main window comes first in the standard set, with settings right after it.
  app->windows.erase(app->windows.begin());
  EXPECT_TRUE(setup_app(*app, "F8"));
  EXPECT_TRUE(app->tray);
  EXPECT_EQ(mapping->size(), 1u);
}

// Unlike the dropped steps above, a failed size query ends the hook. The empty menu, tray, mapping
// and registrations show that all of these come after the overlay.
TEST_F(SetupHook, UnreadableOverlaySizeFailsAfterSettingsWasShown) {
  app->win("main").failing = {"outerSize"};
  Status status = setup_app(*app, "F8");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "outerSize failed");
  EXPECT_TRUE(app->win("settings").visible);
  EXPECT_TRUE(app->menuItems.empty());
  EXPECT_FALSE(app->tray);
  EXPECT_EQ(mapping->size(), 0u);
  EXPECT_TRUE(app->fakes.hotkeys.registered.empty());
}

TEST_F(SetupHook, MenuAndTrayFailuresFailTheHook) {
  // `arrange` breaks one thing in a fresh app; `error` is the exact text the hook must return and
  // also labels a failed check.
  struct Case {
    std::function<void(FakeApp&)> arrange;
    std::string error;
  };
  for (const Case& c :
       {Case{[](FakeApp& a) { a.failMenuItems = {"settings"}; }, "cannot create menu item settings"},
        Case{[](FakeApp& a) { a.failMenu = true; }, "cannot create menu"},
        Case{[](FakeApp& a) { a.failTray = true; }, "cannot build tray icon"},
        // Without an icon the items are still made, and still fail the hook.
        Case{[](FakeApp& a) {
               a.icon.reset();
               a.failMenuItems = {"quit"};
             },
             "cannot create menu item quit"}}) {
    auto fresh = FakeApp::withStandardWindows();
    auto m = std::make_shared<hotkeys::ShortcutMapping>();
    fresh->manage(m);
    c.arrange(*fresh);
    Status status = setup_app(*fresh, "F8");
    ASSERT_FALSE(status) << c.error;
    EXPECT_EQ(status.error(), c.error);
    // The hotkey comes after menu and tray, so none of these failures may leave a mapping entry or
    // a registration.
    EXPECT_EQ(m->size(), 0u);
    EXPECT_TRUE(fresh->fakes.hotkeys.registered.empty());
  }
}

TEST_F(SetupHook, WithoutIconThereIsNoTrayButStartUpCompletes) {
  app->icon.reset();
  ASSERT_TRUE(setup_app(*app, "F8"));
  EXPECT_EQ(app->menuItems.size(), 3u);
  EXPECT_EQ(app->menus.size(), 1u);
  // The menu is still created, but no tray build is even attempted, and the hotkey is mapped as
  // usual.
  EXPECT_EQ(app->trayBuilds, 0);
  EXPECT_EQ(mapping->size(), 1u);
}

TEST_F(SetupHook, MissingSettingsWindowIsReportedAndStartUpGoesOn) {
  // Removes settings, the second of the standard windows; its absence is reported on stderr but is
  // not an error of the hook.
  app->windows.erase(app->windows.begin() + 1);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(setup_app(*app, "F8"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Settings window not found in app state!\n");
  EXPECT_TRUE(app->tray);
}

}  // namespace
}  // namespace sv::app
