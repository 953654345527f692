#include <gtest/gtest.h>

#include "hotkeys/shortcuts.h"
#include "tests/common/recording_app.h"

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
  svtest::RecordingApp app;
  svtest::ScriptedKeys keys;
  keys.down = GetParam().down;
  app.platformParts.keys = &keys;
  EXPECT_EQ(modifiers_held(app, GetParam().names), GetParam().held);
}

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
  svtest::RecordingApp app;
  svtest::ScriptedKeys keys;
  keys.down = {Key::AltL, Key::ControlL};
  app.platformParts.keys = &keys;
  EXPECT_FALSE(modifiers_held(app, {"alt", "meta", "ctrl"}));
  EXPECT_EQ(keys.reads, std::vector<Key>{Key::AltL});
}

TEST(ModifiersHeldReads, WinReadsTheRightKeyOnlyWhenTheLeftIsUp) {
  svtest::RecordingApp app;
  svtest::ScriptedKeys keys;
  keys.down = {Key::SuperL};
  app.platformParts.keys = &keys;
  EXPECT_TRUE(modifiers_held(app, {"win"}));
  EXPECT_EQ(keys.reads, std::vector<Key>{Key::SuperL});
}

}  // namespace
}  // namespace sv::hotkeys
