// System-wide hotkeys and the modifier query under Wine: keys pressed from another program
// (the helper, with SendInput), a combination held by another program, repeats of a held key.
#include <gtest/gtest.h>

#include "hotkeys/shortcuts.h"
#include "platform/accelerator.h"
#include "platform/win32/hotkeys_win32.h"
#include "win32_fixture.h"

namespace sv::win32::test {
namespace {

using platform::Hotkey;
using platform::ShortcutState;

struct Delivery {
  uint32_t id;
  ShortcutState state;
  std::thread::id thread;
};

class Win32HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hotkeys = Win32Hotkeys::open([this](std::function<void()> task) { mainThread.post(std::move(task)); });
    ASSERT_NE(hotkeys, nullptr);
    hotkeys->setHandler([this](const Hotkey& h, ShortcutState s) {
      std::lock_guard lock(mutex);
      deliveries.push_back({h.id, s, std::this_thread::get_id()});
    });
  }

  Hotkey parsed(const std::string& text) {
    Result<Hotkey> h = platform::parseAccelerator(text);
    EXPECT_TRUE(h.ok()) << h.error();
    return h.ok() ? *h : Hotkey{};
  }

  // What was delivered once `count` deliveries arrived and a further moment brought no more.
  std::vector<Delivery> delivered(size_t count, std::chrono::milliseconds limit = 5s) {
    eventually(
        [&] {
          std::lock_guard lock(mutex);
          return deliveries.size() >= count;
        },
        limit);
    std::this_thread::sleep_for(300ms);
    std::lock_guard lock(mutex);
    return deliveries;
  }

  MainThread mainThread;  // outlives the service, which posts to it
  std::unique_ptr<Win32Hotkeys> hotkeys;
  std::mutex mutex;
  std::vector<Delivery> deliveries;
};

TEST_F(Win32HotkeysTest, PressAndReleaseAreDeliveredOnce) {
  const Hotkey f8 = parsed("F8");
  ASSERT_TRUE(hotkeys->registerHotkey(f8).ok());
  ASSERT_EQ(pressKeys("down:0x77 sleep:150 up:0x77"), 0);
  const std::vector<Delivery> got = delivered(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, 44u);
  EXPECT_EQ(got[0].state, ShortcutState::Pressed);
  EXPECT_EQ(got[0].thread, mainThread.id());
  EXPECT_EQ(got[1].id, 44u);
  EXPECT_EQ(got[1].state, ShortcutState::Released);
  EXPECT_NE(got[1].thread, mainThread.id());
}

TEST_F(Win32HotkeysTest, HeldKeyThatRepeatsIsOnePress) {
  ASSERT_TRUE(hotkeys->registerHotkey(parsed("F8")).ok());
  // A held key repeats its key-down without key-ups in between.
  ASSERT_EQ(pressKeys("down:0x77 sleep:40 down:0x77 sleep:40 down:0x77 sleep:40 down:0x77 sleep:40 up:0x77"), 0);
  const std::vector<Delivery> got = delivered(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].state, ShortcutState::Pressed);
  EXPECT_EQ(got[1].state, ShortcutState::Released);
}

TEST_F(Win32HotkeysTest, CombinationFiresOnlyWithItsModifiers) {
  const Hotkey combo = parsed("CommandOrControl+Alt+KeyK");
  ASSERT_TRUE(hotkeys->registerHotkey(combo).ok());
  ASSERT_EQ(pressKeys("down:0x4B up:0x4B down:0xA2 down:0x4B up:0x4B up:0xA2"), 0);  // K, Ctrl+K
  ASSERT_EQ(pressKeys("down:0xA2 down:0xA4 down:0x4B sleep:100 up:0x4B up:0xA4 up:0xA2"), 0);
  const std::vector<Delivery> got = delivered(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, combo.id);
  EXPECT_EQ(got[0].state, ShortcutState::Pressed);
  EXPECT_EQ(got[1].state, ShortcutState::Released);
}

TEST_F(Win32HotkeysTest, UnregisteredCombinationDeliversNothing) {
  const Hotkey f7 = parsed("F7");
  ASSERT_TRUE(hotkeys->registerHotkey(f7).ok());
  ASSERT_TRUE(hotkeys->unregisterHotkey(f7).ok());
  ASSERT_EQ(pressKeys("down:0x76 up:0x76"), 0);
  EXPECT_TRUE(delivered(1, 1s).empty());
  Status again = hotkeys->unregisterHotkey(f7);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "The shortcut F7 is not registered");
}

TEST_F(Win32HotkeysTest, CombinationOfAnotherProgramIsRefusedWithTheServiceText) {
  const Hotkey f8 = parsed("F8");
  ASSERT_TRUE(hotkeys->registerHotkey(f8).ok());
  Status twice = hotkeys->registerHotkey(f8);
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error(), "The shortcut F8 is already registered");

  {
    std::unique_ptr<Helper> other = Helper::start("hotkey 6 0x78");  // MOD_CONTROL | MOD_SHIFT, F9
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->readLine(), "ready");
    Status taken = hotkeys->registerHotkey(parsed("Ctrl+Shift+F9"));
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), "The shortcut Ctrl+Shift+F9 is already in use by another application");

    // Through the program's binding command: the text unchanged, the feature left unbound,
    // the push-to-talk key still working.
    fake::FakeApp app;
    app.plat.hotkeys = hotkeys.get();
    hotkeys::ShortcutMapping mapping;
    Status bound = hotkeys::register_feature_shortcut(app, mapping, "toggle_grammar", "CommandOrControl+Shift+F9");
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(bound.error(), "The shortcut Ctrl+Shift+F9 is already in use by another application");
    EXPECT_EQ(mapping.size(), 0u);
    ASSERT_EQ(pressKeys("down:0x77 up:0x77"), 0);
    EXPECT_EQ(delivered(2).size(), 2u);
  }
  // Free again once the other program ended.
  EXPECT_TRUE(hotkeys->registerHotkey(parsed("Ctrl+Shift+F9")).ok());
}

// Key names are positions: on a German keyboard "KeyZ" is the key labelled Y. The tier's second
// pass switches the display to a German layout before Wine starts; elsewhere this is skipped.
TEST_F(Win32HotkeysTest, KeyNamesArePositionsOnAGermanLayout) {
  if (MapVirtualKeyW(0x2C, MAPVK_VSC_TO_VK) != 'Y') GTEST_SKIP() << "the keyboard layout is not German";
  const Hotkey z = parsed("KeyZ");
  ASSERT_TRUE(hotkeys->registerHotkey(z).ok());
  ASSERT_EQ(pressKeys("down:0x5A up:0x5A"), 0);  // labelled Z: the position of KeyY
  EXPECT_TRUE(delivered(1, 1s).empty());
  ASSERT_EQ(pressKeys("down:0x59 sleep:100 up:0x59"), 0);  // labelled Y: the position of KeyZ
  const std::vector<Delivery> got = delivered(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, z.id);
  EXPECT_EQ(got[0].state, ShortcutState::Pressed);
  EXPECT_EQ(got[1].state, ShortcutState::Released);
}

// The modifier query reads the keyboard's asynchronous state, whichever program pressed the key.
class Win32Modifiers : public ::testing::Test {
 protected:
  void SetUp() override {
    keys = makeKeyState();
    app.plat.keys = keys.get();
  }
  void TearDown() override { pressKeys("up:0xA3 up:0x5C up:0xA0"); }
  bool held(std::vector<std::string> names) { return hotkeys::modifiers_held(app, names); }

  fake::FakeApp app;
  std::unique_ptr<platform::KeyState> keys;
};

TEST_F(Win32Modifiers, RightControlAndRightWindowsKeyCount) {
  EXPECT_FALSE(held({"ctrl"}));
  ASSERT_EQ(pressKeys("down:0xA3"), 0);  // right Control
  ASSERT_TRUE(eventually([&] { return held({"ctrl"}); }));
  EXPECT_FALSE(held({"ctrl", "shift"}));
  EXPECT_FALSE(held({"Ctrl"}));
  EXPECT_FALSE(held({}));
  ASSERT_EQ(pressKeys("down:0xA0"), 0);  // left Shift
  EXPECT_TRUE(eventually([&] { return held({"ctrl", "shift"}); }));
  ASSERT_EQ(pressKeys("up:0xA3 up:0xA0"), 0);
  EXPECT_TRUE(eventually([&] { return !held({"ctrl"}) && !held({"shift"}); }));

  ASSERT_EQ(pressKeys("down:0x5C"), 0);  // right Windows key
  EXPECT_TRUE(eventually([&] { return held({"win"}); }));
  EXPECT_FALSE(held({"win", "alt"}));
  ASSERT_EQ(pressKeys("up:0x5C"), 0);
  EXPECT_TRUE(eventually([&] { return !held({"win"}); }));
}

}  // namespace
}  // namespace sv::win32::test
