// Figures, not a test: the time from an XTest key press to the event the pages receive, over
// 50 presses. Disabled in test runs; bench/hotkey_latency.sh runs it and prints the figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "shell/fake/fake_shell_app.h"
#include "hotkeys/shortcuts.h"
#include "main_loop.h"
#include "platform/x11/factories_hotkeys.h"
#include "platform/x11/x11_base.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sv {
namespace {

using Clock = std::chrono::steady_clock;

// Notes when each event was sent. (Xlib makes Status a macro, hence Result<void>.)
class TimedApp : public fake::FakeApp {
 public:
  // The time is taken before the event is passed on, so the fake's own work does not enter the
  // figure.
  Result<void> emitAll(const std::string& event, const shell::json& payload) override {
    if (event == "hotkey-pressed") pressedAt = Clock::now();
    if (event == "hotkey-released") releasedAt = Clock::now();
    return fake::FakeApp::emitAll(event, payload);
  }
  Clock::time_point pressedAt, releasedAt;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[i];
}

TEST(HotkeyLatencyBench, DISABLED_PressToEvent) {
  svtest::MainLoop loop;
  TimedApp app;
  auto service = x11::makeHotkeys(loop.poster());
  ASSERT_NE(service, nullptr);
  auto mapping = std::make_shared<hotkeys::ShortcutMapping>();
  app.manage(mapping);
  app.plat.hotkeys = service.get();
  service->setHandler([&](const platform::Hotkey& h, platform::ShortcutState s) { hotkeys::handle_shortcut_event(app, h, s); });
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());

  // The presses go out on a connection separate from the service's.
  auto keyboard = x11::Display::open();
  ASSERT_NE(keyboard, nullptr);
  const KeyCode f8 = XKeysymToKeycode(keyboard->get(), XK_F8);
  std::vector<double> press, release;
  for (int i = 0; i < 50; ++i) {
    // Starting from an empty list, size 1 means this round's press and size 2 its release.
    app.clearSent();
    auto t0 = Clock::now();
    XTestFakeKeyEvent(keyboard->get(), f8, True, CurrentTime);
    // Xlib buffers requests; without the flush the press could stay in this process while the
    // clock runs.
    XFlush(keyboard->get());
    ASSERT_TRUE(loop.pumpUntil([&] { return app.sent().size() == 1; }));
    // Holds the key for a moment; t1 is taken afterwards, so the pause does not count towards the
    // release.
    loop.pumpFor(std::chrono::milliseconds(20));
    auto t1 = Clock::now();
    XTestFakeKeyEvent(keyboard->get(), f8, False, CurrentTime);
    XFlush(keyboard->get());
    ASSERT_TRUE(loop.pumpUntil([&] { return app.sent().size() == 2; }));
    // The end point is the stamp from emitAll, so the time pumpUntil takes to notice the event is
    // left out.
    press.push_back(std::chrono::duration<double, std::milli>(app.pressedAt - t0).count());
    release.push_back(std::chrono::duration<double, std::milli>(app.releasedAt - t1).count());
  }
  std::printf("key press -> \"hotkey-pressed\" sent:   median %.2f ms, p95 %.2f ms (n=50)\n",
              percentile(press, 0.5), percentile(press, 0.95));
  std::printf("key release -> \"hotkey-released\" sent: median %.2f ms, p95 %.2f ms (n=50)\n",
              percentile(release, 0.5), percentile(release, 0.95));
}

}  // namespace
}  // namespace sv
