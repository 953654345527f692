/*
 * Checks how features are bound to global hotkeys and how hotkey events become events for the
 * pages. Binding goes through update_hotkey for push-to-talk or update_feature_shortcut for the
 * rest, and changes both the fake service's registrations and the shared ShortcutMapping. A
 * delivered press or release travels from the service through handle_shortcut_event, which looks
 * the hotkey up in that mapping and sends to the app. Many tests therefore compare three things:
 * the service log, the mapping and the sent events.
 */
#include "hotkeys/shortcuts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/accelerator.h"
#include "platform/fake/fake_platform.h"
#include "shell/fake/fake_shell_app.h"
#include "tests/common/lock_probe.h"

namespace sv::hotkeys {
namespace {

using fake::SentEvent;
using platform::ShortcutState;

// For valid texts only: value() is taken without checking for a parse error.
platform::Hotkey hotkeyOf(const std::string& text) { return platform::parseAccelerator(text).value(); }

class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    mapping = std::make_shared<ShortcutMapping>();
    // handle_shortcut_event is given only the app, so the mapping has to be managed by it to be
    // found. The tests keep the same shared object to pass to the update functions and to inspect.
    app.manage(mapping);
    app.plat.hotkeys = &service;
    service.setHandler([this](const platform::Hotkey& h, ShortcutState s) { handle_shortcut_event(app, h, s); });
  }
  void press(const std::string& text) { service.deliver(hotkeyOf(text), ShortcutState::Pressed); }
  void release(const std::string& text) { service.deliver(hotkeyOf(text), ShortcutState::Released); }

  fake::FakeApp app;
  fake::FakeHotkeys service;
  std::shared_ptr<ShortcutMapping> mapping;
};

TEST_F(Shortcuts, PushToTalkPressAndReleaseSendTheirEvents) {
  ASSERT_TRUE(update_hotkey(app, *mapping, "CommandOrControl+Shift+F8").ok());
  press("Ctrl+Shift+F8");
  release("Ctrl+Shift+F8");
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "hotkey-pressed", nullptr}, {std::nullopt, "hotkey-released", nullptr}}));
}

TEST_F(Shortcuts, FeatureShortcutSendsItsIdOnPressAndNothingOnRelease) {
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_grammar", "Alt+KeyG").ok());
  press("Alt+KeyG");
  release("Alt+KeyG");
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "feature-hotkey-pressed", "toggle_grammar"}}));
}

TEST_F(Shortcuts, UnknownCombinationAndFailedSendAreDropped) {
  ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  // Calls the handler directly, past the service, so that the lookup in the mapping is what has to
  // drop F9.
  handle_shortcut_event(app, hotkeyOf("F9"), ShortcutState::Pressed);
  EXPECT_TRUE(app.sent().empty());
  app.emitAllError = "no page listens";
  press("F8");  // must not throw or crash
  EXPECT_TRUE(app.sent().empty());
}

// Texts that leave the feature without a shortcut and succeed.
class Unbinding : public Shortcuts, public ::testing::WithParamInterface<const char*> {};

TEST_P(Unbinding, DropsTheOldCombinationAndBindsNothing) {
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_emojis", "Alt+KeyE").ok());
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_emojis", GetParam()).ok());
  EXPECT_FALSE(service.isRegistered(hotkeyOf("Alt+KeyE")));
  EXPECT_EQ(mapping->size(), 0u);
  // The unregister call must be the last one in the log: nothing may be registered after it.
  EXPECT_EQ(service.log().back(), "unregister:Alt+KeyE");
  // Going past the service again shows that the mapping entry is gone as well, not just the
  // registration.
  handle_shortcut_event(app, hotkeyOf("Alt+KeyE"), ShortcutState::Pressed);
  EXPECT_TRUE(app.sent().empty());
}

// Only the exact texts "none" and "Loading..." and texts made wholly of white space unbind. White
// space includes the Unicode kinds, alone or mixed.
INSTANTIATE_TEST_SUITE_P(Texts, Unbinding,
                         ::testing::Values("none", "", "   ", "\t\n", "Loading...",
                                           // no-break, em, ideographic, line separator, narrow
                                           // no-break and next-line spaces
                                           "\u00a0", "\u2003 \u3000", "\u2028\u202f", "\u0085\u205f\u1680"));

TEST_F(Shortcuts, NoneInOtherSpellingsGoesToTheParser) {
  // The match with "none" is exact in case and blanks. Other spellings are parsed as key names and
  // fail, so a mistyped text gives an error instead of silently removing the shortcut.
  auto capital = update_feature_shortcut(app, *mapping, "toggle_bullets", "None");
  ASSERT_FALSE(capital.ok());
  EXPECT_EQ(capital.error(), "Invalid shortcut: unknown key \"None\"");
  auto spaced = update_feature_shortcut(app, *mapping, "toggle_bullets", " none");
  ASSERT_FALSE(spaced.ok());
  EXPECT_EQ(spaced.error(), "Invalid shortcut: unknown key \"none\"");
  auto loading = update_feature_shortcut(app, *mapping, "toggle_bullets", "loading...");
  EXPECT_FALSE(loading.ok());
}

TEST_F(Shortcuts, TextWithAnythingBesidesWhiteSpaceGoesToTheParser) {
  // Characters next to the white-space ones in their blocks are not white space.
  for (const char* text : {"\u00a0x", "\u200b", "\u2030", "\u3001", "\u00a1"}) {
    auto result = update_feature_shortcut(app, *mapping, "toggle_bullets", text);
    ASSERT_FALSE(result.ok()) << text;
    // rfind with start position 0 is a prefix test; the rest of the message depends on the text.
    EXPECT_EQ(result.error().rfind("Invalid shortcut: ", 0), 0u) << result.error();
  }
}

TEST_F(Shortcuts, BrokenUtf8AroundWhiteSpaceIsNotWhiteSpace) {
  // Bytes that only look like a white-space character: cut short, overlong, or with a stray
  // continuation byte after a real one.
  for (const char* text : {"\xC2", "\xE3\x80", "\xC0\xA0", "\xE0\x80\xA0", "\xC2\xA0\xA0", " \x80", "\xE2\x80"}) {
    auto result = update_feature_shortcut(app, *mapping, "toggle_bullets", text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error().rfind("Invalid shortcut: ", 0), 0u) << result.error();
  }
}

TEST_F(Shortcuts, ToggleLiveIsNeverRegisteredAndLosesAnEarlierEntry) {
  // Placed straight into the mapping, as update_feature_shortcut would not create an entry for
  // this feature.
  mapping->insert(hotkeyOf("Alt+KeyL"), "toggle_live");
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_live", "Alt+KeyL").ok());
  EXPECT_EQ(mapping->size(), 0u);
  EXPECT_FALSE(service.isRegistered(hotkeyOf("Alt+KeyL")));
  // The earlier entry is unregistered even though the service never had it, and no register call
  // follows.
  EXPECT_EQ(service.log(), (std::vector<std::string>{"unregister:Alt+KeyL"}));
}

TEST_F(Shortcuts, ParseFailureLeavesTheFeatureUnbound) {
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_grammar", "Alt+KeyG").ok());
  // The old combination is removed before the new text is parsed, and a parse failure does not
  // bring it back.
  auto result = update_feature_shortcut(app, *mapping, "toggle_grammar", "Alt+Nonsense");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Invalid shortcut: unknown key \"Nonsense\"");
  EXPECT_FALSE(service.isRegistered(hotkeyOf("Alt+KeyG")));
  EXPECT_FALSE(mapping->lookup(hotkeyOf("Alt+KeyG")));
  press("Alt+KeyG");
  EXPECT_TRUE(app.sent().empty());
}

TEST_F(Shortcuts, RefusedRegistrationAnswersTheServiceTextAndLeavesOthersWorking) {
  ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_fillers", "Alt+KeyF").ok());
  // Makes the service itself refuse this id, as if something outside the mapping held the
  // combination. Its text must come back unchanged.
  service.takenIds.insert(hotkeyOf("Alt+KeyX").id);

  auto taken = update_feature_shortcut(app, *mapping, "toggle_fillers", "Alt+KeyX");
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error(), "HotKey already registered");
  // As with a parse failure, the feature has already lost its old combination when the new one is
  // refused.
  EXPECT_FALSE(mapping->lookup(hotkeyOf("Alt+KeyF")));

  // A combination another feature already holds is refused too, and that feature keeps it.
  auto ours = update_feature_shortcut(app, *mapping, "cancel", "F8");
  ASSERT_FALSE(ours.ok());
  EXPECT_EQ(ours.error(), "Shortcut F8 is already registered");
  // The refused attempt must not have overwritten the mapping entry: F8 still sends the
  // push-to-talk event, not one for "cancel".
  press("F8");
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "hotkey-pressed", nullptr}}));
}

TEST_F(Shortcuts, RebindingPushToTalkToItsOwnCombinationKeepsItWorking) {
  ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  // The order matters: registering F8 again before dropping it would be refused as already
  // registered.
  EXPECT_EQ(service.log(), (std::vector<std::string>{"register:F8", "unregister:F8", "register:F8"}));
  press("F8");
  EXPECT_EQ(app.sent().size(), 1u);
}

TEST_F(Shortcuts, RebindingMovesTheFeatureToTheNewCombination) {
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "cancel", "Escape").ok());
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "cancel", "Shift+Escape").ok());
  EXPECT_EQ(mapping->size(), 1u);
  EXPECT_FALSE(service.isRegistered(hotkeyOf("Escape")));
  // The old combination must send nothing, so the one event expected below comes from
  // Shift+Escape.
  press("Escape");
  press("Shift+Escape");
  EXPECT_EQ(app.sent(), (std::vector<SentEvent>{{std::nullopt, "feature-hotkey-pressed", "cancel"}}));
}

TEST_F(Shortcuts, TheMappingLockIsNeverHeldWhileTheServiceIsCalled) {
  std::vector<std::string> heldDuring;
  // Runs during each call into the service and notes the calls in which the mapping's lock could
  // not be taken. The probe captures its own shared pointer, so the mapping lives as long as the
  // probe does.
  service.onCall = [&](const std::string& call) {
    // Another thread must be able to take the lock now; a held lock shows as a wait that
    // does not end.
    if (!svtest::lockFreeOnAnotherThread([m = mapping] { (void)m->size(); })) heldDuring.push_back(call);
  };
  // The four updates cover a first binding, a move to another key, a parse failure and an
  // unbinding.
  ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  ASSERT_TRUE(update_hotkey(app, *mapping, "F9").ok());
  ASSERT_FALSE(update_feature_shortcut(app, *mapping, "toggle_grammar", "Bad+Key").ok());
  ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_grammar", "none").ok());
  EXPECT_TRUE(heldDuring.empty());
}

TEST_F(Shortcuts, ReleasesDeliveredWhileBindingsChangeAllFinish) {
  ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  // Lets the main thread wait until the deliveries have begun, so that the two loops overlap.
  std::atomic<bool> started{false};
  // The service's release thread: takes the registry lock, then the handler takes the mapping's.
  std::thread releases([&] {
    started = true;
    // The handler takes the locks in the order registry, then mapping. If binding took them the
    // other way round, the threads could block each other for good and the test would hang here or
    // at the join.
    for (int i = 0; i < 2000; ++i) {
      release("F8");
      press("Alt+KeyG");
    }
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 2000; ++i) {
    // Even rounds unbind and odd rounds bind, so the press of Alt+KeyG sometimes finds an entry
    // and sometimes none.
    ASSERT_TRUE(update_feature_shortcut(app, *mapping, "toggle_grammar", i % 2 ? "Alt+KeyG" : "none").ok());
    ASSERT_TRUE(update_hotkey(app, *mapping, "F8").ok());
  }
  releases.join();
  // How many events arrive depends on timing, so only their form is checked. F8 is only ever
  // released here, so "hotkey-pressed" must not appear.
  for (const auto& e : app.sent()) {
    EXPECT_TRUE(e == (SentEvent{std::nullopt, "hotkey-released", nullptr}) || e == (SentEvent{std::nullopt, "feature-hotkey-pressed", "toggle_grammar"}))
        << e.event;
  }
}

TEST_F(Shortcuts, WithoutAServiceBindingFailsClearlyAndUnbindingStillWorks) {
  app.plat.hotkeys = nullptr;
  // Unbinding needs no registration, so a missing service is no error for it.
  EXPECT_TRUE(update_hotkey(app, *mapping, "none").ok());
  auto result = update_hotkey(app, *mapping, "F8");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Global shortcuts are not available on this desktop");
}

TEST(ShortcutMappingRecord, AtMostOneHotkeyPerFeatureAndAPresentHotkeyTakesTheNewFeature) {
  ShortcutMapping m;
  m.insert(hotkeyOf("F8"), "ptt");
  // The second insert for the same feature replaces the first, so F8 is gone and the size stays 1.
  m.insert(hotkeyOf("F9"), "ptt");
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m.lookup(hotkeyOf("F9")), "ptt");
  m.insert(hotkeyOf("F9"), "cancel");
  EXPECT_EQ(m.lookup(hotkeyOf("F9")), "cancel");
  // "ptt" lost F9 to "cancel" above, so there is nothing left to remove for it.
  EXPECT_EQ(m.removeFeature("ptt"), std::nullopt);
  EXPECT_EQ(m.removeFeature("cancel"), hotkeyOf("F9"));
  EXPECT_EQ(m.size(), 0u);
}

}  // namespace
}  // namespace sv::hotkeys
