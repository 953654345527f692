/*
 * Checks the two functions that bring a window to the front, using a fake app whose windows record
 * their calls and fail the steps named in `failing`. Both functions show, unminimize and focus, in
 * that order. They differ on failure: open_settings_window carries on, while show_answer_window
 * stops at a failed show and returns its error.
 */
#include "windows/windows.h"

#include <gtest/gtest.h>

#include "shell/fake/fake_shell_app.h"

namespace sv::windows {
namespace {

using fake::FakeApp;

TEST(OpenSettingsWindow, ShowsUnminimizesThenFocusesAndDropsFailures) {
  auto app = FakeApp::withStandardWindows();
  auto& settings = app->win("settings");
  settings.minimized = true;
  open_settings_window(*app);
  EXPECT_EQ(settings.calls, (std::vector<std::string>{"show", "unminimize", "setFocus"}));
  EXPECT_TRUE(settings.visible);
  EXPECT_FALSE(settings.minimized);
  EXPECT_TRUE(settings.focused);
  for (const char* failing : {"show", "unminimize", "setFocus"}) {
    // Calls add up in the fake, so the previous round must be cleared before the full sequence is
    // compared again.
    settings.calls.clear();
    settings.failing = {failing};
    open_settings_window(*app);
    EXPECT_EQ(settings.calls, (std::vector<std::string>{"show", "unminimize", "setFocus"})) << failing;
  }
}

// A default FakeApp has no settings window, so the function can only write its message.
TEST(OpenSettingsWindow, MissingWindowIsReportedOnStandardError) {
  FakeApp app;
  ::testing::internal::CaptureStderr();
  open_settings_window(app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Settings window not found in app state!\n");
}

TEST(ShowAnswerWindow, ShowsUnminimizesAndFocuses) {
  auto app = FakeApp::withStandardWindows();
  auto& answer = app->win("answer");
  answer.minimized = true;
  ASSERT_TRUE(show_answer_window(*app));
  EXPECT_EQ(answer.calls, (std::vector<std::string>{"show", "unminimize", "setFocus"}));
  EXPECT_TRUE(answer.visible);
  EXPECT_FALSE(answer.minimized);
  EXPECT_TRUE(answer.focused);
}

TEST(ShowAnswerWindow, Failures) {
  FakeApp none;
  auto missing = show_answer_window(none);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Answer window not found");

  auto app = FakeApp::withStandardWindows();
  auto& answer = app->win("answer");
  answer.failing = {"show"};
  auto shown = show_answer_window(*app);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "show failed");
  // A failed show ends the sequence: neither unminimize nor setFocus is tried.
  EXPECT_EQ(answer.calls, (std::vector<std::string>{"show"}));

  answer.calls.clear();
  answer.failing = {"unminimize"};
  // A failed unminimize is tolerated, unlike a failed show or setFocus.
  EXPECT_TRUE(show_answer_window(*app));

  answer.failing = {"setFocus"};
  auto focused = show_answer_window(*app);
  ASSERT_FALSE(focused);
  EXPECT_EQ(focused.error(), "setFocus failed");
}

}  // namespace
}  // namespace sv::windows
