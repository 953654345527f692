/*
 * Drives the handlers for window events, tray items and a second launch against a fake
 * application. The fake records the events sent to pages and the calls made on windows, and it can
 * be told to let either fail. The close tests check that the request is cancelled and the window
 * hidden or left to its page, and the scale tests that only the main window is placed again. The
 * tray and launch tests check which window comes forward, and what happens when a page cannot be
 * reached.
 */
#include "app/handlers.h"

#include <gtest/gtest.h>

#include "overlay/overlay.h"
#include "shell/fake/fake_shell_app.h"

namespace sv::app {
namespace {

using fake::FakeApp;
using fake::SentEvent;

class Handlers : public ::testing::Test {
 protected:
  // The placement memory is managed as the program's start-up does.
  Handlers() : app(FakeApp::withStandardWindows()) { app->manage(std::make_shared<overlay::PlacementMemory>()); }

  // A close request on the window; answers whether the close was cancelled.
  bool requestClose(const char* label) {
    // Stays false unless the handler calls preventClose. The callback refers to this local, which
    // works because the event is used only within this call.
    bool cancelled = false;
    shell::WindowEvent event;
    event.kind = shell::WindowEvent::Kind::CloseRequested;
    event.preventClose = [&] { cancelled = true; };
    handle_window_event(*app, app->win(label), event);
    return cancelled;
  }

  std::unique_ptr<FakeApp> app;
};

TEST_F(Handlers, ClosingAnswerHandsTheRequestToItsPage) {
  app->win("answer").visible = true;
  EXPECT_TRUE(requestClose("answer"));
  // The exact list shows that one event went out, to the answer page alone and without a payload.
  EXPECT_EQ(app->events, (std::vector<SentEvent>{{"answer", "answer-close-requested", nullptr}}));
  EXPECT_TRUE(app->win("answer").visible);  // the page decides: hide or minimize
  EXPECT_TRUE(app->win("answer").calls.empty());
}

TEST_F(Handlers, ClosingAnswerHidesItWhenThePageCannotBeTold) {
  app->win("answer").visible = true;
  // Makes sending to the answer page fail. With no page to decide, the handler hides the window
  // itself, so the close request still has an effect.
  app->failEmitTo = {"answer"};
  EXPECT_TRUE(requestClose("answer"));
  EXPECT_TRUE(app->events.empty());
  EXPECT_FALSE(app->win("answer").visible);
  // A failing hide leaves the window open, the close still cancelled.
  app->win("answer").visible = true;
  app->win("answer").failing = {"hide"};
  EXPECT_TRUE(requestClose("answer"));
  EXPECT_TRUE(app->win("answer").visible);
}

TEST_F(Handlers, ClosingSettingsHidesIt) {
  app->win("settings").visible = true;
  EXPECT_TRUE(requestClose("settings"));
  EXPECT_FALSE(app->win("settings").visible);
  // Settings is hidden directly; unlike the answer window, its page is not asked.
  EXPECT_TRUE(app->events.empty());
  app->win("settings").visible = true;
  // Even when hiding fails the close stays cancelled, so the window remains open instead of being
  // destroyed.
  app->win("settings").failing = {"hide"};
  EXPECT_TRUE(requestClose("settings"));
  EXPECT_TRUE(app->win("settings").visible);
}

TEST_F(Handlers, ClosingMainHidesItSoTheOverlayPageStaysLoaded) {
  app->win("main").visible = true;
  EXPECT_TRUE(requestClose("main"));
  EXPECT_FALSE(app->win("main").visible);
  EXPECT_TRUE(app->events.empty());
}

TEST_F(Handlers, ScaleChangeOnMainRecomputesTheRememberedPlacementForTheNewInnerSize) {
  const overlay::OverlayPlacement placement{"bottom", {0, 0, 1920, 1040}};
  shell::WindowEvent event;
  event.kind = shell::WindowEvent::Kind::ScaleFactorChanged;
  event.scaleFactor = 1.5;
  event.newInnerSize = {660, 840};

  // Nothing remembered yet (as after start-up): nothing moves.
  app->state<overlay::PlacementMemory>()->clear();
  handle_window_event(*app, app->win("main"), event);
  EXPECT_TRUE(app->win("main").calls.empty());

  app->state<overlay::PlacementMemory>()->replace(placement);
  handle_window_event(*app, app->win("main"), event);
  // The expected position comes from the same function, given the size carried by the event. The
  // test therefore pins down which placement and size the handler uses, not the arithmetic of the
  // position.
  auto [x, y] = overlay::compute_overlay_position(placement, 660, 840);
  EXPECT_EQ(app->win("main").calls,
            (std::vector<std::string>{"setPosition:" + std::to_string(x) + "," + std::to_string(y)}));
  // The remembered placement must survive the move, so that a later scale change can be worked out
  // from it again.
  EXPECT_EQ(app->state<overlay::PlacementMemory>()->get(), placement);
}

TEST_F(Handlers, ScaleChangesOfOtherWindowsAndOtherEventsAreIgnored) {
  for (const char* label : {"settings", "answer"}) {
    shell::WindowEvent event;
    event.kind = shell::WindowEvent::Kind::ScaleFactorChanged;
    event.scaleFactor = 1.5;
    event.newInnerSize = {660, 840};
    handle_window_event(*app, app->win(label), event);
    // An event left at its default kind stands for those the handler has nothing to do for.
    shell::WindowEvent other;
    handle_window_event(*app, app->win(label), other);
    EXPECT_TRUE(app->win(label).calls.empty()) << label;
  }
  EXPECT_TRUE(app->events.empty());
}

TEST_F(Handlers, TrayLastAnswerAsksTheOverlayFirst) {
  handle_tray_menu_event(*app, "last_answer");
  EXPECT_EQ(app->events, (std::vector<SentEvent>{{"main", "show-last-answer", nullptr}}));
  // As long as the overlay page receives the event, the answer window is not touched.
  EXPECT_TRUE(app->win("answer").calls.empty());
}

TEST_F(Handlers, TrayLastAnswerShowsTheAnswerWindowWhenTheOverlayCannotBeTold) {
  app->failEmitTo = {"main"};
  handle_tray_menu_event(*app, "last_answer");
  EXPECT_TRUE(app->events.empty());
  // The order matters to this check: the window is shown, then restored if minimized, and focused
  // last.
  EXPECT_EQ(app->win("answer").calls, (std::vector<std::string>{"show", "unminimize", "setFocus"}));
  // A failing answer window is dropped too.
  app->win("answer").failing = {"show"};
  EXPECT_NO_THROW(handle_tray_menu_event(*app, "last_answer"));
}

TEST_F(Handlers, TraySettingsAndUnknownItems) {
  handle_tray_menu_event(*app, "settings");
  EXPECT_TRUE(app->win("settings").visible);
  EXPECT_TRUE(app->win("settings").focused);
  // Ids must match exactly: a capital letter or a trailing blank makes an item unknown. The checks
  // below show that none of these quit the program or raised settings a second time.
  for (const char* id : {"", "Quit", "settings ", "other"}) handle_tray_menu_event(*app, id);
  EXPECT_FALSE(app->exitCode);
  EXPECT_EQ(app->win("settings").calls, (std::vector<std::string>{"show", "unminimize", "setFocus"}));
}

TEST_F(Handlers, TrayQuitEndsTheProcessAtOnceWithZero) {
  app->win("settings").visible = true;
  // The fake throws in place of ending the process, which lets the test look at the state at the
  // moment of exit: no window was hidden and no event sent first.
  EXPECT_THROW(handle_tray_menu_event(*app, "quit"), fake::ExitCalled);
  EXPECT_EQ(app->exitCode, 0);
  EXPECT_TRUE(app->win("settings").visible);
  EXPECT_TRUE(app->events.empty());
}

TEST_F(Handlers, SecondLaunchBringsSettingsForwardAndIgnoresItsArguments) {
  // Neither the arguments nor the folder changes the outcome; the calls are the same as for the
  // settings item in the tray.
  handle_second_instance(*app, {"sottovox", "--file", "x.txt"}, "/tmp");
  EXPECT_EQ(app->win("settings").calls, (std::vector<std::string>{"show", "unminimize", "setFocus"}));
  EXPECT_TRUE(app->win("main").calls.empty());
}

}  // namespace
}  // namespace sv::app
