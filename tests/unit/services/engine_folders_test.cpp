// Where the web engine keeps its files: never where the pages' file service reaches.
#include "shell/services/engine_folders.h"

#include <gtest/gtest.h>

#include <map>

#include "config/permission_grants.h"
#include "shell/services/scope.h"
#include "temp_folder.h"

namespace sv::services {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// The expected paths below spell this identifier out, so a change here has to be repeated in them.
constexpr char kId[] = "com.kelvara.sottovox";

// The environment of a case; values beginning with "/" are taken below the case's temp folder.
EnvironmentLookup env(const TempFolder& temp, std::map<std::string, std::string> values) {
  // The map is taken by value, so only this copy is rewritten: "/state" becomes the temp folder's
  // path followed by "/state", while "state" stays relative for the case that needs it. The empty
  // check comes first because front() must not be called on an empty string.
  for (auto& [key, value] : values)
    if (!value.empty() && value.front() == '/') value = temp.path().string() + value;
  // The lambda holds its own copy of the map, so the lookup stays usable after env() returns. A
  // name that is not in the map gives nullopt, which is different from a variable set to an empty
  // value.
  return [values](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

// Cuts the temp folder off the front so that the expected text is the same in every run: a path of
// temp folder plus "/cache/x" becomes "/cache/x". The path must begin with the temp folder,
// because only its length is used for the cut. No path at all is shown as "(memory)".
std::string below(const TempFolder& temp, const std::optional<fs::path>& p) {
  if (!p) return "(memory)";
  return p->string().substr(temp.path().string().size());
}

// The expected profile and cache are written as below() returns them: relative to the temp folder,
// or "(memory)" when there is no folder.
struct FolderCase {
  const char* name;
  std::map<std::string, std::string> environment;
  const char* profile;
  const char* cache;
};

// GoogleTest finds this by argument-dependent lookup and then prints the case's name instead of
// the contents of the struct.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class EngineFolderCases : public ::testing::TestWithParam<FolderCase> {};

TEST_P(EngineFolderCases, OutsideTheDataFolder) {
  TempFolder temp;
  // The data folder sits under "/data" of the temp folder, which is why cases that set a base to
  // "/data" collide with it. The test itself creates none of these folders.
  const EngineFolders folders =
      engineFolders(kId, "default", temp / "data/com.kelvara.sottovox", env(temp, GetParam().environment));
  EXPECT_EQ(below(temp, folders.profile), GetParam().profile);
  EXPECT_EQ(below(temp, folders.cache), GetParam().cache);
}

// A base that would lead into the data folder is passed over. With XDG_STATE_HOME at "/data",
// adding the identifier gives the data folder itself, so the profile moves to the cache base,
// "/home/.cache". With the cache base inside the data folder too, and no HOME, nothing is left and
// both end as "(memory)".
INSTANTIATE_TEST_SUITE_P(
    Environments, EngineFolderCases,
    ::testing::Values(
        FolderCase{"XdgFolders",
                   {{"HOME", "/home"}, {"XDG_STATE_HOME", "/state"}, {"XDG_CACHE_HOME", "/cache"}},
                   "/state/com.kelvara.sottovox/QtWebEngine/default",
                   "/cache/com.kelvara.sottovox/QtWebEngine/default"},
        FolderCase{"HomeDefaults",
                   {{"HOME", "/home"}},
                   "/home/.local/state/com.kelvara.sottovox/QtWebEngine/default",
                   "/home/.cache/com.kelvara.sottovox/QtWebEngine/default"},
        FolderCase{"RelativeXdgValuesAreIgnored",
                   {{"HOME", "/home"}, {"XDG_STATE_HOME", "state"}, {"XDG_CACHE_HOME", "cache"}},
                   "/home/.local/state/com.kelvara.sottovox/QtWebEngine/default",
                   "/home/.cache/com.kelvara.sottovox/QtWebEngine/default"},
        FolderCase{"StateFolderSameAsTheDataFolder",
                   {{"HOME", "/home"}, {"XDG_STATE_HOME", "/data"}},
                   "/home/.cache/com.kelvara.sottovox/QtWebEngine/default",
                   "/home/.cache/com.kelvara.sottovox/QtWebEngine/default"},
        FolderCase{"EverythingInsideTheDataFolder",
                   {{"XDG_STATE_HOME", "/data"}, {"XDG_CACHE_HOME", "/data/com.kelvara.sottovox/cache"}},
                   "(memory)",
                   "(memory)"},
        FolderCase{"NoHomeAndNoXdgFolders", {}, "(memory)", "(memory)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineFolders, ALinkIntoTheDataFolderIsFollowed) {
  TempFolder temp;
  fs::create_directories(temp / "data/com.kelvara.sottovox/engine");
  fs::create_directories(temp / "state");
  // By its text the state path lies outside the data folder, but the link leads into it. A
  // comparison of the plain path texts would accept it; the expected result is the cache base
  // instead. The parent "state" has to exist before the link can be made.
  fs::create_directory_symlink(temp / "data/com.kelvara.sottovox/engine", temp / "state/com.kelvara.sottovox");
  const EngineFolders folders = engineFolders(kId, "default", temp / "data/com.kelvara.sottovox",
                                              env(temp, {{"XDG_STATE_HOME", "/state"}, {"XDG_CACHE_HOME", "/cache"}}));
  // profileBase is the chosen base alone, without the identifier and the folders added below it.
  EXPECT_EQ(below(temp, folders.profileBase), "/cache");
  EXPECT_EQ(below(temp, folders.profile), "/cache/com.kelvara.sottovox/QtWebEngine/default");
}

TEST(EngineFolders, ThePagesFileServiceCannotReachTheProfileOrTheCache) {
  TempFolder temp;
  const fs::path data = temp / "data/com.kelvara.sottovox";
  // HOME "/" turns into the temp folder itself, so the folders created further down stay inside
  // it.
  const EngineFolders folders = engineFolders(kId, "default", data, env(temp, {{"HOME", "/"}}));
  ASSERT_TRUE(folders.profile && folders.cache);
  auto scope = FileScope::create(data, config::permissionGrants().fsAllow);
  ASSERT_TRUE(scope) << scope.error();
  for (const fs::path& folder : {*folders.profile, *folders.cache}) {
    fs::create_directories(folder);
    // The file really exists, so a refusal below comes from the scope and not from a missing file.
    writeAll(folder / "user_prefs.json", "{}");
    // The same file is asked for in three spellings: absolute, relative to the data folder, which
    // needs leading ".." steps to climb out, and those steps again behind the folder variable.
    const std::string relative = fs::relative(folder / "user_prefs.json", scope->localData()).string();
    for (const std::string& pagePath :
         {(folder / "user_prefs.json").string(), relative, "$APPLOCALDATA/" + relative}) {
      auto resolved = scope->resolve(pagePath);
      ASSERT_FALSE(resolved) << pagePath << " resolved to " << resolved->string();
      // rfind with position 0 can only match at the start, so this tests the prefix of the
      // message.
      EXPECT_EQ(resolved.error().rfind("forbidden path: ", 0), 0u) << resolved.error();
    }
  }
}

TEST(EngineFolders, TheFolderOfAnEarlierVersionMovesOutOfTheDataFolderOnce) {
  TempFolder temp;
  const fs::path from = temp / "data/com.kelvara.sottovox/QtWebEngine";
  const fs::path to = temp / "state/com.kelvara.sottovox/QtWebEngine";
  fs::create_directories(from / "default");
  writeAll(from / "default/user_prefs.json", "old");
  // The folders above `to` are not made beforehand, so the move has to create them as well.
  ASSERT_TRUE(moveEngineFolder(from, to));
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(readAll(to / "default/user_prefs.json"), "old");

  // Once the new place is taken, an older folder stays where it is.
  fs::create_directories(from / "default");
  writeAll(from / "default/user_prefs.json", "older");
  // Success here means that nothing had to be done: the two folders are neither merged nor
  // overwritten, and both texts are still in place afterwards.
  ASSERT_TRUE(moveEngineFolder(from, to));
  EXPECT_EQ(readAll(from / "default/user_prefs.json"), "older");
  EXPECT_EQ(readAll(to / "default/user_prefs.json"), "old");

  // A missing source also counts as success and must not leave an empty target behind.
  EXPECT_TRUE(moveEngineFolder(temp / "nothing", temp / "elsewhere"));
  EXPECT_FALSE(fs::exists(temp / "elsewhere"));
}

}  // namespace
}  // namespace sv::services
