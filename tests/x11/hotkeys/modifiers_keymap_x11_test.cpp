// modifiers_held on a real display whose keymap changes while the program runs.

#include <gtest/gtest.h>

#include <vector>

#include "shell/fake/fake_shell_app.h"
#include "hotkeys/shortcuts.h"
#include "platform/x11/factories_hotkeys.h"

#include <X11/Xlib.h>  // after the program headers: Xlib's Status macro
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace sv {
namespace {

// The symbols of one keycode, to put back afterwards.
struct KeyMapping {
  ::Display* dpy;
  KeyCode code;
  std::vector<KeySym> syms;
  KeyMapping(::Display* d, KeyCode c) : dpy(d), code(c) {
    int per = 0;
    KeySym* map = XGetKeyboardMapping(dpy, code, 1, &per);
    syms.assign(map, map + per);
    XFree(map);
  }
  void set(std::vector<KeySym> to) const {
    to.resize(syms.size(), NoSymbol);
    XChangeKeyboardMapping(dpy, code, int(to.size()), to.data(), 1);
    XSync(dpy, False);
  }
  void restore() const { set(syms); }
};

KeyCode unusedKeycode(::Display* dpy) {
  int minCode = 0, maxCode = 0, per = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &per);
  KeyCode found = 0;
  for (int code = maxCode; code >= minCode && found == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty = empty && map[(code - minCode) * per + i] == NoSymbol;
    if (empty) found = KeyCode(code);
  }
  XFree(map);
  return found;
}

TEST(X11ModifiersHeld, FollowsAKeymapChangedAfterTheFirstQuery) {
  fake::FakeApp app;
  auto keys = x11::makeKeyState();
  ASSERT_NE(keys, nullptr);
  app.plat.keys = keys.get();
  // The first query makes the key state's connection load the keymap.
  EXPECT_FALSE(hotkeys::modifiers_held(app, {"shift"}));

  // Left Shift moves to another key, as a remapping tool or a new layout would do.
  ::Display* dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  const KeyCode oldCode = XKeysymToKeycode(dpy, XK_Shift_L);
  const KeyCode newCode = unusedKeycode(dpy);
  ASSERT_NE(oldCode, 0);
  ASSERT_NE(newCode, 0);
  const KeyMapping oldKey(dpy, oldCode), newKey(dpy, newCode);
  oldKey.set({XK_F20});
  newKey.set({XK_Shift_L});

  XTestFakeKeyEvent(dpy, newCode, True, CurrentTime);
  XSync(dpy, False);
  // The server has told every client of the change before it answered the sync: the very
  // next query must know it.
  const bool held = hotkeys::modifiers_held(app, {"shift"});
  XTestFakeKeyEvent(dpy, newCode, False, CurrentTime);
  XSync(dpy, False);
  const bool heldAfterRelease = hotkeys::modifiers_held(app, {"shift"});
  // The old key no longer means Shift: pressing it is no Shift.
  XTestFakeKeyEvent(dpy, oldCode, True, CurrentTime);
  XSync(dpy, False);
  const bool oldKeyCounts = hotkeys::modifiers_held(app, {"shift"});
  XTestFakeKeyEvent(dpy, oldCode, False, CurrentTime);
  newKey.restore();
  oldKey.restore();
  XCloseDisplay(dpy);

  EXPECT_TRUE(held);
  EXPECT_FALSE(heldAfterRelease);
  EXPECT_FALSE(oldKeyCounts);
}

}  // namespace
}  // namespace sv
