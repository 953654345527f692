// The store: one shared state per file, atomic saves, corrupt files kept aside.
#include "shell/services/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "temp_folder.h"

namespace sv::services {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempFolder;
using testing::writeAll;

// The store under test works in a real temporary folder. Its clock and its warnings are supplied
// from here, so file names that contain the time can be foretold.
class StoreTest : public ::testing::Test {
 protected:
  // The warning callback keeps a pointer to the fixture, so a store made here must not outlive the
  // test. The fixed time becomes the suffix of files that are moved aside.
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
  // Set changes the shared state in memory; the file appears with the first save.
  ASSERT_TRUE(store.set("settings.json", "overlay-opacity", json{{"value", 0.5}}));
  ASSERT_TRUE(store.load("settings.json"));  // the second window's load changes nothing
  // The first star opens the Result and the second the optional inside it, since a missing key is
  // no error.
  EXPECT_EQ(**store.get("settings.json", "overlay-opacity"), (json{{"value", 0.5}}));
  EXPECT_FALSE(fs::exists(temp / "settings.json"));  // only save writes
  ASSERT_TRUE(store.save("settings.json"));
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")), (json{{"overlay-opacity", {{"value", 0.5}}}}));

  // A change on disk by another program is not seen; the next save writes over it.
  writeAll(temp / "settings.json", R"({"other": 1})");
  // The state was read at the first load, so "other" is unknown here even though the file on disk
  // now holds it.
  EXPECT_FALSE(*store.has("settings.json", "other"));
  ASSERT_TRUE(store.set("settings.json", "live-preview", json{{"value", true}}));
  ASSERT_TRUE(store.save("settings.json"));
  // The two keys are overlay-opacity and live-preview. "other" is gone because a save writes the
  // whole state from memory and does not merge it with the file.
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")).size(), 2u);
}

TEST_F(StoreTest, OperationsOfTheHandle) {
  writeAll(temp / "settings.json", R"({"a": {"value": 1}, "b": {"value": "x"}})");
  StoreService store = makeStore();
  // No load was asked for: the first operation on a name reads its file. The keys come in the
  // sorted order of the json object.
  EXPECT_EQ(*store.keys("settings.json"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*store.length("settings.json"), 2u);
  EXPECT_EQ(*store.entries("settings.json"), json::parse(R"([["a", {"value": 1}], ["b", {"value": "x"}]])"));
  EXPECT_EQ(*store.values("settings.json"), json::parse(R"([{"value": 1}, {"value": "x"}])"));
  // A missing key is a successful answer with an empty optional, not an error.
  EXPECT_FALSE(store.get("settings.json", "missing")->has_value());
  // Erase reports whether the key was there, so the second call on the same key answers false
  // without failing.
  EXPECT_TRUE(*store.erase("settings.json", "a"));
  EXPECT_FALSE(*store.erase("settings.json", "a"));
  EXPECT_FALSE(*store.has("settings.json", "a"));
  ASSERT_TRUE(store.clear("settings.json"));
  EXPECT_EQ(*store.length("settings.json"), 0u);
}

TEST_F(StoreTest, ReloadReadsTheFileAgain) {
  StoreService store = makeStore();
  // The file does not exist yet, which is a normal start with an empty state.
  ASSERT_TRUE(store.set("diagnostics.json", "entries", json::array({1})));
  ASSERT_TRUE(store.save("diagnostics.json"));
  writeAll(temp / "diagnostics.json", R"({"entries": [1, 2]})");
  // Reload is the way to pick up a change made on disk, here the longer list; a plain load would
  // keep the state in memory.
  ASSERT_TRUE(store.reload("diagnostics.json"));
  EXPECT_EQ(**store.get("diagnostics.json", "entries"), json::array({1, 2}));
}

TEST_F(StoreTest, ACorruptFileIsMovedAsideWithItsBytesAndTheStoreStartsEmpty) {
  // The text breaks off before its closing braces, as a file cut short would.
  const std::string garbage = "{\"app-language\": {\"value\": \"de\"";
  writeAll(temp / "settings.json", garbage);
  StoreService store = makeStore();
  // This first access reads the file and moves it aside. The store then answers as an empty one
  // instead of reporting an error.
  EXPECT_EQ(*store.length("settings.json"), 0u);
  // The suffix is the time from the fixture's clock.
  const fs::path aside = temp / "settings.json.corrupt-1700000000123";
  EXPECT_FALSE(fs::exists(temp / "settings.json"));
  EXPECT_EQ(readAll(aside), garbage);
  // One warning names both the original path and the new one, so that a user can find the old
  // bytes.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find((temp / "settings.json").string()), std::string::npos);
  EXPECT_NE(warnings[0].find(aside.string()), std::string::npos);

  // A document that parses but is no object is no store either.
  writeAll(temp / "other.json", "[1, 2]");
  // "[1, 2]" is valid JSON, but a store needs an object at the top, so this file takes the same
  // way as an unreadable one.
  EXPECT_EQ(*store.length("other.json"), 0u);
  EXPECT_EQ(readAll(temp / "other.json.corrupt-1700000000123"), "[1, 2]");
}

// Unlike the first read, a failed reload has a good state to fall back on. It reports success,
// keeps that state and still moves the bad file aside.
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
  // The empty name and "." stand for the folder itself rather than a file in it. "a/../../x.json"
  // goes down one and up two and so ends outside. The error repeats the name as it was given.
  for (const char* name : {"../x.json", "/etc/passwd", "a/../../x.json", "", "."}) {
    auto loaded = store.load(name);
    ASSERT_FALSE(loaded) << name;
    EXPECT_EQ(loaded.error(), std::string("invalid store path: ") + name);
  }
}

// The test lets a child process die at the last step before the rename and then looks at the file
// from the parent.
TEST_F(StoreTest, AFailureBeforeTheRenameLeavesTheOldFileWhole) {
  writeAll(temp / "settings.json", R"({"old": {"value": 1}})");
  StoreService store = makeStore();
  // The new value is much longer than the old file, so writing over the old file in place would
  // show in the final comparison.
  ASSERT_TRUE(store.set("settings.json", "new", json{{"value", std::string(100000, 'x')}}));
  // The process dies between writing the new file and putting it in place.
  store.setBeforeReplace([] { ::_exit(3); });
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Both ways out of the child use _exit, which runs no destructors. A normal return would destroy
  // the child's copy of the fixture and delete the folder that the parent still needs.
  if (child == 0) {
    (void)store.save("settings.json");
    ::_exit(0);
  }
  // Code 3 comes from the hook and proves that the save got as far as the rename. A 0 would mean
  // that the save returned without running it, and the check below would prove nothing.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")), json::parse(R"({"old": {"value": 1}})"));
}

// A child saves two states in turn without end until the parent kills it. Whatever the moment, the
// file must parse and equal one of the two.
TEST_F(StoreTest, AKillAtAnyMomentOfRepeatedSavesLeavesTheOldOrTheNewFile) {
  // The values differ in letter and length, so a cut file or a mixture of both cannot pass for
  // either state.
  const json a{{"k", {{"value", std::string(200000, 'a')}}}};
  const json b{{"k", {{"value", std::string(300000, 'b')}}}};
  // The pause before the kill is 200 microseconds in round 0 and 537 in round 1. In round 15 the
  // remainder wraps (5055 % 5000 = 55) and gives 255, so the pauses stay below 5200.
  for (int round = 0; round < 30; ++round) {
    // Through this pipe the child says that its first save is done. Without it an early kill in
    // round 0 could find no file at all.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      StoreService store(temp.path(), {}, [](const std::string&) {});
      // Even turns set state a and odd turns state b. The loop has no end of its own; only the
      // kill stops it.
      for (int i = 0;; ++i) {
        (void)store.set("settings.json", "k", (i % 2 ? b : a)["k"]);
        (void)store.save("settings.json");
        if (i == 0) (void)!::write(ready[1], "x", 1);  // one complete file exists from now on
      }
    }
    ::close(ready[1]);
    char byte = 0;
    // The read blocks until the byte comes. The parent has closed its own write end, so if the
    // child died early the read would return 0 and fail the test instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(useconds_t(200 + round * 337 % 5000));  // a different moment in the save cycle each round
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(fs::exists(temp / "settings.json")) << "no file after a kill in round " << round;
    // With these arguments parse does not throw on bad text but returns a discarded value, which
    // the next check can report with its round.
    const json onDisk = json::parse(readAll(temp / "settings.json"), nullptr, false);
    ASSERT_FALSE(onDisk.is_discarded()) << "half-written file in round " << round;
    EXPECT_TRUE(onDisk == a || onDisk == b) << "round " << round;
  }
}

TEST_F(StoreTest, TheFileKeepsItsFormatWhateverWasSetOrSplicedBefore) {
  // The file's bytes are those of the whole object dumped with an indent of two, whatever pieces
  // the store kept from earlier saves.
  const std::string text = R"({"z": {"value": [{"timestamp": 2, "text": "a\nb \"q\" ü"}, {"timestamp": 1}]},
    "empty": {"value": []}, "obj": {"value": {}}, "nested": {"value": {"list": [[1, 2.5, null], {"k": true}]}},
    "plain": {"value": "x"}})";
  // The input has its own line breaks and unsorted keys, and holds an empty list, an empty object,
  // nesting, escapes and a non-ASCII letter. The first save must bring it into the one fixed
  // format.
  writeAll(temp / "settings.json", text);
  StoreService store = makeStore();
  ASSERT_TRUE(store.save("settings.json"));
  json expected = json::parse(text);
  EXPECT_EQ(readAll(temp / "settings.json"), expected.dump(2));

  // Passing no revision asks for the value whatever copy the caller has; the revision in the
  // answer is what the splice must name.
  auto first = store.getRevised("settings.json", "z", std::nullopt);
  ASSERT_TRUE(first);
  // The list sits under "value" here, and the splice finds it there. The new item comes first,
  // then the run from 0 to 1 keeps the old entry with timestamp 2, and the entry with timestamp 1
  // drops out because no run covers it.
  auto spliced = store.splice("settings.json", "z", first->revision,
                              json::parse(R"([{"items": [{"timestamp": 3, "text": "new"}]}, {"from": 0, "to": 1}])"));
  ASSERT_TRUE(spliced) << spliced.error();
  ASSERT_TRUE(store.set("settings.json", "added", json{{"value", {1, 2}}}));
  ASSERT_TRUE(store.save("settings.json"));
  expected["z"]["value"] = json::parse(R"([{"timestamp": 3, "text": "new"}, {"timestamp": 2, "text": "a\nb \"q\" ü"}])");
  expected["added"] = json{{"value", {1, 2}}};
  // This compares bytes, not parsed values, so wrong indentation or a misplaced comma around the
  // spliced list would fail.
  EXPECT_EQ(readAll(temp / "settings.json"), expected.dump(2));
  EXPECT_EQ(**store.get("settings.json", "z"), expected["z"]);

  ASSERT_TRUE(store.erase("settings.json", "z"));
  ASSERT_TRUE(store.save("settings.json"));
  expected.erase("z");
  EXPECT_EQ(readAll(temp / "settings.json"), expected.dump(2));
  // With no keys left the file is "{}" on one line, which is also what dump gives for an empty
  // object.
  ASSERT_TRUE(store.clear("settings.json"));
  ASSERT_TRUE(store.save("settings.json"));
  EXPECT_EQ(readAll(temp / "settings.json"), "{}");
}

// A window can send the revision of the copy it holds. If that is still current the answer repeats
// the revision without a value, which saves sending the whole list again.
TEST_F(StoreTest, ACopyIsAskedForOnlyWhenItIsNoLongerCurrent) {
  StoreService store = makeStore();
  auto set = store.setRevised("settings.json", "dictation-history", json{{"value", {1, 2, 3}}});
  ASSERT_TRUE(set);
  auto same = store.getRevised("settings.json", "dictation-history", *set);
  EXPECT_EQ(same->revision, *set);
  EXPECT_FALSE(same->value.has_value());
  // Another window sets the key: the old copy no longer counts, even with an equal value.
  ASSERT_TRUE(store.set("settings.json", "dictation-history", json{{"value", {1, 2, 3}}}));
  auto fresh = store.getRevised("settings.json", "dictation-history", *set);
  // Revisions follow the act of setting, not the content, so an equal value still gets a new one.
  EXPECT_NE(fresh->revision, *set);
  EXPECT_EQ(fresh->value, (json{{"value", {1, 2, 3}}}));
  ASSERT_TRUE(store.erase("settings.json", "dictation-history"));
  auto gone = store.getRevised("settings.json", "dictation-history", fresh->revision);
  // Revision 0 means that the key does not exist. This tells an erased key from an unchanged one,
  // which also comes without a value but with the revision that was asked for.
  EXPECT_EQ(gone->revision, 0u);
  EXPECT_FALSE(gone->value.has_value());
}

// A splice builds a new list from items and from runs of the old one, so it makes sense only for
// the exact list the caller saw. The revision guards that.
TEST_F(StoreTest, ASpliceAppliesOnlyToTheListItWasMadeFrom) {
  StoreService store = makeStore();
  auto base = store.setRevised("settings.json", "list", json::array({"a", "b", "c", "d"}));
  ASSERT_TRUE(base);
  struct Case {
    const char* parts;
    const char* error;  // nullptr: applies
  };
  // The old list has four entries. The rows cover a run that ends before it starts, one that ends
  // at 5, a second run that goes back behind the first, a negative start, and parts of the wrong
  // kind.
  const Case cases[] = {
      {R"([{"from": 2, "to": 1}])", "the runs of a splice are out of order or out of range"},
      {R"([{"from": 0, "to": 5}])", "the runs of a splice are out of order or out of range"},
      {R"([{"from": 2, "to": 3}, {"from": 1, "to": 2}])", "the runs of a splice are out of order or out of range"},
      {R"([{"from": -1, "to": 2}])", "a part of a splice is neither items nor a run"},
      {R"([7])", "a part of a splice is not an object"},
      {R"({"items": []})", "the parts of a splice are not a list"},
  };
  for (const auto& c : cases) {
    // Each row names the same base revision, and so does the valid splice below: a refused splice
    // leaves the revision as it was.
    auto r = store.splice("settings.json", "list", *base, json::parse(c.parts));
    ASSERT_FALSE(r) << c.parts;
    EXPECT_EQ(r.error(), c.error) << c.parts;
  }
  EXPECT_EQ(**store.get("settings.json", "list"), json::array({"a", "b", "c", "d"}));  // untouched

  // Runs include "from" and leave out "to". "new" is followed by 0 to 1, which is "a", and 2 to 4,
  // which is "c" and "d"; "b" is in no run and disappears.
  auto next = store.splice("settings.json", "list", *base,
                           json::parse(R"([{"items": ["new"]}, {"from": 0, "to": 1}, {"from": 2, "to": 4}])"));
  ASSERT_TRUE(next);
  EXPECT_EQ(**store.get("settings.json", "list"), json::array({"new", "a", "c", "d"}));
  // The same splice again was made from a list that is gone.
  auto stale = store.splice("settings.json", "list", *base, json::parse(R"([{"from": 0, "to": 1}])"));
  // The splice above gave the list a new revision, so the old base is refused, although the run 0
  // to 1 would fit the new list as well.
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), StoreService::kStale);
  ASSERT_TRUE(store.set("settings.json", "text", json("x")));
  auto text = store.getRevised("settings.json", "text", std::nullopt);
  // The revision is current, but the value is a text and not a list. That is answered as stale
  // too, so a caller needs one way of recovering for both.
  EXPECT_EQ(store.splice("settings.json", "text", text->revision, json::array()).error(), StoreService::kStale);
}

// The first write is held just before its rename while two more changes and saves are queued
// behind it. This shows that answers wait for the file, and that set and get do not.
TEST_F(StoreTest, SavesAnswerOnlyOnceTheirFileIsInPlaceAndLandInOrder) {
  StoreService store = makeStore();
  std::promise<void> release;
  // A shared future can be waited on again after it is ready, which a plain one does not promise
  // once its value is taken.
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> replaced{0};
  store.setBeforeReplace([&] {
    // The counter lets the first write alone wait; the second and third find it above 0 and go on.
    if (replaced++ == 0) released.wait();  // the first write is held just before its rename
  });
  std::vector<std::string> answers;
  // Answers may come on another thread than the test's, so the list is locked on both sides.
  std::mutex answersMutex;
  std::promise<void> allDone;
  // The tag is copied into the callback because the parameter is gone when done returns. The rest
  // is held by reference, so the test must not end before the third answer.
  auto done = [&](std::string tag) {
    return [&, tag](Status s) {
      std::lock_guard lock(answersMutex);
      // Each answer sees its own state (or a later one) on disk.
      answers.push_back(tag + (s ? ":" + json::parse(readAll(temp / "settings.json"))["k"]["value"].dump() : ":" + s.error()));
      // The third answer wakes the test. A promise can be set once, which fits because three saves
      // are asked for.
      if (answers.size() == 3) allDone.set_value();
    };
  };
  ASSERT_TRUE(store.set("settings.json", "k", json{{"value", 1}}));
  store.saveAsync("settings.json", done("first"));
  ASSERT_TRUE(store.set("settings.json", "k", json{{"value", 2}}));  // after the snapshot: not in the first file
  store.saveAsync("settings.json", done("second"));
  ASSERT_TRUE(store.set("settings.json", "k", json{{"value", 3}}));
  store.saveAsync("settings.json", done("third"));
  // The pause gives an answer that came too early the time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard lock(answersMutex);
    EXPECT_TRUE(answers.empty());  // nothing answered while the first file is not in place
  }
  EXPECT_FALSE(fs::exists(temp / "settings.json"));
  EXPECT_EQ(**store.get("settings.json", "k"), (json{{"value", 3}}));  // the state is not held up
  release.set_value();
  allDone.get_future().wait();
  // The value after each tag was read from disk inside the callback. "first:1" shows that the
  // first file held the state from when its save was asked for, although k was already 3 in
  // memory.
  EXPECT_EQ(answers, (std::vector<std::string>{"first:1", "second:2", "third:3"}));
}

// A save can fail on the way to the disk or while the text is made. Both must come back as an
// error to the caller that asked.
TEST_F(StoreTest, AFailedWriteIsReportedToTheSaveThatAskedForIt) {
  writeAll(temp / "blocked", "a file where the store's folder should be");
  // The store's folder is a plain file here, so no folder can be made at that path.
  StoreService store(temp / "blocked", {}, [](const std::string&) {});
  ASSERT_TRUE(store.set("settings.json", "k", json{{"value", 1}}));
  std::promise<Status> answered;
  store.saveAsync("settings.json", [&](Status s) { answered.set_value(std::move(s)); });
  const Status async = answered.get_future().get();
  ASSERT_FALSE(async);
  // The rest of the message is the system's own reason and may differ between machines, so only
  // the beginning is fixed.
  EXPECT_EQ(async.error().rfind("cannot create the folder " + (temp / "blocked").string() + ": ", 0), 0u) << async.error();
  const Status sync = store.save("settings.json");
  ASSERT_FALSE(sync);
  EXPECT_EQ(sync.error(), async.error());
  // A value that cannot be written as JSON text (not UTF-8) fails the save instead of the program.
  StoreService other = makeStore();
  // The store accepts the value in memory. The trouble starts at the save, because the json
  // library throws when it dumps text that is not UTF-8.
  ASSERT_TRUE(other.set("settings.json", "k", json(std::string("\xff\xfe"))));
  const Status bad = other.save("settings.json");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("cannot write " + (temp / "settings.json").string() + ": ", 0), 0u) << bad.error();
  // The failed save leaves no file behind under the real name.
  EXPECT_FALSE(fs::exists(temp / "settings.json"));
}

// Three threads change and save one file at once. Each sets its own key and reads its neighbour's,
// so reads and writes of the shared state overlap.
TEST_F(StoreTest, WindowsSettingAndSavingAtOnceLeaveTheLastStateOnDisk) {
  StoreService store = makeStore();
  constexpr int kWindows = 3, kChanges = 40;
  std::atomic<int> answered{0}, failed{0};
  std::vector<std::thread> windows;
  for (int w = 0; w < kWindows; ++w)
    windows.emplace_back([&, w] {
      const std::string key = "window-" + std::to_string(w);
      for (int i = 0; i < kChanges; ++i) {
        (void)store.set("settings.json", key, json{{"value", i}});
        (void)store.get("settings.json", "window-" + std::to_string((w + 1) % kWindows));
        // The counters are atomic since the callbacks may run beside the threads. They live
        // outside the threads because answers can still come after a thread has ended.
        store.saveAsync("settings.json", [&](Status s) {
          if (!s) ++failed;
          ++answered;
        });
      }
    });
  // After the joins no set can follow, so the save below holds the final state.
  for (auto& t : windows) t.join();
  ASSERT_TRUE(store.save("settings.json"));  // lands after every earlier save
  // This expects 3 * 40 = 120 answers without any further waiting, so the callbacks of earlier
  // saves must have run before the last save returns.
  EXPECT_EQ(answered.load(), kWindows * kChanges);
  EXPECT_EQ(failed.load(), 0);
  const json onDisk = json::parse(readAll(temp / "settings.json"));
  // Each window counted from 0, so its last value is 39. A smaller one would mean that an older
  // state landed last.
  for (int w = 0; w < kWindows; ++w) EXPECT_EQ(onDisk["window-" + std::to_string(w)]["value"], kChanges - 1);
}

TEST_F(StoreTest, FlushWaitsForTheSavesAskedForSoFar) {
  StoreService store = makeStore();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // The hook holds each write until the release. After that the future stays ready, so later
  // writes would pass at once.
  store.setBeforeReplace([&] { released.wait(); });
  ASSERT_TRUE(store.set("settings.json", "k", json{{"value", 1}}));
  std::atomic<bool> answered{false};
  store.saveAsync("settings.json", [&](Status) { answered = true; });
  store.flush(std::chrono::milliseconds(50));  // gives up at its limit while the write is held
  EXPECT_FALSE(fs::exists(temp / "settings.json"));
  // The release comes after about 50 ms, far below the limit of the second flush, so that flush
  // has to end because the write is done.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release.set_value();
  });
  store.flush(std::chrono::seconds(10));
  // The file is read right after flush returns, so flush must not return before the rename.
  EXPECT_EQ(json::parse(readAll(temp / "settings.json")), (json{{"k", {{"value", 1}}}}));
  later.join();
}

}  // namespace
}  // namespace sv::services
