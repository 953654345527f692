// The secret commands over the real Secret Service: a gnome-keyring daemon with an unlocked
// default collection in the private D-Bus session that the test script starts. `secret-tool`
// is the outside witness: what it stores we must read, and what we store it must read.
//
// Each test runs under a time limit: a locked keyring would open an unlock prompt and wait.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "credentials/secrets.h"
#include "platform/secret/factory.h"

extern char** environ;

namespace sv {
namespace {

using credentials::secret_delete;
using credentials::secret_get;
using credentials::secret_set;

constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr const char* kNoBus = "unix:path=/nonexistent/sottovox-test-no-bus";

// Ends the process with a message when a test overruns its time limit.
class Watchdog {
 public:
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, kTimeLimit, [this] { return done_; })) return;
    std::fprintf(stderr, "%s: no answer from the keyring within %lld s (locked keyring waiting at a prompt?)\n",
                 what_.c_str(), static_cast<long long>(kTimeLimit.count()));
    std::_Exit(3);
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

struct ToolRun {
  int status = -1;  // exit code, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

std::string readAll(int fd) {
  std::string data;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
  close(fd);
  return data;
}

// Runs a program with the given standard input; `env` replaces the environment when not empty.
ToolRun run(const std::vector<std::string>& args, const std::string& input = "",
            const std::vector<std::string>& env = {}) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ToolRun result;
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    result.err = std::string("could not start ") + args[0] + ": " + std::strerror(spawned);
    return result;
  }
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) result.err = "stdin write failed; ";
  close(in[1]);
  result.out = readAll(out[0]);
  result.err += readAll(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ToolRun toolStore(const std::string& name, const std::string& value) {
  return run({"secret-tool", "store", "--label=Sottovox test", "service", "Sottovox", "username", name}, value);
}

ToolRun toolLookup(const std::string& name) {
  return run({"secret-tool", "lookup", "service", "Sottovox", "username", name});
}

// How many items the keyring holds for the entry, in any collection.
int itemCount(const std::string& name) {
  ToolRun found = run({"secret-tool", "search", "--all", "service", "Sottovox", "username", name});
  int count = 0;
  for (size_t at = 0; (at = found.out.find("[/", at)) != std::string::npos; ++at)
    if (at == 0 || found.out[at - 1] == '\n') ++count;
  return count;
}

class SecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    watchdog_ = std::make_unique<Watchdog>(std::string(info->test_suite_name()) + "." + info->name());
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "needs a private D-Bus session with an unlocked gnome-keyring (scripts/with-session.sh)";
  }
  void TearDown() override {
    // Names the tests use; only test entries are ever touched, never a real provider's key.
    for (const char* name : {kName, kOther})
      run({"secret-tool", "clear", "service", "Sottovox", "username", name});
    watchdog_.reset();
  }

  static constexpr const char* kName = "sottovoxtest-api-key";
  static constexpr const char* kOther = "sottovoxtest-other-api-key";
  std::unique_ptr<platform::CredentialStore> store = secret::makeSecretServiceStore();

 private:
  std::unique_ptr<Watchdog> watchdog_;
};

std::optional<std::string> getOk(platform::CredentialStore& store, const std::string& name) {
  auto got = secret_get(store, name);
  EXPECT_TRUE(got.ok()) << got.error();
  return got.ok() ? *got : std::optional<std::string>("<error>");
}

// ---- round trip, with secret-tool reading what we wrote ------------------------------------

struct ValueCase {
  const char* what;
  std::string value;
};

class SecretServiceRoundTrip : public SecretService, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SecretServiceRoundTrip, WrittenValueIsReadBackHereAndBySecretTool) {
  const std::string& value = GetParam().value;
  Status set = secret_set(*store, kName, value);
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_EQ(getOk(*store, kName), value);

  ToolRun looked = toolLookup(kName);
  EXPECT_EQ(looked.status, 0) << looked.err;
  EXPECT_EQ(looked.out, value);
  EXPECT_EQ(itemCount(kName), 1);
}

std::string euros(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\xE2\x82\xAC";
  return out;
}

INSTANTIATE_TEST_SUITE_P(Values, SecretServiceRoundTrip,
                         ::testing::Values(ValueCase{"plain", "gsk_live_0123456789abcdef"},
                                           ValueCase{"unicode", "schl\xC3\xBCssel \xE2\x82\xAC \xF0\x9F\x98\x80"},
                                           ValueCase{"longest", euros(1280)},
                                           ValueCase{"blanks", "  key with blanks\t\n"},
                                           ValueCase{"nulInside", std::string("ab\0cd", 5)},
                                           ValueCase{"empty", ""}),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.what); });

// ---- replace, missing, delete ------------------------------------------------------------------

TEST_F(SecretService, SetTwiceKeepsOneItemWithTheSecondValue) {
  ASSERT_TRUE(secret_set(*store, kName, "first").ok());
  ASSERT_TRUE(secret_set(*store, kName, "second").ok());
  EXPECT_EQ(getOk(*store, kName), "second");
  EXPECT_EQ(itemCount(kName), 1);
  EXPECT_EQ(toolLookup(kName).out, "second");
}

TEST_F(SecretService, MissingEntryIsNullAndDeletingItSucceeds) {
  EXPECT_EQ(getOk(*store, kName), std::nullopt);
  Status del = secret_delete(*store, kName);
  EXPECT_TRUE(del.ok()) << del.error();
}

TEST_F(SecretService, DeleteRemovesTheEntryAndNoOther) {
  ASSERT_TRUE(secret_set(*store, kName, "gone soon").ok());
  ASSERT_TRUE(secret_set(*store, kOther, "stays").ok());
  Status del = secret_delete(*store, kName);
  ASSERT_TRUE(del.ok()) << del.error();

  EXPECT_EQ(getOk(*store, kName), std::nullopt);
  ToolRun looked = toolLookup(kName);
  EXPECT_NE(looked.status, 0);
  EXPECT_EQ(looked.out, "");
  EXPECT_EQ(getOk(*store, kOther), "stays");
}

// ---- entries made by hand with secret-tool ----------------------------------------------------

TEST_F(SecretService, EntryStoredBySecretToolIsReadAndReplacedInPlace) {
  ToolRun stored = toolStore(kName, "gsk_by_hand");
  ASSERT_EQ(stored.status, 0) << stored.err;
  EXPECT_EQ(getOk(*store, kName), "gsk_by_hand");

  ASSERT_TRUE(secret_set(*store, kName, "gsk_from_settings").ok());
  EXPECT_EQ(itemCount(kName), 1);
  EXPECT_EQ(toolLookup(kName).out, "gsk_from_settings");

  // And the other way round: a key stored by hand later replaces ours instead of hiding behind it.
  ASSERT_EQ(toolStore(kName, "gsk_by_hand_again").status, 0);
  EXPECT_EQ(itemCount(kName), 1);
  EXPECT_EQ(getOk(*store, kName), "gsk_by_hand_again");
}

TEST_F(SecretService, EntryWithExtraAttributesIsFoundAndEveryCopyIsUpdatedAndDeleted) {
  // Stored in this order the keyring keeps both (a store replaces only items carrying all of
  // its attributes), so the entry has two copies.
  ASSERT_EQ(toolStore(kName, "gsk_plain").status, 0);
  ASSERT_EQ(run({"secret-tool", "store", "--label=x", "service", "Sottovox", "username", kName, "origin", "import"},
                "gsk_copy")
                .status,
            0);
  ASSERT_EQ(itemCount(kName), 2);

  ASSERT_TRUE(secret_set(*store, kName, "gsk_new").ok());
  ToolRun all = run({"secret-tool", "search", "--all", "service", "Sottovox", "username", kName});
  EXPECT_EQ(all.out.find("gsk_copy"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("gsk_plain"), std::string::npos) << all.out;
  EXPECT_EQ(getOk(*store, kName), "gsk_new");

  ASSERT_TRUE(secret_delete(*store, kName).ok());
  EXPECT_EQ(itemCount(kName), 0);
}

TEST_F(SecretService, StoredBytesThatAreNotTextAreAnErrorNotMissing) {
  ASSERT_EQ(toolStore(kName, "\xFF\xFE").status, 0);
  auto got = secret_get(*store, kName);
  ASSERT_FALSE(got.ok()) << "read as " << (got->has_value() ? "a value" : "missing");
  EXPECT_EQ(got.error(), "The keyring entry does not hold valid UTF-8 text");

  // The entry can still be replaced and deleted through the commands.
  ASSERT_TRUE(secret_set(*store, kName, "fixed").ok());
  EXPECT_EQ(getOk(*store, kName), "fixed");
}

TEST_F(SecretService, TooLongValueIsRefusedAndTheStoredOneStays) {
  ASSERT_TRUE(secret_set(*store, kName, "earlier").ok());
  EXPECT_FALSE(secret_set(*store, kName, euros(1281)).ok());
  EXPECT_EQ(getOk(*store, kName), "earlier");
}

// ---- across processes --------------------------------------------------------------------------

TEST_F(SecretService, ValueWrittenByAnEndedProcessIsReadByTheNext) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, as after a restart
  EXPECT_EXIT(
      {
        auto writer = secret::makeSecretServiceStore();
        Status set = secret_set(*writer, kName, "gsk_survivor");
        if (!set.ok()) std::fprintf(stderr, "write failed: %s\n", set.error().c_str());
        std::exit(set.ok() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(getOk(*store, kName), "gsk_survivor");
}

TEST_F(SecretService, WithoutAKeyringEveryCommandFailsWithItsErrorText) {
  // What the platform says when the session bus cannot be reached; secret-tool passes it on too.
  ToolRun tool = run({"secret-tool", "lookup", "service", "Sottovox", "username", kName}, "",
                     {std::string("DBUS_SESSION_BUS_ADDRESS=") + kNoBus, "PATH=/usr/bin:/bin"});
  ASSERT_NE(tool.status, 0);
  std::string expected = tool.err;
  if (expected.rfind("secret-tool: ", 0) == 0) expected.erase(0, 13);
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  ASSERT_FALSE(expected.empty());

  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the bus address is read once per process
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
        auto lonely = secret::makeSecretServiceStore();
        auto got = secret_get(*lonely, kName);
        Status set = secret_set(*lonely, kName, "must not land anywhere");
        Status del = secret_delete(*lonely, kName);
        bool same = !got.ok() && got.error() == expected && !set.ok() && set.error() == expected && !del.ok() &&
                    del.error() == expected;
        std::fprintf(stderr, "get: %s\nset: %s\ndelete: %s\n", got.ok() ? "(succeeded)" : got.error().c_str(),
                     set.ok() ? "(succeeded)" : set.error().c_str(), del.ok() ? "(succeeded)" : del.error().c_str());
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Nothing went anywhere else either.
  EXPECT_EQ(getOk(*store, kName), std::nullopt);
}

}  // namespace
}  // namespace sv
