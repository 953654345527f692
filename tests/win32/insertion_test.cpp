// type_text end to end under Wine: the program's insertion code on the Windows layer types and
// pastes into an EDIT control of a Wine window, puts the clipboard back, restores minimised
// targets and leaves the text on the clipboard when the target is gone.
#include <gtest/gtest.h>

#include "insertion/insertion.h"
#include "win32_fixture.h"

namespace sv::win32::test {
namespace {

std::string repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

using Win32TypeText = Win32Test;

// One row of the typing test. The text, soft and enter go to type_text, while received and returns
// are what the control must then show.
struct TypedCase {
  std::string name;
  std::string text;
  bool soft;
  bool enter;
  std::string received;         // as the EDIT control keeps it: line breaks as "\r\n"
  std::vector<bool> returns;    // Shift held at each Return
};

class Win32Typed : public Win32Test, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(Win32Typed, ControlReceivesExactly) {
  const TypedCase& c = GetParam();
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  // The method is fixed to "type", so the row tests keystrokes whatever the automatic choice would
  // be.
  Result<std::string> answer = insertion::type_text(app, c.text, c.enter, std::string("type"), c.soft, target.handle());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "type");
  // Waiting for the full text first means its Returns have reached the control before they are
  // compared.
  EXPECT_EQ(target.waitForText(c.received), c.received);
  EXPECT_EQ(target.returns(), c.returns);
}

// In TabsAndLineBreaks the two trailing breaks are dropped and enter adds one, which leaves two
// Returns, both without Shift. SoftBreaks keeps its empty line and makes three Returns, each with
// Shift held. The characters outside the basic plane take two UTF-16 units each, so both halves
// must arrive in order.
INSTANTIATE_TEST_SUITE_P(
    Texts, Win32Typed,
    ::testing::Values(
        TypedCase{"AccentsEuroAndEmoji", "Grüße €😀 ø", false, false, "Grüße €😀 ø", {}},
        TypedCase{"OutsideTheBasicPlane", "𝄞𐍈😀", false, false, "𝄞𐍈😀", {}},
        TypedCase{"TabsAndLineBreaks", "a\tb\r\nc\n\n", false, true, "a\tb\r\nc\r\n", {false, false}},
        TypedCase{"SoftBreaks", "one\ntwo\n\nthree", true, false, "one\r\ntwo\r\n\r\nthree", {true, true, true}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Win32TypeText, CapsLockOnDoesNotChangeTypedText) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  ASSERT_EQ(pressKeys("down:0x14 up:0x14"), 0);  // Caps Lock on
  // Caps Lock belongs to the session, not to this window. The destructor toggles it back even when
  // an ASSERT leaves the test early, so later tests don't start with the lock on.
  struct LockOff {
    ~LockOff() { pressKeys("down:0x14 up:0x14"); }
  } lockOff;
  // A letter key pressed by its virtual key now comes out in capitals: the lock is on.
  ASSERT_EQ(pressKeys("down:0x41 up:0x41"), 0);
  // Shows that the lock is really on, and that this letter has arrived before the typed text
  // follows.
  ASSERT_EQ(target.waitForText("A"), "A");
  // Mixed case on purpose: if the lock had an effect, "aB ä" would arrive with its case changed.
  Result<std::string> answer = insertion::type_text(app, "aB ä", false, std::string("type"), std::nullopt, target.handle());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(target.waitForText("AaB ä"), "AaB ä");
  // Typing left the lock as it was.
  ASSERT_EQ(pressKeys("down:0x41 up:0x41"), 0);
  // The capital A shows the lock is still on, which the single toggle in lockOff relies on to turn
  // it off.
  EXPECT_EQ(target.waitForText("AaB äA"), "AaB äA");
}

TEST_F(Win32TypeText, MinimisedTargetIsRestoredAndReceivesText) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  target.minimize();
  // Minimising may take a moment; without the wait the test could go on with a target that is
  // still open.
  ASSERT_TRUE(eventually([&] { return windows->isMinimized(target.handle()); }));
  TextWindow other({.title = "other", .x = 600});
  ASSERT_TRUE(inFront(other));
  // No method is given; for four characters the answer is "type".
  Result<std::string> answer = insertion::type_text(app, "back", false, std::nullopt, std::nullopt, target.handle());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "type");
  EXPECT_EQ(target.waitForText("back"), "back");
  EXPECT_EQ(other.text(), "");
  EXPECT_FALSE(windows->isMinimized(target.handle()));
  EXPECT_EQ(windows->foreground(), target.handle());
}

TEST_F(Win32TypeText, WindowBehindIsBroughtToFront) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  TextWindow other({.title = "other", .x = 600});
  ASSERT_TRUE(inFront(other));
  // The true argument asks for Enter at the end, which the control keeps as "\r\n".
  ASSERT_EQ(*insertion::type_text(app, "here", true, std::nullopt, std::nullopt, target.handle()), "type");
  EXPECT_EQ(target.waitForText("here\r\n"), "here\r\n");
  EXPECT_EQ(other.text(), "");
}

TEST_F(Win32TypeText, PastedTextArrivesAndEarlierTextComesBack) {
  ASSERT_TRUE(clipboard->writeText("earlier content ä€😀").ok());
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  const std::string text = repeat("0123456789", 28) + "\nx";  // 282 characters: pasted
  Result<std::string> answer = insertion::type_text(app, text, false, std::nullopt, std::nullopt, target.handle());
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, "paste");
  // The control receives the single line feed as "\r\n", just as it does with typed text.
  const std::string received = repeat("0123456789", 28) + "\r\nx";
  EXPECT_EQ(target.waitForText(received), received);
  // The text came in one paste message, so the answer "paste" is not taken on trust.
  EXPECT_EQ(target.pastes(), 1);
  // Read only after the text has arrived, when the earlier content must be back in place of the
  // pasted text.
  Result<std::string> after = clipboard->readText();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(*after, "earlier content ä€😀");
}

TEST_F(Win32TypeText, ClipboardImageComesBackAfterPaste) {
  platform::ClipboardImage image{3, 2, {}};
  // The 24 bytes run from 1 to 254 without a repeat, so swapped channels, rows or lost alpha would
  // show.
  for (int i = 0; i < 3 * 2 * 4; ++i) image.rgba.push_back(uint8_t(i * 11 + 1));
  ASSERT_TRUE(clipboard->writeImage(image).ok());
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  // Six characters are few enough to be typed, so the method is forced to make the clipboard
  // change hands.
  ASSERT_EQ(*insertion::type_text(app, "pasted", false, std::string("paste"), std::nullopt, target.handle()), "paste");
  EXPECT_EQ(target.waitForText("pasted"), "pasted");
  Result<platform::ClipboardImage> after = clipboard->readImage();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(*after, image);
  // The image must return alone; the pasted text may not stay beside it.
  EXPECT_FALSE(clipboard->readText().ok());
}

TEST_F(Win32TypeText, EmptyClipboardIsEmptyAgainAfterPaste) {
  ASSERT_TRUE(clipboard->clear().ok());
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  ASSERT_EQ(*insertion::type_text(app, "x", false, std::string("paste"), std::nullopt, target.handle()), "paste");
  EXPECT_EQ(target.waitForText("x"), "x");
  Result<std::string> text = clipboard->readText();
  ASSERT_FALSE(text.ok());
  // The exact message tells a clipboard without text from one that could not be read.
  EXPECT_EQ(text.error(), "The clipboard holds no text");
  EXPECT_FALSE(clipboard->readImage().ok());
}

TEST_F(Win32TypeText, ClosedTargetLeavesTextOnClipboard) {
  TextWindow other;
  ASSERT_TRUE(inFront(other));
  // Declared outside the block so that the handle's value outlives its window, which closes at the
  // closing brace.
  platform::WindowHandle gone = 0;
  {
    TextWindow target({.x = 600});
    gone = target.handle();
  }
  ASSERT_FALSE(windows->isWindow(gone));
  // With no window to type into, the clipboard gets "a\r\nb": the trailing break is dropped, the
  // inner one becomes "\r\n", and the requested Enter adds nothing.
  ASSERT_EQ(*insertion::type_text(app, "a\nb\n", true, std::nullopt, std::nullopt, gone), "clipboard");
  Result<std::string> now = clipboard->readText();
  ASSERT_TRUE(now.ok()) << now.error();
  EXPECT_EQ(*now, "a\r\nb");
  // There is no event to wait for when nothing should arrive, so stray keystrokes get a moment to
  // reach the window in front.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(other.text(), "");
}

}  // namespace
}  // namespace sv::win32::test
