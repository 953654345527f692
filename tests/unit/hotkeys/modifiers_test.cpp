/*
 * Checks modifiers_held, which tells whether every named modifier is down at the moment of the
 * call. The table covers the answers for sets of names and keys; the two plain tests look at the
 * fake's record of reads to pin which keys are asked for, and in what order.
 */
#include <gtest/gtest.h>

#include "hotkeys/shortcuts.h"
#include "shell/fake/fake_shell_app.h"

namespace sv::hotkeys {
namespace {

using platform::Key;

struct ModifierCase {
  std::vector<std::string> names;
  std::set<Key> down;
  bool held;
};

class ModifiersHeld : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(ModifiersHeld, AnswersFromTheKeyStateNow) {
  fake::FakeApp app;
  fake::FakeKeyState keys;
  keys.down = GetParam().down;
  // The app only borrows the key state, so the fake has to live as long as the call.
  app.plat.keys = &keys;
  EXPECT_EQ(modifiers_held(app, GetParam().names), GetParam().held);
}

// An empty list of names gives false even with keys down. Names are exact: "Ctrl", "control" and
// "super" are unknown and make the answer false whatever is held. Either side's key satisfies a
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifiersHeld,
    ::testing::Values(ModifierCase{{}, {Key::ControlL, Key::ShiftL}, false},
                      ModifierCase{{"ctrl"}, {Key::ControlR}, true}, ModifierCase{{"ctrl"}, {Key::ControlL}, true},
                      ModifierCase{{"ctrl"}, {Key::ShiftL}, false},
                      ModifierCase{{"ctrl", "shift"}, {Key::ControlL}, false},
                      ModifierCase{{"ctrl", "shift"}, {Key::ControlL, Key::ShiftR}, true},
                      ModifierCase{{"alt"}, {Key::AltR}, true}, ModifierCase{{"win"}, {Key::SuperR}, true},
                      ModifierCase{{"win"}, {Key::SuperL}, true}, ModifierCase{{"win"}, {Key::AltL}, false},
                      ModifierCase{{"Ctrl"}, {Key::ControlL, Key::ControlR}, false},
                      ModifierCase{{"control"}, {Key::ControlL}, false},
                      ModifierCase{{"alt", "super"}, {Key::AltL, Key::SuperL}, false},
                      ModifierCase{{"shift", "shift"}, {Key::ShiftL}, true}));

TEST(ModifiersHeldReads, StopsAtTheFirstUnknownNameWithoutReadingFurtherKeys) {
  fake::FakeApp app;
  fake::FakeKeyState keys;
  keys.down = {Key::AltL, Key::ControlL};
  app.plat.keys = &keys;
  EXPECT_FALSE(modifiers_held(app, {"alt", "meta", "ctrl"}));
  // "alt" is satisfied by its left key, so the right one is not read; "meta" then ends the call
  // before "ctrl" is looked at.
  EXPECT_EQ(keys.reads, std::vector<Key>{Key::AltL});
}

TEST(ModifiersHeldReads, WinReadsTheRightKeyOnlyWhenTheLeftIsUp) {
  fake::FakeApp app;
  fake::FakeKeyState keys;
  keys.down = {Key::SuperL};
  app.plat.keys = &keys;
  EXPECT_TRUE(modifiers_held(app, {"win"}));
  EXPECT_EQ(keys.reads, std::vector<Key>{Key::SuperL});
}

}  // namespace
}  // namespace sv::hotkeys
