// foreground_app, the open_apps step and the text rules behind them.
#include <gtest/gtest.h>

#include "insertion/insertion.h"
#include "insertion/text.h"
#include "insertion_fixture.h"

namespace sv::insertion::test {
namespace {

// n counts copies, not bytes: repeat("é", 511) is 1022 bytes long, so the title cases can tell a
// limit on units from one on bytes.
std::string repeat(const std::string& unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

class WindowInfoTest : public ::testing::Test {
 protected:
  std::vector<WindowInfo> collectAll() {
    std::vector<WindowInfo> list;
    // collect_open_window has to answer true for the windows it leaves out as well, so true does
    // not mean that an entry was added.
    for (platform::WindowHandle w : app.windows.topLevelWindows()) EXPECT_TRUE(collect_open_window(app, w, list));
    return list;
  }
  InsertionApp app;
};

TEST_F(WindowInfoTest, ForegroundNoneIsNull) { EXPECT_EQ(foreground_app(app), std::nullopt); }

TEST_F(WindowInfoTest, ForegroundReportsExeTitleHandle) {
  app.windows.add(5, {.title = "Notes – draft", .pid = 77});
  app.windows.setExecutable(77, "/usr/lib/firefox-esr/Firefox-ESR");
  app.windows.setForeground(5);
  EXPECT_EQ(foreground_app(app), (WindowInfo{"Firefox-ESR", "Notes – draft", 5}));
}

// An executable that cannot be found leaves exe empty instead of making the whole answer null, so
// title and handle still arrive.
TEST_F(WindowInfoTest, ForegroundWithUnreadableProcessHasEmptyExe) {
  app.windows.add(5, {.title = "T", .pid = 77});  // no executable known for 77
  app.windows.add(6, {.title = "U"});             // no process at all
  app.windows.setForeground(5);
  EXPECT_EQ(foreground_app(app), (WindowInfo{"", "T", 5}));
  app.windows.setForeground(6);
  EXPECT_EQ(foreground_app(app), (WindowInfo{"", "U", 6}));
}

TEST_F(WindowInfoTest, ForegroundWithoutTitleHasEmptyTitle) {
  app.windows.add(5, {.hasTitle = false, .pid = 77});
  app.windows.setExecutable(77, "xterm");
  app.windows.setForeground(5);
  EXPECT_EQ(foreground_app(app), (WindowInfo{"xterm", "", 5}));
}

TEST_F(WindowInfoTest, JsonKeysInOrder) {
  EXPECT_EQ(toJson(WindowInfo{"a", "b", -3}).dump(), R"({"exe":"a","title":"b","hwnd":-3})");
}

struct TitleCase {
  std::string name;
  std::string raw;
  std::string expected;
};

class TitleCut : public WindowInfoTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleCut, AsAnswered) {
  app.windows.add(5, {.rawTitle = GetParam().raw, .pid = 1});
  app.windows.setForeground(5);
  EXPECT_EQ(foreground_app(app)->title, GetParam().expected);
}

// The limit is 511 UTF-16 units, and the four-byte character takes two of them: after 509 letters
// it ends exactly at 511, after 510 it would need 512. In the broken input each bad byte gives its
// own replacement character, so the three bytes of an encoded surrogate give three. The literal
// "a\xFF" "b" is split because a hex escape would otherwise take the b as another digit.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleCut,
    ::testing::Values(TitleCase{"Cut600To511", repeat("a", 600), repeat("a", 511)},
                      TitleCase{"Exactly511Kept", repeat("é", 511), repeat("é", 511)},
                      // 510 units, then a pair that no longer fits whole: its first half stands alone.
                      TitleCase{"SplitPairBecomesReplacement", repeat("a", 510) + "\xF0\x9F\x98\x80" + "b",
                                repeat("a", 510) + "\xEF\xBF\xBD"},
                      TitleCase{"PairThatFitsKept", repeat("a", 509) + "\xF0\x9F\x98\x80" + "b",
                                repeat("a", 509) + "\xF0\x9F\x98\x80"},
                      TitleCase{"BrokenBytesReplaced", "a\xFF" "b\xC3", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
                      TitleCase{"EncodedSurrogateReplaced", "x\xED\xA0\x80y", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"}),
    [](const auto& info) { return info.param.name; });

// A window that is filtered out does not use up its executable's place: 101 (owned) and 102
// (hidden) belong to process 2, yet 112 still gets the entry for code. 104 is dropped because 100
// already stands for gedit. The shell name is compared with its case, so explorer.exe at 109 goes
// and Explorer.exe at 110 stays.
TEST_F(WindowInfoTest, OpenAppsFiltersAndKeepsFirstPerExecutable) {
  auto& w = app.windows;
  w.setExecutable(1, "/usr/bin/gedit");
  w.setExecutable(2, "/opt/Code/code");
  w.setExecutable(3, "/usr/bin/xterm");
  w.setExecutable(4242, "/usr/bin/sottovox");
  w.setExecutable(5, "/usr/bin/panel");
  w.setExecutable(6, "/c/explorer.exe");
  w.setExecutable(7, "/x/Explorer.exe");
  w.setExecutable(8, "/x/");
  w.add(100, {.title = "gedit top", .pid = 1});
  w.add(101, {.title = "dialog", .pid = 2, .owner = 100});
  w.add(102, {.title = "hidden", .pid = 2, .visible = false});
  w.add(103, {.title = "", .pid = 3});
  w.add(104, {.title = "gedit lower", .pid = 1});
  w.add(105, {.title = "own", .pid = 4242});
  w.add(106, {.title = "panel", .pid = 5, .desktopShell = true});
  w.add(107, {.title = "no process"});
  w.add(108, {.title = "unknown exe", .pid = 99});
  w.add(109, {.title = "shell name", .pid = 6});
  w.add(110, {.title = "shell name other case", .pid = 7});
  w.add(111, {.title = "empty file name", .pid = 8});
  w.add(112, {.title = "Code – main.cpp", .pid = 2});
  w.add(113, {.hasTitle = false, .pid = 3});
  EXPECT_EQ(collectAll(), (std::vector<WindowInfo>{{"gedit", "gedit top", 100},
                                                   {"Explorer.exe", "shell name other case", 110},
                                                   {"code", "Code – main.cpp", 112}}));
}

TEST_F(WindowInfoTest, OpenAppsWithOnlyShellWindowsIsEmpty) {
  app.windows.setExecutable(1, "/c/explorer.exe");
  app.windows.setExecutable(2, "/c/textinputhost.exe");
  app.windows.add(1, {.title = "a", .pid = 1});
  app.windows.add(2, {.title = "b", .pid = 2});
  app.windows.add(3, {.title = "desktop", .pid = 1, .desktopShell = true});
  EXPECT_TRUE(collectAll().empty());
}

// A lone \xE9 is not valid UTF-8. It has to be replaced when the name is read, because the entry
// is later dumped as JSON, which must not throw.
TEST_F(WindowInfoTest, ExecutableNameWithBrokenBytesIsValidText) {
  app.windows.setExecutable(1, "/usr/bin/caf\xE9");
  app.windows.add(1, {.title = "t", .pid = 1});
  auto list = collectAll();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].exe, "caf\xEF\xBF\xBD");
  EXPECT_NO_THROW(toJson(list[0]).dump());
}

// Only the pair \r\n becomes \n, in a single pass: in the first input the lone \r before the
// second pair stays, so the output again holds \r\n and is not reduced further. normalizeText also
// drops the line break characters at the end, but keeps the leading break and the trailing space.
// The code point string has 1 + 2 + 3 + 4 bytes and counts as 4.
TEST(InsertionText, NormalizeLineBreaks) {
  EXPECT_EQ(normalize_line_breaks("a\r\n\r\r\nb\n\r"), "a\n\r\nb\n\r");
  EXPECT_EQ(normalizeText("\r\n a \r\r\n"), "\n a ");
  EXPECT_EQ(withCrLf("a\n\nb"), "a\r\n\r\nb");
  EXPECT_EQ(countCodePoints("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(fileNameOf("plain"), "plain");
}

}  // namespace
}  // namespace sv::insertion::test
