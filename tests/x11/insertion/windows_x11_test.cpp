// Window information on a real X server with a window manager: the window in front, titles,
// processes, stacking order, minimised, owned and desktop-shell windows.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "insertion/insertion.h"
#include "x11_insertion_fixture.h"

#include <X11/Xatom.h>  // after the program headers: Xlib's Status macro
#include <X11/Xlib.h>

namespace sv::x11::test {
namespace {

using X11Windows = X11InsertionTest;

platform::WindowHandle handleOf(const TextWindow& w) { return static_cast<platform::WindowHandle>(w.id()); }

std::string ownExe() { return std::filesystem::read_symlink("/proc/self/exe").filename().string(); }

// Answers list.size() for a handle that is not listed, so comparing the result with the size tests
// for presence.
size_t indexOf(const std::vector<platform::WindowHandle>& list, platform::WindowHandle h) {
  return static_cast<size_t>(std::find(list.begin(), list.end(), h) - list.begin());
}

TEST_F(X11Windows, ForegroundAppReportsExecutableTitleAndHandle) {
  // The title mixes characters of one, two, three and four UTF-8 bytes.
  TextWindow w({.title = "Brief – Entwurf ä€😀"});
  ASSERT_TRUE(inFront(w));
  std::optional<insertion::WindowInfo> info = insertion::foreground_app(app);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(*info, (insertion::WindowInfo{ownExe(), "Brief – Entwurf ä€😀", handleOf(w)}));
  // The full path is expected here, while the window information above carries only the file name.
  EXPECT_EQ(windows->executablePath(getpid()), std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST_F(X11Windows, LongTitleIsCutAndLatin1NameIsRead) {
  TextWindow longTitle({.title = std::string(600, 't')});
  ASSERT_TRUE(inFront(longTitle));
  EXPECT_EQ(insertion::foreground_app(app)->title, std::string(511, 't'));
  // With only WM_NAME set, the single byte E9 has to be read as Latin-1 and come back as the two
  // UTF-8 bytes of "é".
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
  // Needed beside the order check: a missing "bottom" would get the index list.size() and still
  // count as below "top".
  ASSERT_LT(indexOf(list, handleOf(bottom)), list.size());

  bottom.iconify();
  ASSERT_TRUE(eventually([&] { return windows->isMinimized(handleOf(bottom)); }));
  list = windows->topLevelWindows();
  EXPECT_LT(indexOf(list, handleOf(bottom)), list.size());
  // Minimised and visible are separate answers: an iconified window still counts as visible.
  EXPECT_TRUE(windows->isVisible(handleOf(bottom)));
  EXPECT_FALSE(windows->isMinimized(handleOf(top)));
}

TEST_F(X11Windows, OwnerAndDesktopShellTypes) {
  TextWindow main({.title = "main"});
  ASSERT_TRUE(inFront(main));
  TextWindow dialog({.title = "dialog", .transientFor = main.id()});
  TextWindow dock({.title = "dock", .windowType = "_NET_WM_WINDOW_TYPE_DOCK"});
  // Mapping goes through the window manager and takes effect later, so the state is polled, not
  // read once.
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
    // The list is carried from call to call, and the walk runs topmost first, so the first
    // qualifying window stands for its executable: "upper" is kept and "lower" adds nothing.
    std::vector<insertion::WindowInfo> list, mine;
    for (platform::WindowHandle h : windows->topLevelWindows()) insertion::collect_open_window(app, h, list);
    for (const auto& info : list) {
      if (info.exe == ownExe()) mine.push_back(info);
    }
    return mine;
  };
  // The dialog and the dock are above "upper" but do not qualify; one entry per executable.
  EXPECT_EQ(ours(), (std::vector<insertion::WindowInfo>{{ownExe(), "upper", handleOf(upper)}}));

  // The fixture's 0 let this process's windows through; with the real process id the same walk
  // must leave them all out.
  app.plat.ownPid = getpid();
  EXPECT_TRUE(ours().empty());
}

// A copy of sleep(1) under the given name, started; its path and process id.
struct Started {
  std::filesystem::path path;
  pid_t pid = 0;
};

// A private copy gives the process an executable path that can be replaced or deleted while it
// runs, without touching the system's file.
Started startCopyOfSleep(const std::filesystem::path& path) {
  std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
  const pid_t pid = fork();
  if (pid == 0) {
    // Thirty seconds bounds the child's life if a failed assertion leaves the test before stop()
    // is reached.
    execl(path.c_str(), path.filename().c_str(), "30", static_cast<char*>(nullptr));
    // Ends the child without running the exit handlers or flushing the buffers it inherited from
    // the test program.
    _exit(127);
  }
  // Until the child runs the copy, its link still names this test program.
  eventually([&] {
    // With an error code, a link that can't be read compares unequal and is tried again instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == path;
  });
  return {path, pid};
}

void stop(const Started& s) {
  kill(s.pid, SIGKILL);
  // Reaps the killed child so that it does not stay behind as a zombie.
  waitpid(s.pid, nullptr, 0);
}

// Makes the window claim another process. A property can be set from any connection, so a
// short-lived one does. The parameter is a long because Xlib reads 32-bit format data as an array
// of longs, whatever their size; closing the display also sends the request.
void setPid(const TextWindow& w, long pid) {
  ::Display* dpy = XOpenDisplay(nullptr);
  XChangeProperty(dpy, w.id(), XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XCloseDisplay(dpy);
}

TEST_F(X11Windows, ExecutableReplacedWhileRunningReportsItsPlainName) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char dirTemplate[] = "/tmp/sv-exe-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::filesystem::path dir = dirTemplate;
  // An upgrade writes the new file beside the old one and renames it over: the running
  // program's link then reads "<path> (deleted)".
  const Started upgraded = startCopyOfSleep(dir / "firefox-esr");
  std::filesystem::copy_file("/bin/sleep", dir / "firefox-esr.new");
  // The rename gives the path to the new file while the process keeps running the old one, so the
  // path exists again although the link is marked. For "gimp" no file is left at all, and both
  // must lose the mark.
  std::filesystem::rename(dir / "firefox-esr.new", dir / "firefox-esr");
  const Started removed = startCopyOfSleep(dir / "gimp");
  std::filesystem::remove(dir / "gimp");
  // A file whose real name ends with the mark keeps it.
  const Started named = startCopyOfSleep(dir / "odd (deleted)");

  // Checks that the kernel really marks the link, as the expectations below depend on it.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(upgraded.pid) + "/exe").string(),
            (dir / "firefox-esr").string() + " (deleted)");
  EXPECT_EQ(windows->executablePath(upgraded.pid), (dir / "firefox-esr").string());
  EXPECT_EQ(windows->executablePath(removed.pid), (dir / "gimp").string());
  EXPECT_EQ(windows->executablePath(named.pid), (dir / "odd (deleted)").string());

  TextWindow w({.title = "Mozilla Firefox"});
  setPid(w, upgraded.pid);
  ASSERT_TRUE(inFront(w));
  EXPECT_EQ(insertion::foreground_app(app),
            (insertion::WindowInfo{"firefox-esr", "Mozilla Firefox", handleOf(w)}));

  // The copies are stopped before their directory is removed.
  for (const Started& s : {upgraded, removed, named}) stop(s);
  std::filesystem::remove_all(dir);
}

// The host name a client reports decides whether its process id means anything here. Case and a
// domain suffix make no difference to the match, while another host's name makes the id unusable.
TEST_F(X11Windows, ProcessIdCountsOnlyForClientsOfThisHost) {
  char host[256] = {0};
  // One byte less than the buffer keeps a terminating zero in any case.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string upper = host;
  // The cast is needed because toupper is undefined for negative char values.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  const std::string qualified = std::string(host) + ".example.org";
  TextWindow local({.title = "local", .clientMachine = upper.c_str()});
  TextWindow fullName({.title = "full name", .clientMachine = qualified.c_str()});
  // A remote client whose process id happens to be this test's.
  TextWindow remote({.title = "remote", .x = 600, .clientMachine = "build-server.example.org"});
  ASSERT_TRUE(inFront(remote));
  EXPECT_EQ(windows->processId(handleOf(local)), getpid());
  EXPECT_EQ(windows->processId(handleOf(fullName)), getpid());
  EXPECT_EQ(windows->processId(handleOf(remote)), std::nullopt);
  // Without a usable process id the executable is empty, but title and handle are still reported;
  // the list of open windows leaves such a window out.
  EXPECT_EQ(insertion::foreground_app(app), (insertion::WindowInfo{"", "remote", handleOf(remote)}));
  std::vector<insertion::WindowInfo> list;
  for (platform::WindowHandle h : windows->topLevelWindows()) insertion::collect_open_window(app, h, list);
  for (const auto& info : list) EXPECT_NE(info.hwnd, handleOf(remote)) << info.title;
}

TEST_F(X11Windows, KeyTapTypesNothingAndLeavesTheKeymap) {
  ::Display* dpy = XOpenDisplay(nullptr);
  int minCode = 0, maxCode = 0, per = 0;
  XDisplayKeycodes(dpy, &minCode, &maxCode);
  // Reads the whole keymap from the server each time, so a change made over another connection
  // shows up. The call fills in per, the symbols per key code: codes 8 to 255 with 7 each would
  // give 248 * 7 = 1736 entries.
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
  // Both outcomes are allowed, no window in front or another one that still exists, because the
  // choice is the window manager's.
  EXPECT_TRUE(!now || windows->isWindow(*now));
}

TEST_F(X11Windows, HandlesThatNameNoWindow) {
  // Zero is X11's None, and 0x1FFFFFFF is the highest id the protocol's 29 bits allow. Cut to 32
  // bits, 1 << 40 would become 0 and -5 a large positive number.
  for (platform::WindowHandle h : {platform::WindowHandle(0), platform::WindowHandle(-5),
                                   platform::WindowHandle(0x1FFFFFFF), platform::WindowHandle(1) << 40}) {
    EXPECT_FALSE(windows->isWindow(h)) << h;
    EXPECT_EQ(windows->title(h), std::nullopt) << h;
    EXPECT_EQ(windows->processId(h), std::nullopt) << h;
  }
  EXPECT_EQ(windows->executablePath(0), std::nullopt);
  // Far above the largest process id Linux hands out, so no such process can exist.
  EXPECT_EQ(windows->executablePath(999999999), std::nullopt);
}

}  // namespace
}  // namespace sv::x11::test
