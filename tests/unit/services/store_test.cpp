// The store: one shared state per file, atomic saves, corrupt files kept aside.
#include "shell/services/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_folder.h"

namespace sv::services {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

class StoreTest : public ::testing::Test {
 protected:
  StoreService makeStore() {
    return StoreService(
        temp.path(), [] { return int64_t(1700000000123); },
        [this](const std::string& line) { warnings.push_back(line); });
  }
  TempFolder temp;
  std::vector<std::string> warnings;
};

TEST_F(StoreTest, TwoWindowsShareOneStateBeforeAndAfterSaving) {
  StoreService store = makeStore();
  // "main" and "settings" each open their handle by the file name.
  ASSERT_TRUE(store.load("settings.json"));
  ASSERT_TRUE(store.set("settings.json", "overlay-opacity", json{{"value", 0.5}}));
  ASSERT_TRUE(store.load("settings.json"));  // the second window's load changes nothing
  EXPECT_EQ(**store.get("settings.json", "overlay-opacity"), (json{{"value", 0.5}}));
  EXPECT_FALSE(fs::exists(temp / "settings.json"));  // only save writes
  ASSERT_TRUE(store.save("settings.json"));
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")), (json{{"overlay-opacity", {{"value", 0.5}}}}));

  // A change on disk by another program is not seen; the next save writes over it.
  writeAll(temp / "settings.json", R"({"other": 1})");
  EXPECT_FALSE(*store.has("settings.json", "other"));
  ASSERT_TRUE(store.set("settings.json", "live-preview", json{{"value", true}}));
  ASSERT_TRUE(store.save("settings.json"));
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")).size(), 2u);
}

TEST_F(StoreTest, OperationsOfTheHandle) {
  writeAll(temp / "settings.json", R"({"a": {"value": 1}, "b": {"value": "x"}})");
  StoreService store = makeStore();
  EXPECT_EQ(*store.keys("settings.json"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*store.length("settings.json"), 2u);
  EXPECT_EQ(*store.entries("settings.json"), json::parse(R"([["a", {"value": 1}], ["b", {"value": "x"}]])"));
  EXPECT_EQ(*store.values("settings.json"), json::parse(R"([{"value": 1}, {"value": "x"}])"));
  EXPECT_FALSE(store.get("settings.json", "missing")->has_value());
  EXPECT_TRUE(*store.erase("settings.json", "a"));
  EXPECT_FALSE(*store.erase("settings.json", "a"));
  EXPECT_FALSE(*store.has("settings.json", "a"));
  ASSERT_TRUE(store.clear("settings.json"));
  EXPECT_EQ(*store.length("settings.json"), 0u);
}

TEST_F(StoreTest, ReloadReadsTheFileAgain) {
  StoreService store = makeStore();
  ASSERT_TRUE(store.set("diagnostics.json", "entries", json::array({1})));
  ASSERT_TRUE(store.save("diagnostics.json"));
  writeAll(temp / "diagnostics.json", R"({"entries": [1, 2]})");
  ASSERT_TRUE(store.reload("diagnostics.json"));
  EXPECT_EQ(**store.get("diagnostics.json", "entries"), json::array({1, 2}));
}

TEST_F(StoreTest, ACorruptFileIsMovedAsideWithItsBytesAndTheStoreStartsEmpty) {
  const std::string garbage = "{\"app-language\": {\"value\": \"de\"";
  writeAll(temp / "settings.json", garbage);
  StoreService store = makeStore();
  EXPECT_EQ(*store.length("settings.json"), 0u);
  const fs::path aside = temp / "settings.json.corrupt-1700000000123";
  EXPECT_FALSE(fs::exists(temp / "settings.json"));
  EXPECT_EQ(readAll(aside), garbage);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find((temp / "settings.json").string()), std::string::npos);
  EXPECT_NE(warnings[0].find(aside.string()), std::string::npos);

  // A document that parses but is no object is no store either.
  writeAll(temp / "other.json", "[1, 2]");
  EXPECT_EQ(*store.length("other.json"), 0u);
  EXPECT_EQ(readAll(temp / "other.json.corrupt-1700000000123"), "[1, 2]");
}

TEST_F(StoreTest, ACorruptFileOnReloadKeepsTheValuesInMemory) {
  StoreService store = makeStore();
  ASSERT_TRUE(store.set("diagnostics.json", "entries", json::array({1})));
  writeAll(temp / "diagnostics.json", "not json");
  EXPECT_TRUE(store.reload("diagnostics.json"));
  EXPECT_EQ(**store.get("diagnostics.json", "entries"), json::array({1}));
  EXPECT_EQ(readAll(temp / "diagnostics.json.corrupt-1700000000123"), "not json");
}

TEST_F(StoreTest, StoreNamesCannotLeaveTheFolder) {
  StoreService store = makeStore();
  for (const char* name : {"../x.json", "/etc/passwd", "a/../../x.json", "", "."}) {
    auto loaded = store.load(name);
    ASSERT_FALSE(loaded) << name;
    EXPECT_EQ(loaded.error(), std::string("invalid store path: ") + name);
  }
}

TEST_F(StoreTest, AFailureBeforeTheRenameLeavesTheOldFileWhole) {
  writeAll(temp / "settings.json", R"({"old": {"value": 1}})");
  StoreService store = makeStore();
  ASSERT_TRUE(store.set("settings.json", "new", json{{"value", std::string(100000, 'x')}}));
  // The process dies between writing the new file and putting it in place.
  store.setBeforeReplace([] { ::_exit(3); });
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    (void)store.save("settings.json");
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")), json::parse(R"({"old": {"value": 1}})"));
}

TEST_F(StoreTest, AKillAtAnyMomentOfRepeatedSavesLeavesTheOldOrTheNewFile) {
  const json a{{"k", {{"value", std::string(200000, 'a')}}}};
  const json b{{"k", {{"value", std::string(300000, 'b')}}}};
  for (int round = 0; round < 30; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StoreService store(temp.path(), {}, [](const std::string&) {});
      for (int i = 0;; ++i) {
        (void)store.set("settings.json", "k", (i % 2 ? b : a)["k"]);
        (void)store.save("settings.json");
        if (i == 0) (void)!::write(ready[1], "x", 1);  // one complete file exists from now on
      }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(useconds_t(200 + round * 337 % 5000));  // a different moment in the save cycle each round
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(fs::exists(temp / "settings.json")) << "no file after a kill in round " << round;
    const json onDisk = json::parse(readAll(temp / "settings.json"), nullptr, false);
    ASSERT_FALSE(onDisk.is_discarded()) << "half-written file in round " << round;
    EXPECT_TRUE(onDisk == a || onDisk == b) << "round " << round;
  }
}

}  // namespace
}  // namespace sv::services
