// Window information on a real X server with a window manager: the window in front, titles,
// processes, stacking order, minimised, owned and desktop-shell windows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "insertion/insertion.h"
#include "x11_insertion_fixture.h"

#include <X11/Xlib.h>  // after the program headers: its Status macro

namespace sv::x11::test {
namespace {

using X11Windows = X11InsertionTest;

platform::WindowHandle handleOf(const TextWindow& w) { return static_cast<platform::WindowHandle>(w.id()); }

std::string ownExe() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

size_t indexOf(const std::vector<platform::WindowHandle>& list, platform::WindowHandle h) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), h) - list.begin());
}

TEST_F(X11Windows, ForegroundAppReportsExecutableTitleAndHandle) {
  TextWindow w({.title = "Brief – Entwurf ä€😀"});
  ASSERT_TRUE(inFront(w));
  std::optional<insertion::WindowInfo> info = insertion::foreground_app(app);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(*info, (insertion::WindowInfo{ownExe(), "Brief – Entwurf ä€😀", handleOf(w)}));
  EXPECT_EQ(windows->executablePath(getpid()), std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST_F(X11Windows, LongTitleIsCutAndLatin1NameIsRead) {
  TextWindow longTitle({.title = std::string(600, 't')});
  ASSERT_TRUE(inFront(longTitle));
  EXPECT_EQ(insertion::foreground_app(app)->title, std::string(511, 't'));
  TextWindow latin1({.title = "caf\xE9", .netWmName = false});
  ASSERT_TRUE(inFront(latin1));
  EXPECT_EQ(insertion::foreground_app(app)->title, "café");
}

TEST_F(X11Windows, StackingOrderTopmostFirstWithMinimisedListed) {
  TextWindow bottom({.title = "bottom"});
  ASSERT_TRUE(inFront(bottom));
  TextWindow top({.title = "top", .x = 600});
  ASSERT_TRUE(inFront(top));
  std::vector<platform::WindowHandle> list = windows->topLevelWindows();
  ASSERT_LT(indexOf(list, handleOf(top)), indexOf(list, handleOf(bottom)));
  ASSERT_LT(indexOf(list, handleOf(bottom)), list.size());

  bottom.iconify();
  ASSERT_TRUE(eventually([&] { return windows->isMinimized(handleOf(bottom)); }));
  list = windows->topLevelWindows();
  EXPECT_LT(indexOf(list, handleOf(bottom)), list.size());
  EXPECT_TRUE(windows->isVisible(handleOf(bottom)));
  EXPECT_FALSE(windows->isMinimized(handleOf(top)));
}

TEST_F(X11Windows, OwnerAndDesktopShellTypes) {
  TextWindow main({.title = "main"});
  ASSERT_TRUE(inFront(main));
  TextWindow dialog({.title = "dialog", .transientFor = main.id()});
  TextWindow dock({.title = "dock", .windowType = "_NET_WM_WINDOW_TYPE_DOCK"});
  ASSERT_TRUE(eventually([&] { return windows->isVisible(handleOf(dialog)); }));
  EXPECT_EQ(windows->owner(handleOf(dialog)), handleOf(main));
  EXPECT_EQ(windows->owner(handleOf(main)), std::nullopt);
  EXPECT_TRUE(eventually([&] { return windows->isDesktopShell(handleOf(dock)); }));
  EXPECT_FALSE(windows->isDesktopShell(handleOf(main)));
}

TEST_F(X11Windows, OpenAppsListsTopmostQualifyingWindowOfTheProcess) {
  TextWindow lower({.title = "lower"});
  ASSERT_TRUE(inFront(lower));
  TextWindow upper({.title = "upper", .x = 600});
  ASSERT_TRUE(inFront(upper));
  TextWindow dialog({.title = "dialog", .transientFor = upper.id()});
  TextWindow dock({.title = "dock", .windowType = "_NET_WM_WINDOW_TYPE_DOCK"});
  ASSERT_TRUE(eventually([&] { return windows->isVisible(handleOf(dialog)); }));

  // Windows of other programs in the session may be listed too; this process's are looked at.
  auto ours = [&] {
    std::vector<insertion::WindowInfo> list, mine;
    for (platform::WindowHandle h : windows->topLevelWindows()) insertion::collect_open_window(app, h, list);
    for (const auto& info : list) {
      if (info.exe == ownExe()) mine.push_back(info);
    }
    return mine;
  };
  // The dialog and the dock are above "upper" but do not qualify; one entry per executable.
  EXPECT_EQ(ours(), (std::vector<insertion::WindowInfo>{{ownExe(), "upper", handleOf(upper)}}));

  app.plat.ownPid = getpid();
  EXPECT_TRUE(ours().empty());
}

TEST_F(X11Windows, KeyTapTypesNothingAndLeavesTheKeymap) {
  ::Display* dpy = XOpenDisplay(nullptr);
  int minCode = 0, maxCode = 0, per = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  auto mapping = [&] {
    KeySym* map = XGetKeyboardMapping(dpy, KeyCode(minCode), maxCode - minCode + 1, &per);
    std::vector<KeySym> out(map, map + (maxCode - minCode + 1) * per);
    XFree(map);
    return out;
  };
  const std::vector<KeySym> before = mapping();
  TextWindow w;
  ASSERT_TRUE(inFront(w));
  windows->tapUnusedKey();
  EXPECT_EQ(mapping(), before);
  EXPECT_EQ(windows->foreground(), handleOf(w));
  EXPECT_EQ(w.text(), "");
  XCloseDisplay(dpy);
}

TEST_F(X11Windows, ClosedWindowInFrontIsNone) {
  {
    TextWindow w;
    ASSERT_TRUE(inFront(w));
  }
  // Whatever the window manager focused next, it is not the closed window.
  const std::optional<platform::WindowHandle> now = windows->foreground();
  EXPECT_TRUE(!now || windows->isWindow(*now));
}

TEST_F(X11Windows, HandlesThatNameNoWindow) {
  for (platform::WindowHandle h : {platform::WindowHandle(0), platform::WindowHandle(-5),
                                   platform::WindowHandle(0x1FFFFFFF), platform::WindowHandle(1) << 40}) {
    EXPECT_FALSE(windows->isWindow(h)) << h;
    EXPECT_EQ(windows->title(h), std::nullopt) << h;
    EXPECT_EQ(windows->processId(h), std::nullopt) << h;
  }
  EXPECT_EQ(windows->executablePath(0), std::nullopt);
  EXPECT_EQ(windows->executablePath(999999999), std::nullopt);
}

}  // namespace
}  // namespace sv::x11::test
