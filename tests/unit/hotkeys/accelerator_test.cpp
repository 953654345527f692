/*
 * Checks how hotkey text is parsed and written back. One table drives texts that must parse to
 * given modifiers, key and id, another drives texts that must fail with an exact message. The
 * plain tests then walk the key codes through parser and writer and compare whole hotkeys built
 * from different wordings.
 */
#include "platform/accelerator.h"

#include <gtest/gtest.h>

namespace sv::platform {
namespace {

struct ParseCase {
  const char* text;
  uint32_t mods;
  const char* key;
};

class AcceleratorParses : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AcceleratorParses, GivesModifiersKeyAndId) {
  const ParseCase& c = GetParam();
  auto parsed = parseAccelerator(c.text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->mods, c.mods);
  EXPECT_EQ(keyNameOf(parsed->key), c.key);
  // The modifier bits sit above the low 16 bits, which hold the key code, so two hotkeys share an
  // id only when both parts agree.
  EXPECT_EQ(parsed->id, (c.mods << 16) | parsed->key);
}

// The later rows pin the lenient forms: case is ignored, blanks around a part are dropped, and a
// bare letter or digit stands for its key, so "7" gives Digit7. Modifiers are bits, so
// "Shift+Shift+F1" equals "Shift+F1".
INSTANTIATE_TEST_SUITE_P(
    PageForms, AcceleratorParses,
    ::testing::Values(ParseCase{"F8", 0, "F8"}, ParseCase{"KeyA", 0, "KeyA"}, ParseCase{"Digit1", 0, "Digit1"},
                      ParseCase{"Space", 0, "Space"}, ParseCase{"Escape", 0, "Escape"},
                      ParseCase{"CommandOrControl+Alt+Space", kModControl | kModAlt, "Space"},
                      ParseCase{"CommandOrControl+Alt+Shift+KeyZ", kModControl | kModAlt | kModShift, "KeyZ"},
                      ParseCase{"Shift+F12", kModShift, "F12"}, ParseCase{"Alt+Digit0", kModAlt, "Digit0"},
                      ParseCase{"Super+F8", kModSuper, "F8"}, ParseCase{"Meta+KeyQ", kModSuper, "KeyQ"},
                      ParseCase{"Ctrl+Shift+ArrowUp", kModControl | kModShift, "ArrowUp"},
                      ParseCase{"Control+NumpadEnter", kModControl, "NumpadEnter"},
                      ParseCase{"ctrl+shift+f8", kModControl | kModShift, "F8"},
                      ParseCase{" Ctrl + A ", kModControl, "KeyA"}, ParseCase{"Alt+7", kModAlt, "Digit7"},
                      ParseCase{"Shift+Shift+F1", kModShift, "F1"}, ParseCase{"Backquote", 0, "Backquote"},
                      ParseCase{"MediaPlayPause", 0, "MediaPlayPause"}));

struct ErrorCase {
  const char* text;
  const char* message;
};

class AcceleratorRefuses : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AcceleratorRefuses, WithAClearText) {
  auto parsed = parseAccelerator(GetParam().text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(), GetParam().message);
}

// Every part before the last is judged as a modifier, which is why "F8+Ctrl" complains about the
// modifier "F8" and not about a missing key. Messages about a key quote the trimmed part in its
// own case: " none" is reported as "none".
INSTANTIATE_TEST_SUITE_P(
    BadTexts, AcceleratorRefuses,
    ::testing::Values(ErrorCase{"", "the shortcut is empty"}, ErrorCase{"   ", "the shortcut is empty"},
                      ErrorCase{"None", "unknown key \"None\""}, ErrorCase{" none", "unknown key \"none\""},
                      ErrorCase{"Ctrl+", "\"Ctrl+\" ends with '+' but names no key"},
                      ErrorCase{"Ctrl++A", "\"Ctrl++A\" has an empty part between '+' signs"},
                      ErrorCase{"Ctrl+Shift", "\"Ctrl+Shift\" names only modifiers; add a key such as F8"},
                      ErrorCase{"Hyper+F8",
                                "unknown modifier \"Hyper\" (use CommandOrControl, Control, Ctrl, Alt, Shift, "
                                "Super or Meta)"},
                      ErrorCase{"F25", "unknown key \"F25\""}, ErrorCase{"KeyAA", "unknown key \"KeyAA\""},
                      ErrorCase{"ShiftLeft", "unknown key \"ShiftLeft\""},
                      ErrorCase{"F8+Ctrl", "unknown modifier \"F8\" (use CommandOrControl, Control, Ctrl, Alt, "
                                           "Shift, Super or Meta)"}));

TEST(Accelerator, EveryKeyNameRoundTripsAndCodesFitEightBits) {
  // The walk ends at the first code without a name, so codes have to run from 1 without a gap for
  // every key to be covered.
  for (uint32_t code = 1; !keyNameOf(code).empty(); ++code) {
    ASSERT_LT(code, 256u);
    auto parsed = parseAccelerator(std::string("Alt+") + std::string(keyNameOf(code)));
    ASSERT_TRUE(parsed.ok()) << keyNameOf(code);
    EXPECT_EQ(parsed->key, code);
    EXPECT_EQ(acceleratorText(*parsed), "Alt+" + std::string(keyNameOf(code)));
  }
  EXPECT_TRUE(keyNameOf(0).empty());
}

TEST(Accelerator, SameCombinationInAnyWordingIsTheSameHotkey) {
  // Order, aliases and case must vanish in parsing, as hotkeys are compared by value.
  EXPECT_EQ(parseAccelerator("CommandOrControl+Shift+KeyA").value(), parseAccelerator("Shift+Ctrl+a").value());
  EXPECT_NE(parseAccelerator("Ctrl+F8").value(), parseAccelerator("F8").value());
}

}  // namespace
}  // namespace sv::platform
