// Window information under Wine: the window in front, titles, executables, the window list of
// open_apps with windows of another program, handles that name no window, the F24 tap.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "insertion/insertion.h"
#include "win32_fixture.h"

namespace sv::win32::test {
namespace {

using Win32Windows = Win32Test;

// The helper's windows, by the names it printed.
std::map<std::string, platform::WindowHandle> readWindows(Helper& helper) {
  std::map<std::string, platform::WindowHandle> out;
  // A line holds a name and a decimal handle, such as "upper 1234". "ready" ends the list while
  // the helper lives on; an empty line ends it too, which is what readLine gives once the output
  // is over, so a helper that dies early does not keep the loop going.
  for (std::string line = helper.readLine(); !line.empty() && line != "ready"; line = helper.readLine()) {
    std::istringstream in(line);
    std::string name;
    long long handle = 0;
    in >> name >> handle;
    out[name] = handle;
  }
  return out;
}

TEST_F(Win32Windows, ForegroundAppReportsExecutableTitleAndHandle) {
  TextWindow w({.title = "Brief – Entwurf ä€😀"});
  ASSERT_TRUE(inFront(w));
  std::optional<insertion::WindowInfo> info = insertion::foreground_app(app);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(*info, (insertion::WindowInfo{"win32_tests.exe", "Brief – Entwurf ä€😀", w.handle()}));
  const std::optional<std::string> path = windows->executablePath(currentProcessId());
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->substr(1, 2), ":/") << *path;  // a drive letter: the Win32 path form
  // The name with its slash has 16 characters, so this compares the whole last part of the path.
  EXPECT_EQ(path->substr(path->size() - 16), "/win32_tests.exe") << *path;
}

TEST_F(Win32Windows, LongTitleIsCutAndUnpairedSurrogateReplaced) {
  TextWindow w({.title = std::string(600, 't')});
  ASSERT_TRUE(inFront(w));
  // 600 characters go in and 511 are expected back.
  EXPECT_EQ(insertion::foreground_app(app)->title, std::string(511, 't'));
  // The literals are split before b because b is a hex digit and would be read as part of the
  // escape. The lone surrogate is expected as U+FFFD, which is EF BF BD in UTF-8.
  ASSERT_TRUE(SetWindowTextW(w.hwnd(), L"a\xD800" L"b"));
  EXPECT_EQ(insertion::foreground_app(app)->title, "a\xEF\xBF\xBD" "b");
}

TEST_F(Win32Windows, OpenAppsListsTheTopmostQualifyingWindowOfEachProgram) {
  TextWindow mine({.title = "mine"});
  ASSERT_TRUE(inFront(mine));
  // The helper has to outlive the checks: its destructor closes its input and waits for its end,
  // and its windows go with the process.
  std::unique_ptr<Helper> helper = Helper::start("windows");
  ASSERT_NE(helper, nullptr);
  std::map<std::string, platform::WindowHandle> theirs = readWindows(*helper);
  // The count is checked first because operator[] below would quietly add a zero handle for a name
  // that was not printed.
  ASSERT_EQ(theirs.size(), 5u);
  EXPECT_EQ(windows->owner(theirs["owned"]), theirs["upper"]);
  EXPECT_EQ(windows->owner(theirs["upper"]), std::nullopt);
  EXPECT_FALSE(windows->isVisible(theirs["hidden"]));
  EXPECT_TRUE(windows->isVisible(theirs["lower"]));

  auto openApps = [&] {
    std::vector<insertion::WindowInfo> list;
    // The handles go one by one into the same list, so a later window of a program meets the entry
    // an earlier one made.
    for (platform::WindowHandle h : windows->topLevelWindows()) insertion::collect_open_window(app, h, list);
    return list;
  };
  auto of = [](const std::vector<insertion::WindowInfo>& list, const std::string& exe) {
    std::vector<insertion::WindowInfo> out;
    for (const auto& info : list) {
      if (info.exe == exe) out.push_back(info);
    }
    return out;
  };
  // The owned, the invisible and the untitled window do not qualify; "lower" is below "upper".
  app.plat.ownPid = currentProcessId();
  std::vector<insertion::WindowInfo> listed = openApps();
  EXPECT_EQ(of(listed, "win32_helper.exe"),
            (std::vector<insertion::WindowInfo>{{"win32_helper.exe", "upper", theirs["upper"]}}));
  EXPECT_TRUE(of(listed, "win32_tests.exe").empty());
  // Counted as another program's, our own window would be listed.
  app.plat.ownPid = 0;
  EXPECT_EQ(of(openApps(), "win32_tests.exe"),
            (std::vector<insertion::WindowInfo>{{"win32_tests.exe", "mine", mine.handle()}}));
}

TEST_F(Win32Windows, HandlesThatNameNoWindow) {
  // Zero, a negative number, a large value expected to name no window, and one with bit 40 set,
  // whose low 32 bits are all zero.
  for (platform::WindowHandle h : {platform::WindowHandle(0), platform::WindowHandle(-5),
                                   platform::WindowHandle(0x1FFFFFFF), platform::WindowHandle(1) << 40}) {
    EXPECT_FALSE(windows->isWindow(h)) << h;
    EXPECT_EQ(windows->title(h), std::nullopt) << h;
    EXPECT_EQ(windows->processId(h), std::nullopt) << h;
    EXPECT_EQ(windows->rect(h), std::nullopt) << h;
  }
  EXPECT_EQ(windows->executablePath(0), std::nullopt);
  EXPECT_EQ(windows->executablePath(999999999), std::nullopt);
}

TEST_F(Win32Windows, KeyTapTypesNothingAndKeepsTheFront) {
  TextWindow w;
  ASSERT_TRUE(inFront(w));
  windows->tapUnusedKey();
  // A typed character would reach the control through its message loop, so it gets 200 ms to show
  // up before the text is read.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(w.text(), "");
  EXPECT_EQ(windows->foreground(), w.handle());
}

}  // namespace
}  // namespace sv::win32::test
