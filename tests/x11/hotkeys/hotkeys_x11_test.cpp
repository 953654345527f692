// The X11 hotkey service end to end on a real display: XTest key presses through the service
// and the shortcut mapping to the events the pages receive.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "shell/fake/fake_shell_app.h"
#include "hotkeys/shortcuts.h"
#include "main_loop.h"
#include "platform/accelerator.h"
#include "platform/x11/factories_hotkeys.h"
#include "platform/x11/hotkeys_x11.h"
#include "platform/x11/x11_base.h"

namespace sv {
namespace {

using platform::ShortcutState;
using fake::SentEvent;
using svtest::xdotool;
using namespace std::chrono_literals;

// One call of the service's handler, noted with its thread before the mapping handles it.
struct RawEvent {
  platform::Hotkey hotkey;
  ShortcutState state;
  std::thread::id thread;
};

// Joins service, handler and mapping into one path: a key press read while the loop is pumped
// becomes a handler call, which is noted in raw and then passed to the mapping, whose events end
// up in app.sent(). Presses come on the test's thread and releases normally on another, so raw is
// read and written under rawMutex. A test that does not pump the loop sees no press.
class X11Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    service = x11::makeHotkeys(loop.poster());
    ASSERT_NE(service, nullptr) << "no display";
    mapping = std::make_shared<hotkeys::ShortcutMapping>();
    app.manage(mapping);
    app.plat.hotkeys = service.get();
    // The lock ends before the mapping is called, so rawMutex is not held while events are sent.
    // It also means that raw grows a little before app.sent() does.
    service->setHandler([this](const platform::Hotkey& h, ShortcutState s) {
      {
        std::lock_guard lock(rawMutex);
        raw.push_back({h, s, std::this_thread::get_id()});
      }
      hotkeys::handle_shortcut_event(app, h, s);
    });
  }
  void TearDown() override {
    // Leave no key down and no lock on for the next test.
    std::system("xdotool keyup F8 F9 ctrl shift alt super k g a 2>/dev/null");
    // Members are destroyed in reverse order, which would take raw and rawMutex before the
    // service. It goes here instead, because its handler uses both.
    service.reset();
  }
  size_t rawCount(ShortcutState s) {
    std::lock_guard lock(rawMutex);
    size_t n = 0;
    for (const auto& e : raw) n += e.state == s;
    return n;
  }
  bool waitFor(ShortcutState s, size_t n) {
    // Pumping is part of the wait: sleeping instead would leave the presses undelivered.
    return loop.pumpUntil([&] { return rawCount(s) >= n; });
  }

  svtest::MainLoop loop;
  fake::FakeApp app;
  std::unique_ptr<platform::Hotkeys> service;
  std::shared_ptr<hotkeys::ShortcutMapping> mapping;
  std::mutex rawMutex;
  std::vector<RawEvent> raw;
};

TEST_F(X11Shortcuts, HeldKeyGivesOnePressThenOneReleaseAfterTheKeyIsUp) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  xdotool("keydown F8");
  ASSERT_TRUE(waitFor(ShortcutState::Pressed, 1));
  // Held past the auto-repeat delay, and a repeated press as auto-repeat sends it.
  loop.pumpFor(800ms);
  xdotool("keydown F8");
  loop.pumpFor(200ms);
  EXPECT_EQ(rawCount(ShortcutState::Pressed), 1u);
  EXPECT_EQ(rawCount(ShortcutState::Released), 0u) << "released while the key is still down";
  xdotool("keyup F8");
  ASSERT_TRUE(waitFor(ShortcutState::Released, 1));
  // The release is noted in raw before its event is sent, so waitFor can return while the event is
  // still on its way. The pause lets it arrive, and a surplus event would show up too.
  loop.pumpFor(100ms);
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "hotkey-pressed", nullptr}, {std::nullopt, "hotkey-released", nullptr}}));

  std::lock_guard lock(rawMutex);
  EXPECT_EQ(raw[0].thread, std::this_thread::get_id()) << "the press comes on the main thread";
  EXPECT_NE(raw[1].thread, std::this_thread::get_id()) << "the release comes from the release thread";
}

TEST_F(X11Shortcuts, EachPhysicalPressCountsOnce) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  // raw is not cleared between rounds, so the counts add up: the third round waits for the third
  // press and the third release.
  for (int i = 1; i <= 3; ++i) {
    xdotool("keydown F8");
    ASSERT_TRUE(waitFor(ShortcutState::Pressed, i));
    xdotool("keyup F8");
    ASSERT_TRUE(waitFor(ShortcutState::Released, i));
  }
  EXPECT_EQ(app.sent().size(), 6u);
}

// The main thread may be held up (a keyring prompt): a second tap made meanwhile is a press of
// its own, and each press is followed by its release.
TEST_F(X11Shortcuts, TapsWhileTheMainThreadIsBusyEachCount) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  // Plain sleeps keep the loop from running, so both taps are over before the first press is
  // delivered. The order checked below must still be press, release, press, release, not two
  // presses followed by two releases.
  for (int i = 0; i < 2; ++i) {
    xdotool("keydown F8");
    std::this_thread::sleep_for(100ms);
    xdotool("keyup F8");
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(waitFor(ShortcutState::Released, 2));
  loop.pumpFor(100ms);
  std::lock_guard lock(rawMutex);
  std::vector<ShortcutState> states;
  for (const auto& e : raw) states.push_back(e.state);
  EXPECT_EQ(states, (std::vector<ShortcutState>{ShortcutState::Pressed, ShortcutState::Released,
                                                ShortcutState::Pressed, ShortcutState::Released}));
}

TEST_F(X11Shortcuts, ModifierCombinationFiresOnlyWithItsModifiers) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "CommandOrControl+Shift+KeyK").ok());
  xdotool("key k");
  xdotool("key ctrl+k");
  xdotool("keydown ctrl+shift+k");
  ASSERT_TRUE(waitFor(ShortcutState::Pressed, 1));
  // The main key goes up by itself: the release must come while Ctrl and Shift are still down.
  xdotool("keyup k");
  ASSERT_TRUE(waitFor(ShortcutState::Released, 1));
  xdotool("keyup ctrl shift");
  loop.pumpFor(100ms);
  // The total is one, so the plain k and the Ctrl+K tapped earlier gave no press, not even a late
  // one.
  EXPECT_EQ(rawCount(ShortcutState::Pressed), 1u);
}

struct LockCase {
  const char* name;
  const char* lockKeys;  // toggled on before, and off again after the press
};

class X11ShortcutLocks : public X11Shortcuts, public ::testing::WithParamInterface<LockCase> {};

TEST_P(X11ShortcutLocks, FireWhateverLocksAreOn) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "Alt+F9").ok());
  std::string locks = GetParam().lockKeys;
  // A tap switches a lock, so the same command further down switches it back.
  xdotool("key " + locks);
  xdotool("keydown alt+F9");
  bool pressed = waitFor(ShortcutState::Pressed, 1);
  xdotool("keyup F9 alt");
  bool released = waitFor(ShortcutState::Released, 1);
  xdotool("key " + locks);
  // The results are checked after the locks are back: an ASSERT at the waits would leave the test
  // early, with the locks still on for the next one.
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(released);
}

// The name becomes the end of the test's name, as in
// Locks/X11ShortcutLocks.FireWhateverLocksAreOn/NumLock. The lockKeys could not serve for that, as
// the third case has a space in them.
INSTANTIATE_TEST_SUITE_P(Locks, X11ShortcutLocks,
                         ::testing::Values(LockCase{"NumLock", "Num_Lock"}, LockCase{"CapsLock", "Caps_Lock"},
                                           LockCase{"Both", "Num_Lock Caps_Lock"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11Shortcuts, FeatureShortcutSendsItsIdOnPressAndNothingOnRelease) {
  ASSERT_TRUE(hotkeys::update_feature_shortcut(app, *mapping, "toggle_grammar", "Alt+KeyG").ok());
  xdotool("keydown alt+g");
  ASSERT_TRUE(waitFor(ShortcutState::Pressed, 1));
  xdotool("keyup g alt");
  ASSERT_TRUE(waitFor(ShortcutState::Released, 1));
  // Gives a wrongly sent release event time to show up; the list must hold the press alone.
  loop.pumpFor(50ms);
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "feature-hotkey-pressed", "toggle_grammar"}}));
}

TEST_F(X11Shortcuts, UnboundShortcutNoLongerFires) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "none").ok());
  xdotool("key F8");
  loop.pumpFor(200ms);
  EXPECT_TRUE(app.sent().empty());
}

TEST_F(X11Shortcuts, CombinationGrabbedByAnotherClientIsRefusedAndFreedOnesAreGrabbable) {
  auto other = x11::Display::open();
  ASSERT_NE(other, nullptr);
  // Another client takes Ctrl+F9 first, with no lock in its mask. The sync below makes sure the
  // server has handled the grab before the service asks for the same keys.
  XGrabKey(other->get(), XKeysymToKeycode(other->get(), XK_F9), ControlMask, other->root(), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other->get(), False);

  auto refused = hotkeys::update_feature_shortcut(app, *mapping, "toggle_bullets", "Ctrl+F9");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "The shortcut Ctrl+F9 is already in use by another application");
  // A refused shortcut must leave no entry behind in the mapping.
  EXPECT_EQ(mapping->size(), 0u);
  XUngrabKey(other->get(), XKeysymToKeycode(other->get(), XK_F9), ControlMask, other->root());
  XSync(other->get(), False);

  // After we give a combination up, every lock variant of it is free for others again.
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "Ctrl+F9").ok());
  // Moving the hotkey to F8 is what gives up Ctrl+F9.
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  {
    x11::ErrorTrap trap(other->get());
    const KeyCode f9 = XKeysymToKeycode(other->get(), XK_F9);
    // The masks stand for no lock, Caps Lock, Num Lock (usually Mod2) and both. A grab the service
    // still held would make the server answer BadAccess, and finish() would then return true.
    for (unsigned lock : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
      XGrabKey(other->get(), f9, ControlMask | lock, other->root(), False, GrabModeAsync, GrabModeAsync);
    EXPECT_FALSE(trap.finish()) << trap.message();
  }
}

TEST_F(X11Shortcuts, CombinationWeHoldAlreadyIsRefused) {
  // Goes to the service directly, past the mapping, so the answer is the service's own. Shift+F7
  // below was not registered, so giving it up must fail as well.
  ASSERT_TRUE(service->registerHotkey(platform::parseAccelerator("Shift+F8").value()).ok());
  auto again = service->registerHotkey(platform::parseAccelerator("Shift+F8").value());
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "The shortcut Shift+F8 is already registered");
  auto notHeld = service->unregisterHotkey(platform::parseAccelerator("Shift+F7").value());
  EXPECT_FALSE(notHeld.ok());
}

TEST_F(X11Shortcuts, ReleaseWhileBindingsChangeDoesNotDeadlock) {
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  for (int i = 0; i < 5; ++i) {
    xdotool("keydown F8");
    ASSERT_TRUE(waitFor(ShortcutState::Pressed, i + 1));
    xdotool("keyup F8");
    // The release thread reports while the main thread rebinds shortcuts.
    for (int j = 0; j < 20; ++j) {
      // Even j unbinds and odd j binds Escape, so the inner loop ends at j = 19 with Escape bound.
      // If the two threads waited for each other, the test would hang here or miss the release
      // below.
      ASSERT_TRUE(hotkeys::update_feature_shortcut(app, *mapping, "cancel", j % 2 ? "Escape" : "none").ok());
    }
    ASSERT_TRUE(waitFor(ShortcutState::Released, i + 1));
  }
}

// A release thread that cannot be started (the process is out of threads): the release still
// comes, from the main thread once the key is up, and the shortcut keeps working.
TEST_F(X11Shortcuts, ReleaseWithoutAReleaseThreadStillComesAndTheKeyStaysAlive) {
  // The service from SetUp goes before the new one opens. app.plat.hotkeys has to be set again
  // before the mapping is used, and the new service needs a handler of its own.
  service.reset();
  // The last argument is the function that would start the release thread. It throws what
  // std::thread throws when the system cannot give it a thread.
  service = x11::X11Hotkeys::open(loop.poster(), nullptr, [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  ASSERT_NE(service, nullptr);
  app.plat.hotkeys = service.get();
  service->setHandler([this](const platform::Hotkey& h, ShortcutState s) {
    {
      std::lock_guard lock(rawMutex);
      raw.push_back({h, s, std::this_thread::get_id()});
    }
    hotkeys::handle_shortcut_event(app, h, s);
  });
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  // Two rounds show that the shortcut survives the failed start. While the key is held, the first
  // round expects 0 releases and the second 1, the one left from the round before.
  for (size_t i = 1; i <= 2; ++i) {
    xdotool("keydown F8");
    ASSERT_TRUE(waitFor(ShortcutState::Pressed, i));
    loop.pumpFor(200ms);
    EXPECT_EQ(rawCount(ShortcutState::Released), i - 1) << "released while the key is still down";
    xdotool("keyup F8");
    ASSERT_TRUE(waitFor(ShortcutState::Released, i));
  }
  loop.pumpFor(100ms);
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "hotkey-pressed", nullptr},
                                                {std::nullopt, "hotkey-released", nullptr},
                                                {std::nullopt, "hotkey-pressed", nullptr},
                                                {std::nullopt, "hotkey-released", nullptr}}));
}

// Keys typed meanwhile would go to our grab: the main key of a registered combination counts as
// down (also without its modifiers), other keys and the modifiers on their own do not.
TEST_F(X11Shortcuts, ShortcutKeyDownFollowsTheMainKeysOfRegisteredCombinations) {
  xdotool("keydown F8");
  EXPECT_FALSE(service->shortcutKeyDown()) << "nothing is registered";
  xdotool("keyup F8");
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "F8").ok());
  ASSERT_TRUE(hotkeys::update_feature_shortcut(app, *mapping, "toggle_grammar", "CommandOrControl+Alt+KeyG").ok());
  // Ctrl+Alt+G is registered, so g counts alone and with its modifiers, while Control_R does not.
  // F9 and a belong to no registered combination.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"F8", true}, {"ctrl+alt+g", true}, {"g", true}, {"Control_R", false}, {"F9", false}, {"a", false}};
  EXPECT_FALSE(service->shortcutKeyDown());
  for (const auto& [keys, down] : rows) {
    xdotool("keydown " + keys);
    EXPECT_EQ(service->shortcutKeyDown(), down) << keys << " held";
    xdotool("keyup " + keys);
    // Runs the loop so that events from the key just let go are handled before the next row.
    loop.pumpFor(20ms);
    EXPECT_FALSE(service->shortcutKeyDown()) << keys << " let go";
  }
  // Unbinding F8 takes it out of the check, although the combination with g stays registered.
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "none").ok());
  xdotool("keydown F8");
  EXPECT_FALSE(service->shortcutKeyDown()) << "F8 is no longer registered";
  xdotool("keyup F8");
}

// Restores the keyboard layout the display had.
struct GermanLayout {
  // Reads one line such as "us" and cuts the line end and trailing spaces. The name stays empty
  // when the query gives nothing.
  GermanLayout() {
    std::array<char, 256> line{};
    FILE* q = popen("setxkbmap -query | sed -n 's/^layout: *//p'", "r");
    if (q != nullptr) {
      if (fgets(line.data(), line.size(), q) != nullptr) previous = line.data();
      pclose(q);
    }
    while (!previous.empty() && (previous.back() == '\n' || previous.back() == ' ')) previous.pop_back();
    // The layout is changed only when the old one is known, since the destructor could not bring
    // it back otherwise.
    ok = !previous.empty() && std::system("setxkbmap de") == 0;
  }
  // Being a destructor, it also runs when a failed ASSERT leaves the test early, so later tests
  // get the old layout back.
  ~GermanLayout() {
    if (!previous.empty()) std::system(("setxkbmap '" + previous + "'").c_str());
  }
  std::string previous;
  bool ok = false;
};

// The pages record key positions: on a German keyboard the key labelled Y sits where KeyZ is.
TEST_F(X11Shortcuts, KeyNamesMeanPositionsWhateverTheLayout) {
  GermanLayout layout;
  ASSERT_TRUE(layout.ok);
  ASSERT_TRUE(hotkeys::update_hotkey(app, *mapping, "Alt+KeyZ").ok());
  // xdotool picks the key by its label, the shortcut means a position. On the German layout z sits
  // at KeyY, so alt+z must miss, and y sits at KeyZ, so alt+y must hit.
  xdotool("key alt+z");  // the key labelled Z: KeyY's position
  loop.pumpFor(200ms);
  EXPECT_EQ(rawCount(ShortcutState::Pressed), 0u);
  xdotool("keydown alt+y");
  ASSERT_TRUE(waitFor(ShortcutState::Pressed, 1));
  xdotool("keyup y alt");
  ASSERT_TRUE(waitFor(ShortcutState::Released, 1));
}

// Uses no fixture, so no TearDown lifts keys left down. After the first ASSERT the checks are
// EXPECTs, so a failed one does not skip the keyup that follows it.
TEST(X11ModifiersHeld, FollowsHeldKeys) {
  fake::FakeApp app;
  auto keys = x11::makeKeyState();
  ASSERT_NE(keys, nullptr);
  app.plat.keys = keys.get();
  EXPECT_FALSE(hotkeys::modifiers_held(app, {"ctrl"}));
  xdotool("keydown Control_R");
  EXPECT_TRUE(hotkeys::modifiers_held(app, {"ctrl"}));
  // The whole list must be held: Ctrl alone does not satisfy ctrl and shift, but does once Shift_L
  // joins it. The right-hand Ctrl counts as ctrl.
  EXPECT_FALSE(hotkeys::modifiers_held(app, {"ctrl", "shift"}));
  xdotool("keydown Shift_L");
  EXPECT_TRUE(hotkeys::modifiers_held(app, {"ctrl", "shift"}));
  xdotool("keyup Shift_L Control_R");
  EXPECT_FALSE(hotkeys::modifiers_held(app, {"ctrl"}));
  xdotool("keydown Super_R");
  // The Super key goes by the name "win" here, and its right-hand key counts.
  EXPECT_TRUE(hotkeys::modifiers_held(app, {"win"}));
  xdotool("keyup Super_R");
  xdotool("keydown Alt_L");
  EXPECT_TRUE(hotkeys::modifiers_held(app, {"alt"}));
  xdotool("keyup Alt_L");
  EXPECT_FALSE(hotkeys::modifiers_held(app, {"alt"}));
}

}  // namespace
}  // namespace sv
