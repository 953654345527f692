// The whole sequence of calls and sleeps type_text makes, against the logging fakes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "insertion/insertion.h"
#include "insertion_fixture.h"

namespace sv::insertion::test {
namespace {

// The handle numbers show up in the expected logs: "activate 7 current 3" means the target is
// activated while the other window is in front.
constexpr platform::WindowHandle kTarget = 7;
constexpr platform::WindowHandle kOther = 3;

std::string repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

// Arguments of one type_text call. Cases fill them by position, so {"hi", false, "paste"} leaves
// soft and target absent.
struct Call {
  std::string text;
  bool enter = false;
  std::optional<std::string> method;
  std::optional<bool> soft;
  std::optional<int64_t> target;
};

// Starts each test with both windows open and the other one in front, so a call with a target has
// to go through focusing unless the test changes that.
class TypeText : public ::testing::Test {
 protected:
  void SetUp() override {
    app.windows.add(kOther, {.title = "Other", .pid = 10});
    app.windows.add(kTarget, {.title = "Target", .pid = 11});
    app.windows.setForeground(kOther);
  }
  Result<std::string> run(const Call& c) {
    return type_text(app, c.text, c.enter, c.method, c.soft, c.target);
  }
  // The log keeps growing over several runs in one test; such tests clear it before comparing the
  // whole of it again.
  const Log& log() { return app.log.entries(); }
  InsertionApp app;
};

// ---- no target: the sequence after the first wait, by text and options

struct TypedCase {
  std::string name;
  Call call;
  std::string answer;
  Log keys;  // between "new simulator" and "end simulator"
};

class TypedSequence : public TypeText, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedSequence, SendsExactlyTheseKeys) {
  const TypedCase& c = GetParam();
  Result<std::string> answer = run(c.call);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, c.answer);
  // The whole log is compared, so an extra, missing or reordered call fails the case. Without a
  // target no window call may appear between the first wait and the simulator.
  EXPECT_EQ(log(), (Log{"sleep 200", "new simulator"} + c.keys + Log{"end simulator"}));
}

const Log kPaste = {"clipboard.readText", "clipboard.readImage"};

// CR LF, a lone CR and a lone LF each count as one break, so "\r\r\n" is two. Breaks at the end
// are dropped while leading ones and blanks stay. With only breaks and enter set, the single
// Return comes from enter alone. Soft breaks are sent with Shift held, and an absent soft value
// acts as false.
INSTANTIATE_TEST_SUITE_P(
    Normalisation, TypedSequence,
    ::testing::Values(
        TypedCase{"CrLfLoneCrAndTrailingBreaks", {"a\r\nb\rc\n\n"}, "type",
                  {"type \"a\"", "click Return", "type \"b\"", "click Return", "type \"c\""}},
        TypedCase{"CrCrLfGivesTwoBreaks", {"a\r\r\nb"}, "type",
                  {"type \"a\"", "click Return", "click Return", "type \"b\""}},
        TypedCase{"EmptyLineBetween", {"a\n\nb"}, "type",
                  {"type \"a\"", "click Return", "click Return", "type \"b\""}},
        TypedCase{"LeadingBreakAndBlanksKept", {"\n  x\t"}, "type", {"click Return", "type \"  x\\t\""}},
        TypedCase{"OnlyBreaksWithEnter", {"\n\n\n", true}, "type", {"click Return"}},
        TypedCase{"EmptyTextTypesNothing", {""}, "type", {}},
        TypedCase{"EnterAtEnd", {"hi", true}, "type", {"type \"hi\"", "click Return"}},
        TypedCase{"SoftBreaksForcedType", {"a\nb", false, "type", true}, "type",
                  {"type \"a\"", "press Shift", "click Return", "release Shift", "type \"b\""}},
        TypedCase{"SoftFalseTwoLinesTyped", {"a\nb", false, std::nullopt, false}, "type",
                  {"type \"a\"", "click Return", "type \"b\""}},
        TypedCase{"SoftNullIsFalse", {"a\nb", false, "auto", std::nullopt}, "type",
                  {"type \"a\"", "click Return", "type \"b\""}}),
    [](const auto& info) { return info.param.name; });

// The two sides of the limit for the automatic method: 280 characters are typed, 281 are pasted.
const std::string k280 = repeat("x", 280);
const std::string k281 = repeat("x", 281);
// Shows that characters are counted, not bytes or UTF-16 units: this text is 1120 bytes and 560
// units long, yet still counts as 280.
const std::string k280Wide = repeat("\xF0\x9F\x98\x80", 280);  // four UTF-8 bytes each

// Expected steps of a paste when the clipboard holds neither text nor an image: both reads come
// back without content to save, so the clipboard is cleared at the end. Saving has to come before
// writeText, which replaces the content, and the restore has to come after the waits, or the
// target could still fetch the old content. The two waits, 450 and 1550, add up to 2000 ms.
Log pasted(const std::string& clipboardText) {
  return {"clipboard.readText", "clipboard.readImage", "clipboard.writeText " + fake::quoted(clipboardText),
          "sleep 60", "press Control", "click 'v'", "release Control", "sleep 450",
          "clipboard.awaitFetch 1550", "clipboard.clear"};
}

// Method names match exactly: "Type" and "PASTE" act as auto, so the length decides and 281
// characters are pasted despite "Type". Under auto, a soft break makes even a short text go by
// paste. Pasted text has CR LF breaks and no trailing ones. Enter is clicked only after the
// clipboard has been dealt with, and an empty text forced to paste still runs every step.
INSTANTIATE_TEST_SUITE_P(
    Method, TypedSequence,
    ::testing::Values(
        TypedCase{"Auto280Typed", {k280}, "type", {"type \"" + k280 + "\""}},
        TypedCase{"Auto281Pasted", {k281}, "paste", pasted(k281)},
        TypedCase{"Auto280FourByteTyped", {k280Wide, false, "auto"}, "type", {"type \"" + k280Wide + "\""}},
        TypedCase{"AutoSoftWithBreakPasted", {"a\nb\n", false, std::nullopt, true}, "paste", pasted("a\r\nb")},
        TypedCase{"ForcedPasteShort", {"hi", false, "paste"}, "paste", pasted("hi")},
        TypedCase{"ForcedTypeLong", {k281, false, "type"}, "type", {"type \"" + k281 + "\""}},
        TypedCase{"CapitalTypeIsAuto", {k281, false, "Type"}, "paste", pasted(k281)},
        TypedCase{"CapitalPasteIsAuto", {"hi", false, "PASTE"}, "type", {"type \"hi\""}},
        TypedCase{"PasteThenEnter", {"a\r\nb\r\nc", true, "paste"}, "paste",
                  pasted("a\r\nb\r\nc") + Log{"click Return"}},
        TypedCase{"EmptyTextPasted", {"", false, "paste"}, "paste", pasted("")}),
    [](const auto& info) { return info.param.name; });

// ---- focusing

TEST_F(TypeText, TargetInFrontIsNotTouched) {
  // With the target already in front, one look at the foreground window ends focusing: no raise,
  // activation or extra sleep.
  app.windows.setForeground(kTarget);
  ASSERT_EQ(*run({"hi", false, std::nullopt, std::nullopt, kTarget}), "type");
  EXPECT_EQ(log(), (Log{"sleep 200", "isWindow 7", "foreground", "new simulator", "type \"hi\"", "end simulator"}));

}

TEST_F(TypeText, ZeroTargetMeansNone) {
  // The log has no "isWindow 0": zero is treated as an absent target and not checked as a handle.
  ASSERT_EQ(*run({"hi", false, std::nullopt, std::nullopt, 0}), "type");
  EXPECT_EQ(log(), (Log{"sleep 200", "new simulator", "type \"hi\"", "end simulator"}));

}

// Expected log of checks that do not find the target in front, each followed by a 20 ms sleep. A
// check that succeeds has no sleep and is written out by the caller.
Log checks(int misses) {
  Log out;
  for (int i = 0; i < misses; ++i) out = out + Log{"foreground", "sleep 20"};
  return out;
}

// One try to bring the target forward. The foreground window is read first because the activation
// is told which window is current.
const Log kAttempt = {"foreground", "raise 7", "activate 7 current 3"};

TEST_F(TypeText, MinimisedTargetRestoredThenActivated) {
  app.windows.at(kTarget).minimized = true;
  // Two checks still miss the target and the third finds it. Restoring comes before the first try
  // and is not repeated.
  app.windows.missesAfterActivation = 2;
  ASSERT_EQ(*run({"hi", false, std::nullopt, std::nullopt, kTarget}), "type");
  EXPECT_EQ(log(), (Log{"sleep 200", "isWindow 7", "foreground", "isMinimized 7", "restore 7"} + kAttempt + checks(2) +
                       Log{"foreground", "new simulator", "type \"hi\"", "end simulator"}));
  EXPECT_FALSE(app.windows.at(kTarget).minimized);
}

TEST_F(TypeText, InFrontOnlyAfterTheKeyTap) {
  // Only the second activation takes effect. The first try uses up its 15 checks, then the key tap
  // leads to a second try, which succeeds at its first check.
  app.windows.honourActivation = 2;
  ASSERT_EQ(*run({"hi", false, std::nullopt, std::nullopt, kTarget}), "type");
  EXPECT_EQ(log(), (Log{"sleep 200", "isWindow 7", "foreground", "isMinimized 7"} + kAttempt + checks(15) +
                       Log{"tap F24"} + kAttempt + Log{"foreground", "sleep 80", "new simulator", "type \"hi\"",
                                                       "end simulator"}));
  // 200 ms at the start, 15 checks of 20 ms and the extra 80 ms that follow success after the key
  // tap: 580 ms.
  EXPECT_EQ(app.log.now(), std::chrono::milliseconds(200 + 15 * 20 + 80));
}

TEST_F(TypeText, NeverInFrontLeavesTextOnClipboard) {
  // No activation takes effect, so both tries run out after 15 checks each. The text is then left
  // on the clipboard with its breaks normalised, and enter is not sent, since it would reach the
  // wrong window.
  app.windows.honourActivation = 0;
  ASSERT_EQ(*run({"a\nb\n", true, std::nullopt, std::nullopt, kTarget}), "clipboard");
  EXPECT_EQ(log(), (Log{"sleep 200", "isWindow 7", "foreground", "isMinimized 7"} + kAttempt + checks(15) +
                       Log{"tap F24"} + kAttempt + checks(15) + Log{"clipboard.writeText \"a\\r\\nb\""}));
  // 200 ms plus 30 checks of 20 ms: 800 ms, with no 80 ms pause because focusing never succeeded.
  EXPECT_EQ(app.log.now(), std::chrono::milliseconds(200 + 30 * 20));
}

TEST_F(TypeText, ClosedTargetClipboardWithoutTypingOrRestore) {
  app.clipboard.content = std::string("earlier");
  app.windows.close(kTarget);
  // A forced "type" does not override a missing target: the keys would land in whatever window is
  // in front.
  ASSERT_EQ(*run({"a\r\nb\rc\n\n", true, "type", true, kTarget}), "clipboard");
  EXPECT_EQ(log(), (Log{"sleep 200", "isWindow 7", "clipboard.writeText \"a\\r\\nb\\r\\nc\""}));

  // The earlier content is not put back here, unlike after a paste, because the clipboard is now
  // where the user finds the text.
  EXPECT_EQ(app.clipboard.content, fake::FakeClipboard::Content(std::string("a\r\nb\r\nc")));
  EXPECT_EQ(app.input.created, 0);
}

TEST_F(TypeText, NoWindowInFrontActivatesWithoutCurrent) {
  // With no foreground window there is no current one to name, and the activation still has to be
  // made.
  app.windows.setForeground(std::nullopt);
  ASSERT_EQ(*run({"hi", false, std::nullopt, std::nullopt, kTarget}), "type");
  EXPECT_EQ(log(), (Log{"sleep 200", "isWindow 7", "foreground", "isMinimized 7", "foreground", "raise 7",
                        "activate 7 current none", "foreground", "new simulator", "type \"hi\"", "end simulator"}));

}

// ---- keys of the program's shortcuts held down

// Each question whether a shortcut key is down is logged as "keys down" or "keys up".
void answerKeys(InsertionApp& app, std::function<bool()> down) {
  // Tests that do not install this hook have no "keys" lines in their logs, although the wait
  // still takes place.
  app.hotkeys.keysDown = [&app, down = std::move(down)] {
    const bool answer = down();
    app.log.add(answer ? "keys down" : "keys up");
    return answer;
  };
}

// Down until `until` on the virtual clock.
void keysDownUntil(InsertionApp& app, std::chrono::milliseconds until) {
  // The comparison is strict: at exactly `until` the keys are up, which the case at the limit
  // relies on.
  answerKeys(app, [&app, until] { return app.log.now() < until; });
}

// Expected log of polls that find the keys down, each followed by 20 ms of sleep. The question
// that finally finds them up is added by the caller.
Log keysDownFor(int polls) {
  Log out;
  for (int i = 0; i < polls; ++i) out = out + Log{"keys down", "sleep 20"};
  return out;
}

// Focusing that works at once: the last "foreground" is the check that sees the target in front,
// so no sleep follows.
const Log kFocusAtFirstAttempt = {"isWindow 7", "foreground", "isMinimized 7", "foreground", "raise 7",
                                  "activate 7 current 3", "foreground"};

struct HeldCase {
  std::string name;
  std::optional<std::string> method;
  std::chrono::milliseconds upAt;  // on the virtual clock; the call starts with 200 ms of sleep
  // The time held after the first 200 ms, divided by 20 and rounded up. For 90 ms the questions at
  // 0, 20, 40, 60 and 80 find the keys down and the one at 100 finds them up: 5 polls.
  int polls;
  Log inserted;  // between "new simulator" and "end simulator"
};

class HeldKeys : public TypeText, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldKeys, FocusingAndInsertingWaitUntilTheKeysAreUp) {
  const HeldCase& c = GetParam();
  keysDownUntil(app, c.upAt);
  Result<std::string> answer = run({"hi", false, c.method, std::nullopt, kTarget});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, c.method.value_or("type"));
  // The keys are asked about twice: before focusing, and again just before the simulator is made,
  // since they may have gone down in between.
  EXPECT_EQ(log(), (Log{"sleep 200"} + keysDownFor(c.polls) + Log{"keys up"} + kFocusAtFirstAttempt +
                    Log{"keys up", "new simulator"} + c.inserted + Log{"end simulator"}));
}

// The last row is the longest wait that still succeeds: 10000 / 20 = 500 polls, with the question
// after the last sleep answered "up".
INSTANTIATE_TEST_SUITE_P(
    Rows, HeldKeys,
    ::testing::Values(HeldCase{"NoneDown", "type", std::chrono::milliseconds(0), 0, {"type \"hi\""}},
                      HeldCase{"TypedOnceUp", "type", std::chrono::milliseconds(200 + 90), 5, {"type \"hi\""}},
                      HeldCase{"PastedOnceUp", "paste", std::chrono::milliseconds(200 + 90), 5, pasted("hi")},
                      // Up at the last question before the limit.
                      HeldCase{"UpAtTheLimit", "type", std::chrono::milliseconds(200 + 10000), 500,
                               {"type \"hi\""}}),
    [](const auto& info) { return info.param.name; });

TEST_F(TypeText, KeysDownPastTheLimitLeaveTheTextOnTheClipboard) {
  // Runs once with a target and once without, as the wait for the keys applies to both.
  for (const std::optional<int64_t> target : {std::optional<int64_t>(kTarget), std::optional<int64_t>(0)}) {
    app.log.clear();
    app.clipboard.content = std::string("earlier");
    // One millisecond more than the limit, so the question asked after the 500th sleep still finds
    // the keys down and the call gives up.
    keysDownUntil(app, app.log.now() + std::chrono::milliseconds(200 + 10000 + 1));
    const std::chrono::milliseconds start = app.log.now();
    ASSERT_EQ(*run({"a\nb\n", true, "type", std::nullopt, target}), "clipboard");
    // No window call appears: the wait comes before focusing, so the target is left alone when it
    // fails. Enter is not sent either.
    EXPECT_EQ(log(), (Log{"sleep 200"} + keysDownFor(500) + Log{"keys down", "clipboard.writeText \"a\\r\\nb\""}));
    EXPECT_EQ(app.log.now() - start, std::chrono::milliseconds(200 + 10000));
    EXPECT_EQ(app.clipboard.content, fake::FakeClipboard::Content(std::string("a\r\nb")));
    EXPECT_EQ(app.input.created, 0);
  }
}

// One modifier key held until `until` on the virtual clock (forever: none).
class HeldModifier : public platform::KeyState {
 public:
  HeldModifier(const fake::InsertionLog& log, platform::Key key, std::optional<std::chrono::milliseconds> until)
      : log_(log), key_(key), until_(until) {}
  // Without an end time the key stays down for good. The clock is read at each question, so the
  // answer changes as the fake sleeps move time on.
  bool isDown(platform::Key key) override { return key == key_ && (!until_ || log_.now() < *until_); }

 private:
  // A reference, because the clock has to be seen moving; the log must outlive this object.
  const fake::InsertionLog& log_;
  platform::Key key_;
  std::optional<std::chrono::milliseconds> until_;
};

// Ctrl and Alt of a held shortcut (or any modifier the user holds) would make typed letters
// shortcuts of the target.
TEST_F(TypeText, HeldModifierKeysAreWaitedForLikeShortcutKeys) {
  // The key is up from 290 ms. Questions at 200, 220, 240, 260 and 280 find it down, hence the
  // five sleeps expected below. No "keys" lines appear, because only the hotkey hook writes those.
  HeldModifier alt(app.log, platform::Key::AltL, std::chrono::milliseconds(200 + 90));
  app.platform().keys = &alt;
  ASSERT_EQ(*run({"hi", false, "type", std::nullopt, kTarget}), "type");
  Log polls;
  for (int i = 0; i < 5; ++i) polls.push_back("sleep 20");
  EXPECT_EQ(log(), (Log{"sleep 200"} + polls + kFocusAtFirstAttempt +
                    Log{"new simulator", "type \"hi\"", "end simulator"}));

  // The right-hand key, with no end time: the wait runs to its limit and the text goes to the
  // clipboard even though "paste" was asked for.
  HeldModifier control(app.log, platform::Key::ControlR, std::nullopt);
  app.platform().keys = &control;
  app.log.clear();
  const std::chrono::milliseconds start = app.log.now();
  ASSERT_EQ(*run({"hi", false, "paste", std::nullopt, kTarget}), "clipboard");
  EXPECT_EQ(app.log.now() - start, std::chrono::milliseconds(200 + 10000));
  EXPECT_EQ(log().back(), "clipboard.writeText \"hi\"");
  // The one simulator is from the first run; the second gave up before making any.
  EXPECT_EQ(app.input.created, 1);
}

TEST_F(TypeText, KeyDownAgainWhileFocusingWaitsThenFocusesAgain) {
  // Up before focusing, down right after it, up again after one poll.
  auto answers = std::make_shared<std::vector<bool>>(std::vector<bool>{false, true, true, false});
  // The answers are used up in order: up before focusing, down after it, down at the start of the
  // new wait, then up after one sleep. Once the list is empty the keys count as up. The list is
  // shared by pointer so that copies of the function draw from the same one.
  answerKeys(app, [answers] {
    if (answers->empty()) return false;
    const bool down = answers->front();
    answers->erase(answers->begin());
    return down;
  });
  app.windows.missesAfterActivation = 0;
  ASSERT_EQ(*run({"hi", false, "type", std::nullopt, kTarget}), "type");
  // After the second wait the target is checked again from the start. It is still in front, so
  // "isWindow" and one "foreground" are enough, and the keys are asked about once more before the
  // simulator is made.
  EXPECT_EQ(log(), (Log{"sleep 200", "keys up"} + kFocusAtFirstAttempt +
                    Log{"keys down", "keys down", "sleep 20", "keys up", "isWindow 7", "foreground", "keys up",
                        "new simulator", "type \"hi\"", "end simulator"}));
}

// ---- failures

TEST_F(TypeText, ClipboardPathWriteFailureIsTheAnswer) {
  app.windows.close(kTarget);
  // The clipboard is the last resort for a closed target, so when writing to it fails nothing is
  // left to try and the error is returned.
  app.clipboard.failures["writeText"] = "clipboard is busy";
  Result<std::string> answer = run({"hi", false, std::nullopt, std::nullopt, kTarget});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "clipboard is busy");
}

TEST_F(TypeText, SimulatorThatCannotBeMadeFailsWithItsText) {
  app.input.createError = "no keyboard";
  for (const char* method : {"type", "paste"}) {
    app.log.clear();
    Result<std::string> answer = run({"hi", true, method});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "no keyboard");
    // The simulator is made before the clipboard is read, so a failure here leaves the user's
    // clipboard untouched, with either method. There is no "end simulator", as none was made.
    EXPECT_EQ(log(), (Log{"sleep 200", "new simulator"}));

  }
}

// One failure during a paste. Clipboard failures are keyed by the bare call name, such as
// "writeText", and key failures by the whole log line, such as "press Control". The answer also
// tells which ending the log must have: "type" means the text was typed after all.
struct PasteFailure {
  std::string name;
  std::map<std::string, std::string> clipboardFailures;
  std::map<std::string, std::string> keyFailures;
  Log pasteSteps;  // between "new simulator" and the typing
  std::string answer;
};

class PasteFailures : public TypeText, public ::testing::WithParamInterface<PasteFailure> {};

TEST_P(PasteFailures, SequenceAndAnswer) {
  const PasteFailure& c = GetParam();
  // Text on the clipboard, so saving stops at readText and the restore is a writeText of "mine".
  app.clipboard.content = std::string("mine");
  app.clipboard.failures = c.clipboardFailures;
  app.input.failures = c.keyFailures;
  Result<std::string> answer = run({"a\nb", true, "paste"});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, c.answer);
  const Log typed = {"type \"a\"", "click Return", "type \"b\"", "click Return"};
  // After a failed paste the text is typed with the same simulator. Enter is sent once at the end
  // in both cases.
  EXPECT_EQ(log(), (Log{"sleep 200", "new simulator"} + c.pasteSteps +
                       (c.answer == "type" ? typed : Log{"click Return"}) + Log{"end simulator"}));
}

// Readable text is saved without asking for an image, so readImage is absent.
const Log kSaveWrite = {"clipboard.readText", "clipboard.writeText \"a\\r\\nb\""};

// The point of failure decides what is undone. A failed write is followed by no restore; a failed
// Control press restores but releases nothing; a failed V click releases Control first. Each of
// these skips the long waits and falls back to typing. Once V has been clicked the paste counts as
// done, so later failures of the release, the restore or the final Return are ignored; typing then
// would insert the text twice.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasteFailures,
    ::testing::Values(
        PasteFailure{"WriteFails", {{"writeText", "busy"}}, {}, kSaveWrite, "type"},
        PasteFailure{"ControlPressFailsClipboardStillRestored", {}, {{"press Control", "denied"}},
                     kSaveWrite + Log{"sleep 60", "press Control", "clipboard.writeText \"mine\""}, "type"},
        PasteFailure{"VClickFailsControlReleasedAndRestored", {}, {{"click 'v'", "denied"}},
                     kSaveWrite + Log{"sleep 60", "press Control", "click 'v'", "release Control",
                                      "clipboard.writeText \"mine\""},
                     "type"},
        PasteFailure{"ControlReleaseFailureIgnored", {}, {{"release Control", "denied"}},
                     kSaveWrite + Log{"sleep 60", "press Control", "click 'v'", "release Control", "sleep 450",
                                      "clipboard.awaitFetch 1550", "clipboard.writeText \"mine\""},
                     "paste"},
        PasteFailure{"RestoreFailureIgnored", {{"readText", "x"}, {"clear", "x"}}, {{"click Return", "lost"}},
                     Log{"clipboard.readText", "clipboard.readImage", "clipboard.writeText \"a\\r\\nb\"",
                         "sleep 60", "press Control", "click 'v'", "release Control", "sleep 450",
                         "clipboard.awaitFetch 1550", "clipboard.clear"},
                     "paste"}),
    [](const auto& info) { return info.param.name; });

TEST_F(TypeText, TextReadFailureFallsBackToImage) {
  // Two pixels of four bytes each, matching the "2x1" in the log.
  const platform::ClipboardImage image{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
  app.clipboard.content = image;
  ASSERT_EQ(*run({"hi", false, "paste"}), "paste");
  EXPECT_EQ(log(), (Log{"sleep 200", "new simulator", "clipboard.readText", "clipboard.readImage",
                        "clipboard.writeText \"hi\"", "sleep 60", "press Control", "click 'v'", "release Control",
                        "sleep 450", "clipboard.awaitFetch 1550", "clipboard.writeImage 2x1", "end simulator"}));

  EXPECT_EQ(app.clipboard.content, fake::FakeClipboard::Content(image));
}

TEST_F(TypeText, OtherFormatsAreClearedAfterPaste) {
  // Content that is neither text nor an image cannot be saved, so the clipboard ends up empty
  // instead of keeping the pasted text.
  app.clipboard.content = fake::FakeClipboard::Other{};
  ASSERT_EQ(*run({"hi", false, "paste"}), "paste");
  EXPECT_EQ(app.clipboard.content, fake::FakeClipboard::Content());
}

TEST_F(TypeText, KeystrokeFailuresWhileTypingAreIgnored) {
  // Refused keystrokes do not stop the rest. Even after a refused Shift press, Return is clicked
  // and Shift released, unlike Control in a paste, where a refused press ends the attempt.
  app.input.failures = {{"type \"a\"", "refused"}, {"click Return", "refused"}, {"press Shift", "refused"}};
  ASSERT_EQ(*run({"a\nb", true, "type", true}), "type");
  // The break inside the text is soft and uses Shift; the Return for enter at the end is a plain
  // click.
  EXPECT_EQ(log(), (Log{"sleep 200", "new simulator", "type \"a\"", "press Shift", "click Return", "release Shift",
                        "type \"b\"", "click Return", "end simulator"}));

}

TEST_F(TypeText, MissingDesktopLayers) {
  platform::Platform& p = app.platform();
  // The layers are taken away one after another and not put back, so each later check also runs
  // without the earlier ones.
  p.clipboard = nullptr;
  // Pasting cannot work: the text is typed.
  EXPECT_EQ(*run({"x", false, "paste"}), "type");
  // Without window information the target cannot be focused, and the clipboard is missing too.
  p.windows = nullptr;
  // No windows layer means no focusing, which leads to the clipboard path, and the missing
  // clipboard then gives the error.
  Result<std::string> answer = run({"x", false, std::nullopt, std::nullopt, kTarget});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the clipboard is not available on this desktop");
  EXPECT_EQ(foreground_app(app), std::nullopt);
  std::vector<WindowInfo> list;
  EXPECT_TRUE(collect_open_window(app, kTarget, list));
  EXPECT_TRUE(list.empty());
  p.newInputSimulator = nullptr;
  // No target here: with one, the call would fail on the missing clipboard before it reached the
  // simulator.
  answer = run({"x", false});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "keyboard input is not available on this desktop");
}

TEST_F(TypeText, EverySimulatorIsEnded) {
  ASSERT_TRUE(run({"x", false, "paste"}).ok());
  ASSERT_TRUE(run({"x", false, "type"}).ok());
  // Each run makes one simulator of its own and ends it, for both methods; none is kept for the
  // next call.
  EXPECT_EQ(app.input.created, 2);
  EXPECT_EQ(app.input.ended, 2);
}

}  // namespace
}  // namespace sv::insertion::test
