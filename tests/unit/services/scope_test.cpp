// The file scope (the local data folder and below, through links) and the opener's addresses.
#include "shell/services/scope.h"

#include <gtest/gtest.h>

#include "config/permission_grants.h"
#include "shell/services/files.h"
#include "shell/services/opener.h"
#include "temp_folder.h"

namespace sv::services {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// Each test gets a fresh folder with a scope made by the same call and grants. A fatal failure in
// SetUp makes gtest skip the test body, so the bodies may use scope without checking it first.
class FileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Neither "share" nor the folder below it exists yet, so create has to make both.
    local = temp / "share" / "com.kelvara.sottovox";
    auto created = FileScope::create(local, config::permissionGrants().fsAllow);
    ASSERT_TRUE(created) << created.error();
    scope.emplace(std::move(*created));
  }
  // The refusal shows the path as it was joined to its base, before any ".." is worked out.
  std::string forbidden(const std::string& joined) { return "forbidden path: " + joined; }

  TempFolder temp;
  fs::path local;
  std::optional<FileScope> scope;
};

TEST_F(FileScopeTest, CreatesTheFolderAndAdmitsItAndEverythingBelow) {
  EXPECT_TRUE(fs::is_directory(local));
  // None of these files exist, so resolve must cope with paths whose last parts are missing. A
  // ".." is allowed as long as the result stays below the folder: "a/b/../../c" goes down two and
  // up two and ends as "c" in the folder itself.
  for (const char* path : {"$APPLOCALDATA", "$APPLOCALDATA/", "audio-1700000000000.webm",
                           "$APPLOCALDATA/a.webm", "deep/er/and/deeper/x.bin", "./x/../y", "a/b/../../c"}) {
    auto resolved = scope->resolve(path);
    ASSERT_TRUE(resolved) << path << ": " << resolved.error();
    // rfind with position 0 tests for a prefix. The root is made canonical because the temporary
    // folder may itself lie behind a link, and resolve answers with links followed.
    EXPECT_EQ(resolved->string().rfind(fs::canonical(local).string(), 0), 0u) << path;
  }
  auto absolute = scope->resolve((local / "x.webm").string());
  ASSERT_TRUE(absolute) << absolute.error();
  EXPECT_EQ(*absolute, fs::canonical(local) / "x.webm");
}

TEST_F(FileScopeTest, RefusesEveryWayOutWithThePathJoinedToItsBase) {
  const std::string root = fs::canonical(local).string();
  struct Case {
    std::string path, joined;
  };
  // The variable is replaced as plain text, so "$APPLOCALDATA-evil/x" becomes a sibling folder
  // whose name merely starts like the root. A bare prefix comparison would admit it. "a/../../x"
  // goes down one and up two, which ends beside the folder, and the last case is the folder's own
  // parent.
  for (const Case& c : std::vector<Case>{
           {"$APPLOCALDATA/../x", root + "/../x"},
           {"$APPLOCALDATA-evil/x", root + "-evil/x"},
           {"$APPLOCALDATAx", root + "x"},
           {"../x", root + "/../x"},
           {"a/../../x", root + "/a/../../x"},
           {"/etc/passwd", "/etc/passwd"},
           {(temp / "share").string(), (temp / "share").string()},
       }) {
    auto resolved = scope->resolve(c.path);
    ASSERT_FALSE(resolved) << c.path << " was admitted as " << resolved->string();
    EXPECT_EQ(resolved.error(), forbidden(c.joined)) << c.path;
  }
}

TEST_F(FileScopeTest, ALinkInsideThatPointsOutsideIsRefusedAlsoWhenDangling) {
  fs::create_directories(temp / "outside");
  writeAll(temp / "outside" / "secret.txt", "secret");
  fs::create_directory_symlink(temp / "outside", local / "door");
  fs::create_symlink(temp / "outside" / "secret.txt", local / "file-link");
  fs::create_symlink(temp / "outside" / "not-yet", local / "dangling");
  // A relative link counts from the folder that holds it: two steps up from the data folder is the
  // temporary folder, so "up/outside/secret.txt" names the same file as "door/secret.txt".
  fs::create_directory_symlink("../..", local / "up");
  for (const char* path : {"door/secret.txt", "door", "file-link", "dangling", "up/outside/secret.txt"})
    EXPECT_FALSE(scope->resolve(path)) << path;

  // A link that stays inside is followed and admitted.
  fs::create_directories(local / "real");
  fs::create_directory_symlink(local / "real", local / "alias");
  auto inside = scope->resolve("alias/x.txt");
  ASSERT_TRUE(inside) << inside.error();
  // The answer is the path behind the link, although x.txt does not exist yet.
  EXPECT_EQ(*inside, fs::canonical(local) / "real" / "x.txt");
}

TEST_F(FileScopeTest, WritesThroughAnEscapingLinkNeverReachTheTarget) {
  fs::create_directories(temp / "outside");
  // The target is missing but its folder exists, so an ordinary write that follows the link would
  // create "planted" there.
  fs::create_symlink(temp / "outside" / "planted", local / "dangling");
  FileService files(*scope);
  auto written = files.write("dangling", "x", false);
  ASSERT_FALSE(written);
  // Only the start of the message is compared here. The prefix shows that the scope refused the
  // path, rather than the write failing for some other reason.
  EXPECT_EQ(written.error().rfind("forbidden path: ", 0), 0u);
  EXPECT_FALSE(fs::exists(temp / "outside" / "planted"));
}

TEST(Glob, PathStarsStayInOneFolderAndDoubleStarsCrossFolders) {
  // The last argument chooses the rule for "/": with true a single star stops at it, with false a
  // star runs across it, as the address patterns need.
  EXPECT_TRUE(globMatch("/a/*", "/a/b", true));
  EXPECT_FALSE(globMatch("/a/*", "/a/b/c", true));
  EXPECT_TRUE(globMatch("/a/**", "/a/b/c", true));
  EXPECT_FALSE(globMatch("/a/**", "/a", true));
  EXPECT_FALSE(globMatch("/a/**", "/ab/c", true));
  EXPECT_TRUE(globMatch("https://*", "https://x/y?z", false));
  EXPECT_TRUE(globMatch("*.webm", "a.webm", true));
  // A pattern has to cover the whole text; matching its beginning is not enough.
  EXPECT_FALSE(globMatch("a", "ab", false));
}

struct UrlCase {
  const char* url;
  bool admitted;
};

class OpenerScope : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenerScope, AdmitsOnlyItsFivePatternsWithLetterCaseCounting) {
  const UrlScope scope(config::permissionGrants().openerAllow);
  const UrlCase& c = GetParam();
  auto admitted = scope.admit(c.url);
  // The conversion to bool is explicit in the comparison, and the address is printed so that a
  // failing row can be told from the others.
  EXPECT_EQ(bool(admitted), c.admitted) << c.url;
  if (!c.admitted) {
    EXPECT_EQ(admitted.error(), std::string("Not allowed to open url ") + c.url);
  }
}

// The refused rows are near misses of admitted ones: a scheme in capitals, one slash instead of
// two, a leading space, and a trailing slash after the store address, which must match to the last
// character.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenerScope,
    ::testing::Values(
        UrlCase{"https://console.groq.com/keys?x=1&y=2#top", true}, UrlCase{"http://127.0.0.1:8080/a", true},
        UrlCase{"mailto:help@example.com?subject=Hi&body=Text%20here", true},
        UrlCase{"tel:+49301234567", true}, UrlCase{"ms-windows-store://downloadsandupdates", true},
        UrlCase{"ms-windows-store://other", false}, UrlCase{"ms-windows-store://downloadsandupdates/", false},
        UrlCase{"HTTPS://x", false}, UrlCase{"Mailto:a@b", false}, UrlCase{"javascript:alert(1)", false},
        UrlCase{"file:///etc/passwd", false}, UrlCase{"ftp://example.com/x", false},
        UrlCase{"https:/x", false}, UrlCase{"", false}, UrlCase{" https://x", false}));

TEST(OpenerScopeProgram, ACallThatNamesAProgramIsRefused) {
  const UrlScope scope(config::permissionGrants().openerAllow);
  // The second argument says that the caller named a program to open the address with. The address
  // alone would be admitted, so the refusal comes from that argument.
  auto refused = scope.admit("https://example.com", true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Not allowed to open url https://example.com");
}

}  // namespace
}  // namespace sv::services

namespace sv::services {
namespace {

TEST(Opener, OnlyAdmittedAddressesReachTheLauncherAsTheyAre) {
  const UrlScope scope(config::permissionGrants().openerAllow);
  std::vector<std::string> launched;
  // The recorder takes the place of the real launcher, so nothing is opened and the test sees
  // exactly which text would have been handed over. An empty Status means success.
  const UrlLauncher recorder = [&](const std::string& url) {
    launched.push_back(url);
    return Status();
  };
  // The space and the "$(reboot)" must arrive unchanged: openUrl neither escapes nor cuts an
  // admitted address.
  EXPECT_TRUE(openUrl(scope, recorder, "https://example.com/a b?c=$(reboot)"));
  EXPECT_TRUE(openUrl(scope, recorder, "mailto:a@b.c?subject=x"));
  EXPECT_EQ(openUrl(scope, recorder, "file:///etc/passwd").error(),
            "Not allowed to open url file:///etc/passwd");
  // The fourth argument names a program, which is refused even for an admitted address.
  EXPECT_EQ(openUrl(scope, recorder, "https://example.com", std::string("firefox")).error(),
            "Not allowed to open url https://example.com");
  // Two entries after four calls prove that the refused ones never got to the launcher.
  EXPECT_EQ(launched,
            (std::vector<std::string>{"https://example.com/a b?c=$(reboot)", "mailto:a@b.c?subject=x"}));
}

TEST(Opener, ALauncherFailureReachesTheCaller) {
  const UrlScope scope(config::permissionGrants().openerAllow);
  // The address is admitted, so the error can only come from the launcher, and openUrl passes its
  // text on without adding to it.
  auto failed = openUrl(
      scope, [](const std::string&) { return Status(error("xdg-open could not be started")); },
      "https://example.com");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "xdg-open could not be started");
}

}  // namespace
}  // namespace sv::services
