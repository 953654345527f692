// type_text on a real X server under the keyboard states of real desktops: locks on, a second
// layout group, modifier keys still held, and targets whose paste key is not Ctrl+V.
#include <gtest/gtest.h>

#include <future>

#include "insertion/insertion.h"
#include "x11_insertion_fixture.h"

#include <X11/extensions/XTest.h>  // after the program headers: Xlib's Status macro
#include <X11/keysym.h>

namespace sv::x11::test {
namespace {

using namespace std::chrono_literals;

// A connection of "the user": their locks and the keys they hold.
class User {
 public:
  User() : dpy_(XOpenDisplay(nullptr)) {}
  // Locks belong to the server and outlast this connection, so they are undone here, also when a
  // failed assertion ended the test early. The mask 0xFF with value 0 unlocks all eight modifiers.
  ~User() {
    for (KeyCode code : held_) XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XkbLockModifiers(dpy_, XkbUseCoreKbd, 0xFF, 0);
    XSync(dpy_, False);
    XCloseDisplay(dpy_);
  }
  // The modifier bit that carries Num Lock depends on the keymap, so it is looked up rather than
  // assumed.
  unsigned numLock() { return XkbKeysymToModifiers(dpy_, XK_Num_Lock); }
  // Only the bits in mods are touched: lock(0) changes nothing and does not unlock. The sync makes
  // sure the server has the new state before another connection acts on it.
  void lock(unsigned mods) {
    XkbLockModifiers(dpy_, XkbUseCoreKbd, mods, mods);
    XSync(dpy_, False);
  }
  // Reports locked modifiers only; a key that is merely held down does not count.
  unsigned locked() {
    XkbStateRec state{};
    XkbGetState(dpy_, XkbUseCoreKbd, &state);
    return state.locked_mods;
  }
  // Presses without releasing. The keycode is kept so that releaseAll or the destructor lets go of
  // the same key.
  void hold(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XSync(dpy_, False);
    held_.push_back(code);
  }
  void releaseAll() {
    for (KeyCode code : held_) XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    // Emptied so that the destructor does not release these keys a second time.
    held_.clear();
    XSync(dpy_, False);
  }

 private:
  ::Display* dpy_;
  std::vector<KeyCode> held_;
};

class X11KeyboardState : public X11InsertionTest {
 protected:
  // Forces the given method, presses no Enter at the end and leaves the soft line break choice
  // unset.
  Result<std::string> insert(TextWindow& target, const std::string& text, const char* method) {
    return insertion::type_text(app, text, false, std::string(method), std::nullopt,
                                static_cast<int64_t>(target.id()));
  }
  // Lives as long as the fixture, so its locks and held keys are undone only after the windows
  // local to a test are gone.
  User user;
};

// Upper and lower case, digits, a character the US layout lacks (a spare key) and one it has
// only with Shift.
const std::string kText = "Hello World 42 äÖ!";

struct LockCase {
  std::string name;
  bool capsLock;
  bool numLock;
  bool secondGroup;
};

class X11TypingUnderLocks : public X11KeyboardState, public ::testing::WithParamInterface<LockCase> {};

TEST_P(X11TypingUnderLocks, GivesTheExactTextAndLeavesTheLocksOn) {
  const LockCase& c = GetParam();
  // Declared out here so that the second group stays in use until the test ends, not just until
  // the end of the if block.
  std::optional<GermanSecondGroup> layout;
  if (c.secondGroup) {
    layout.emplace();
    ASSERT_TRUE(layout->ok);
  }
  // With Num Lock on Mod2, both locks together give 2 | 16 = 18.
  const unsigned locks = (c.capsLock ? LockMask : 0) | (c.numLock ? user.numLock() : 0);
  user.lock(locks);
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  // Both methods go into the same window under the same locks, so the first must leave the locks
  // as it found them for the second to be a fair check.
  for (const char* method : {"type", "paste"}) {
    Result<std::string> answer = insert(target, kText, method);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, method);
    // The length is in bytes: kText has 18 characters but 20 bytes, as ä and Ö take two each.
    EXPECT_EQ(target.waitForText(std::string(kText).size()), kText) << method;
    EXPECT_EQ(user.locked(), locks) << method;
    // Without this the second round would find the first round's text still there.
    target.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Locks, X11TypingUnderLocks,
                         ::testing::Values(LockCase{"CapsLock", true, false, false},
                                           LockCase{"NumLock", false, true, false},
                                           LockCase{"CapsAndNumLock", true, true, false},
                                           LockCase{"CapsLockInTheSecondGroup", true, false, true}),
                         [](const auto& info) { return info.param.name; });

// Keys the user still holds when the text comes are waited for: typed while Shift is down the
// case would flip, while Control is down letters would be shortcuts.
TEST_F(X11KeyboardState, ModifiersHeldAtTheStartAreWaitedFor) {
  for (KeySym held : {XK_Shift_L, XK_Control_L}) {
    TextWindow target;
    ASSERT_TRUE(inFront(target));
    user.hold(held);
    // The call blocks while the key is down, so it runs on its own thread and this one stays free
    // to release the key. The async policy starts it at once; a deferred call would not run before
    // get().
    std::future<Result<std::string>> answer =
        std::async(std::launch::async, [&] { return insert(target, kText, "type"); });
    // Leaves time for text sent too early to reach the window, which the next check would then
    // catch.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(target.text(), "") << XKeysymToString(held);
    user.releaseAll();
    EXPECT_EQ(*answer.get(), "type");
    EXPECT_EQ(target.waitForText(kText.size()), kText) << XKeysymToString(held);
  }
}

TEST_F(X11KeyboardState, ModifierHeldThroughoutTypesNothing) {
  TextWindow target;
  ASSERT_TRUE(inFront(target));
  user.hold(XK_Control_L);
  // Uses the simulator directly: when the modifier is never released, typeText has to give up with
  // an error that names the key.
  auto sim = app.plat.newInputSimulator();
  ASSERT_TRUE(sim.ok()) << sim.error();
  const auto typed = (*sim)->typeText("quit");
  ASSERT_FALSE(typed.ok());
  EXPECT_EQ(typed.error(), "keys were not sent while modifier keys are held down (Control)");
  user.releaseAll();
  // The release may still be on its way. Exactly these two events in the list show that no letter
  // key was sent.
  eventually([&] { return target.keys().size() >= 2; });
  EXPECT_EQ(target.keys(), (std::vector<std::string>{"+Control_L", "-Control_L"}));
}

// The answer is the method really used, which can be "type" although each case asks for "paste".
struct PasteCase {
  std::string name;
  const char* resName;
  const char* resClass;
  bool capsLock;
  std::string answer;
  std::vector<std::string> keys;  // the key events the target receives
};

class X11PasteKeys : public X11KeyboardState, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(X11PasteKeys, PasteUsesTheTargetsKeyOrTypes) {
  const PasteCase& c = GetParam();
  ASSERT_TRUE(clipboard->writeText("earlier").ok());
  user.lock(c.capsLock ? LockMask : 0);
  TextWindow target({.resName = c.resName, .resClass = c.resClass});
  ASSERT_TRUE(inFront(target));
  Result<std::string> answer = insert(target, "Two\nlines", "paste");
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, c.answer);
  // Pasted line breaks arrive as CR LF (10 bytes here), typed ones as LF (9 bytes).
  const std::string received = c.answer == "paste" ? "Two\r\nlines" : "Two\nlines";
  EXPECT_EQ(target.waitForText(received.size()), received);
  EXPECT_EQ(target.pastes(), c.answer == "paste" ? 1 : 0);
  std::vector<std::string> keys = target.keys();
  // Typing goes on with the keys of the remaining letters, so only the beginning is compared. The
  // min keeps a list that is too short from being padded with empty entries. A paste must match in
  // full.
  if (c.answer == "type") keys.resize(std::min(keys.size(), c.keys.size()));
  EXPECT_EQ(keys, c.keys);
  // Holds for both answers: the earlier content is there whether the text was pasted or typed.
  EXPECT_EQ(*clipboard->readText(), "earlier");
}

const std::vector<std::string> kControlV = {"+Control_L", "+v", "-v", "-Control_L"};

// Three outcomes are covered: Ctrl+V for ordinary windows and those without a class, Ctrl+Shift+V
// for two terminals, and typing for xterm and urxvt. The Caps Lock rows expect the same key events
// as without the lock.
INSTANTIATE_TEST_SUITE_P(
    Targets, X11PasteKeys,
    ::testing::Values(
        PasteCase{"TextEditor", "gedit", "Gedit", false, "paste", kControlV},
        PasteCase{"TextEditorWithCapsLock", "gedit", "Gedit", true, "paste", kControlV},
        PasteCase{"WindowWithoutClass", nullptr, nullptr, false, "paste", kControlV},
        PasteCase{"Lxterminal", "lxterminal", "Lxterminal", false, "paste",
                  {"+Control_L", "+Shift_L", "+V", "-V", "-Shift_L", "-Control_L"}},
        PasteCase{"GnomeTerminalWithCapsLock", "gnome-terminal-server", "Gnome-terminal", true, "paste",
                  {"+Control_L", "+Shift_L", "+V", "-V", "-Shift_L", "-Control_L"}},
        // Control alone reaches xterm (it types nothing), then the typed text.
        PasteCase{"Xterm", "xterm", "XTerm", false, "type", {"+Control_L", "-Control_L", "+Shift_L", "+T"}},
        PasteCase{"Urxvt", "urxvt", "URxvt", false, "type", {"+Control_L", "-Control_L", "+Shift_L", "+T"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sv::x11::test
