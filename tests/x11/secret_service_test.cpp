// The secret commands over the real Secret Service: a gnome-keyring daemon with an unlocked
// default collection in the private D-Bus session that the test script starts. `secret-tool`
// is the outside witness: what it stores we must read, and what we store it must read.
//
// Each test runs under a time limit: a locked keyring would open an unlock prompt and wait.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "credentials/secrets.h"
#include "platform/secret/factory.h"

// Drives one credential store through set, get and delete, and after the writes asks secret-tool,
// run as a child process, what the keyring really holds. The fixture makes a new store for each
// test, guards it with a watchdog thread and clears the two test entries at the end, so a test may
// count on finding none when it starts. A D-Bus helper builds the locked collection that
// secret-tool cannot make, and death tests supply fresh processes where a new connection matters.
// Order matters at the end: the last test replaces the keyring daemon of the session.
extern char** environ;

namespace sv {
namespace {

using credentials::secret_delete;
using credentials::secret_get;
using credentials::secret_set;

// Counts from SetUp to the end of TearDown, so the waits inside a test have to stay well below it.
constexpr auto kTimeLimit = std::chrono::seconds(30);
// The socket path does not exist, so connecting fails at once instead of waiting.
constexpr const char* kNoBus = "unix:path=/nonexistent/sottovox-test-no-bus";

// Ends the process with a message when a test overruns its time limit.
class Watchdog {
 public:
  // The thread starts inside the initializer list, so the limit runs from construction.
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      // The flag changes under the mutex; otherwise the change could fall between the thread's
      // check of done_ and its going to sleep, and the wake-up would be lost.
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    // The thread uses the members of this object, so it has to end before they are destroyed.
    thread_.join();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns the value of done_: true when the test ended in time, false when the limit passed.
    // The predicate also covers spurious wake-ups and a notify that came before the wait began.
    if (wake_.wait_for(lock, kTimeLimit, [this] { return done_; })) return;
    std::fprintf(stderr, "%s: no answer from the keyring within %lld s (locked keyring waiting at a prompt?)\n",
                 what_.c_str(), static_cast<long long>(kTimeLimit.count()));
    // The test's own thread may be stuck in a blocking call, so the process ends from here without
    // destructors or exit handlers. TearDown does not run then, and the entries of the test can
    // stay behind.
    std::_Exit(3);
  }

  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  // Declared last because members are initialised in this order: the mutex, the condition and the
  // flag must exist before the thread touches them.
  std::thread thread_;
};

// Outcome of one child process. A status of -1 also stands for a program that could not be
// started, so a check for 0 covers that case too.
struct ToolRun {
  int status = -1;  // exit code, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Reads until end of file and closes the descriptor, which it takes over from the caller. End of
// file comes when the last write end is closed, so run() closes its own copies first.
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
  // Close-on-exec keeps the raw pipe ends out of the child. If the child inherited the write end
  // of its own input, it would never see that input end.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0, 1 and 2 survive
  // into the new program.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argv;
  // posix_spawnp wants char* although the strings are not to be changed. The pointers lead into
  // args and env, which outlive the call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  // With a non-empty env the child sees those variables and nothing of ours, so a bus address has
  // to be listed there to reach it. The error number is the return value, not errno.
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copies by now. Keeping these write ends open here would leave readAll
  // waiting forever.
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
  // Closing signals the end of the input; a program that reads its standard input to the end would
  // otherwise go on waiting.
  close(in[1]);
  result.out = readAll(out[0]);
  result.err += readAll(err[0]);
  int status = 0;
  // Waits only after both outputs have reached their end, and reaps the child so that no zombie
  // remains.
  waitpid(pid, &status, 0);
  // A child killed by a signal has no exit code and keeps the -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The value travels over standard input, so any byte can be stored. The service and username pair
// is what the lookups below match on; the label plays no part in finding the item.
ToolRun toolStore(const std::string& name, const std::string& value) {
  return run({"secret-tool", "store", "--label=Sottovox test", "service", "Sottovox", "username", name}, value);
}

ToolRun toolLookup(const std::string& name) {
  return run({"secret-tool", "lookup", "service", "Sottovox", "username", name});
}

// How many items the keyring holds for the entry, in any collection.
int itemCount(const std::string& name) {
  // Without --all the search would stop at one match and a duplicate would go unnoticed.
  ToolRun found = run({"secret-tool", "search", "--all", "service", "Sottovox", "username", name});
  int count = 0;
  // Each item found starts with a line holding its path in brackets. Counting "[/" at the start of
  // a line gives 2 for "[/1]\n...\n[/2]\n..." and passes over the same characters in the middle of
  // a line, such as in a secret.
  for (size_t at = 0; (at = found.out.find("[/", at)) != std::string::npos; ++at)
    if (at == 0 || found.out[at - 1] == '\n') ++count;
  return count;
}

class SecretService : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Started before anything else in SetUp, with the full test name, so that the timeout message
    // tells which test hung.
    watchdog_ = std::make_unique<Watchdog>(std::string(info->test_suite_name()) + "." + info->name());
    // A failed assertion here skips the test body, but TearDown still runs.
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr)
        << "needs a private D-Bus session with an unlocked gnome-keyring (scripts/with-session.sh)";
  }
  void TearDown() override {
    // Names the tests use; only test entries are ever touched, never a real provider's key.
    for (const char* name : {kName, kOther})
      run({"secret-tool", "clear", "service", "Sottovox", "username", name});
    // Released last, so that the clearing above is under the time limit as well.
    watchdog_.reset();
  }

  static constexpr const char* kName = "sottovoxtest-api-key";
  static constexpr const char* kOther = "sottovoxtest-other-api-key";
  // Made together with the fixture object, before SetUp, so no connection or state is carried over
  // from an earlier store object.
  std::unique_ptr<platform::CredentialStore> store = secret::makeSecretServiceStore();

 private:
  std::unique_ptr<Watchdog> watchdog_;
};

// Keeps a missing entry and a failed read apart: nullopt means missing, while a failure is
// recorded and gives "<error>", so that a comparison with nullopt fails too.
std::optional<std::string> getOk(platform::CredentialStore& store, const std::string& name) {
  auto got = secret_get(store, name);
  EXPECT_TRUE(got.ok()) << got.error();
  return got.ok() ? *got : std::optional<std::string>("<error>");
}

// ---- round trip, with secret-tool reading what we wrote ------------------------------------

struct ValueCase {
  // Also becomes the last part of the test name, so it must be unique and made of letters and
  // digits, without blanks or dashes.
  const char* what;
  std::string value;
};

// Test names show the case, not the bytes of the value.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

class SecretServiceRoundTrip : public SecretService, public ::testing::WithParamInterface<ValueCase> {};

// The value is read back both through the store and from outside: reading it through the store
// alone would miss an encoding mistake made the same way in both directions.
TEST_P(SecretServiceRoundTrip, WrittenValueIsReadBackHereAndBySecretTool) {
  const std::string& value = GetParam().value;
  Status set = secret_set(*store, kName, value);
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_EQ(getOk(*store, kName), value);

  ToolRun looked = toolLookup(kName);
  EXPECT_EQ(looked.status, 0) << looked.err;
  // Compared whole, without trimming: the value ending in a tab and a newline, and the one with a
  // NUL inside, must come out byte for byte.
  EXPECT_EQ(looked.out, value);
  EXPECT_EQ(itemCount(kName), 1);
}

// The euro sign takes three bytes in UTF-8, so a length limit counted in characters differs
// clearly from one counted in bytes: 1280 signs are 3840 bytes.
std::string euros(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\xE2\x82\xAC";
  return out;
}

// "longest" is the largest length that must be accepted; 1281 signs are refused in a later test.
// "nulInside" passes its length of 5, since a plain literal would end at the NUL. "empty" must
// read back as a present, empty value, not as a missing entry.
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
  // Reading back "second" does not prove a replacement, since an older item could still lie beside
  // it; the count does.
  EXPECT_EQ(itemCount(kName), 1);
  EXPECT_EQ(toolLookup(kName).out, "second");
}

TEST_F(SecretService, MissingEntryIsNullAndDeletingItSucceeds) {
  EXPECT_EQ(getOk(*store, kName), std::nullopt);
  // Deleting is meant to be repeatable: an absent entry already is in the wanted state.
  Status del = secret_delete(*store, kName);
  EXPECT_TRUE(del.ok()) << del.error();
}

TEST_F(SecretService, DeleteRemovesTheEntryAndNoOther) {
  ASSERT_TRUE(secret_set(*store, kName, "gone soon").ok());
  // Differs from the first entry in the username alone, so a delete that matched on the service
  // would take it along.
  ASSERT_TRUE(secret_set(*store, kOther, "stays").ok());
  Status del = secret_delete(*store, kName);
  ASSERT_TRUE(del.ok()) << del.error();

  EXPECT_EQ(getOk(*store, kName), std::nullopt);
  ToolRun looked = toolLookup(kName);
  // secret-tool reports no match through a non-zero exit code and prints nothing.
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
  // Still one item, so the set matched what secret-tool had stored instead of adding its own next
  // to it.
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
  // Three attributes against the two of the first item. A search by service and username matches
  // both.
  ASSERT_EQ(run({"secret-tool", "store", "--label=x", "service", "Sottovox", "username", kName, "origin", "import"},
                "gsk_copy")
                .status,
            0);
  // Confirms the starting point; with one copy the checks below would pass without showing
  // anything about duplicates.
  ASSERT_EQ(itemCount(kName), 2);

  ASSERT_TRUE(secret_set(*store, kName, "gsk_new").ok());
  // The search prints the secrets too, so an old value left in either copy would show up here. A
  // plain get would reveal just one of them.
  ToolRun all = run({"secret-tool", "search", "--all", "service", "Sottovox", "username", kName});
  EXPECT_EQ(all.out.find("gsk_copy"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("gsk_plain"), std::string::npos) << all.out;
  EXPECT_EQ(getOk(*store, kName), "gsk_new");

  ASSERT_TRUE(secret_delete(*store, kName).ok());
  EXPECT_EQ(itemCount(kName), 0);
}

TEST_F(SecretService, StoredBytesThatAreNotTextAreAnErrorNotMissing) {
  // The bytes FF and FE occur nowhere in valid UTF-8.
  ASSERT_EQ(toolStore(kName, "\xFF\xFE").status, 0);
  auto got = secret_get(*store, kName);
  // The text after << is evaluated only when the assertion fails, that is when got does hold a
  // result.
  ASSERT_FALSE(got.ok()) << "read as " << (got->has_value() ? "a value" : "missing");
  EXPECT_EQ(got.error(), "The keyring entry does not hold valid UTF-8 text");

  // The entry can still be replaced and deleted through the commands.
  ASSERT_TRUE(secret_set(*store, kName, "fixed").ok());
  EXPECT_EQ(getOk(*store, kName), "fixed");
}

TEST_F(SecretService, TooLongValueIsRefusedAndTheStoredOneStays) {
  ASSERT_TRUE(secret_set(*store, kName, "earlier").ok());
  // One sign above the longest accepted value, 3843 bytes. The refusal must come before the stored
  // item is changed, which the next line checks.
  EXPECT_FALSE(secret_set(*store, kName, euros(1281)).ok());
  EXPECT_EQ(getOk(*store, kName), "earlier");
}

// ---- a locked keyring ----------------------------------------------------------------------

// Keyring housekeeping the tests need and the Secret Service API leaves to a prompt: a second
// collection with a known password (gnome-keyring's own interface), filled, then locked.
class KeyringAdmin {
 public:
  KeyringAdmin() {
    GError* err = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
    if (!bus_) fail("session bus", err);
  }
  // The order counts: the display comes back first, then the collection is unlocked and deleted,
  // and the session closes after that because the unlock still sends its password through it.
  ~KeyringAdmin() {
    if (displayChanged_) {
      const char* display = std::getenv("DISPLAY");
      setActivationDisplay(display ? display : "");
    }
    if (!collection_.empty()) {
      unlockCollection();  // deleting asks for an unlocked collection
      call(collection_, "org.freedesktop.Secret.Collection", "Delete", nullptr);
    }
    if (!session_.empty()) call(session_, "org.freedesktop.Secret.Session", "Close", nullptr);
    if (bus_) g_object_unref(bus_);
  }

  // A call that fails counts as no owner, since owned keeps its FALSE.
  bool nameHasOwner(const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    return owned;
  }

  // What programs started by the bus (the keyring's unlock prompter among them) see.
  void setActivationDisplay(const std::string& display) {
    // The bus daemon hands these values to services it starts from now on; a process already
    // running keeps its old environment. WAYLAND_DISPLAY is emptied as well, so that a prompter
    // finds no other display to open on.
    GVariantBuilder env;
    g_variant_builder_init(&env, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&env, "{ss}", "DISPLAY", display.c_str());
    g_variant_builder_add(&env, "{ss}", "WAYLAND_DISPLAY", "");
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "UpdateActivationEnvironment",
                                                  g_variant_new("(a{ss})", &env), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                                                  nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    // Makes the destructor put the DISPLAY of this process back, as the daemon outlives the test.
    displayChanged_ = true;
  }

  // A new collection holding one item of the entry, then locked.
  void makeLockedEntry(const std::string& user, const std::string& value) {
    // Opens a session without encryption; the service takes secrets only as part of a session.
    // Each step below returns early on failure, which call() has already recorded for the caller
    // to check.
    GVariant* opened = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession",
                            g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (!opened) return;
    const gchar* session = nullptr;
    g_variant_get(opened, "(v&o)", nullptr, &session);
    // The "&" in the format lends a pointer into the reply, so the path is copied before the reply
    // is released.
    session_ = session;
    g_variant_unref(opened);

    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string("Sottovox locked test"));
    // Takes the password directly, where the standard call for a new collection would ask for it
    // in a prompt. It needs session_ to be set, since secret() puts that path into its structure.
    GVariant* created = call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                             "CreateWithMasterPassword", g_variant_new("(a{sv}@(oayays))", &props, secret(kPassword)));
    if (!created) return;
    const gchar* collection = nullptr;
    g_variant_get(created, "(&o)", &collection);
    // Stored as soon as the collection exists, so that the destructor removes it even if a later
    // step fails.
    collection_ = collection;
    g_variant_unref(created);

    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    // The same two attributes that secret-tool is given, so a search for the entry finds this item
    // in the other collection.
    g_variant_builder_add(&attributes, "{ss}", "service", "Sottovox");
    g_variant_builder_add(&attributes, "{ss}", "username", user.c_str());
    GVariantBuilder item;
    g_variant_builder_init(&item, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&item, "{sv}", "org.freedesktop.Secret.Item.Label", g_variant_new_string("locked key"));
    g_variant_builder_add(&item, "{sv}", "org.freedesktop.Secret.Item.Attributes", g_variant_builder_end(&attributes));
    // Has to happen while the collection is still unlocked. The final TRUE asks to replace an item
    // with the same attributes.
    GVariant* stored = call(collection_, "org.freedesktop.Secret.Collection", "CreateItem",
                            g_variant_new("(a{sv}@(oayays)b)", &item, secret(value), TRUE));
    if (!stored) return;
    g_variant_unref(stored);

    // Lock takes a list of object paths, here with one element. The temporary vector lives until
    // the end of the whole statement, long enough for its content to be copied.
    GVariant* locked = call("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                            g_variant_new("(@ao)", g_variant_new_objv(std::vector<const gchar*>{collection_.c_str()}.data(), 1)));
    if (locked) g_variant_unref(locked);
  }

  // Asks the service itself whether the lock took effect. A failed query gives false, so the test
  // stops rather than going on with an unlocked collection.
  bool collectionLocked() {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.secrets", collection_.c_str(), "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply) return false;
    GVariant* inner = nullptr;
    // The property arrives as a variant inside the reply; unpacking gives a reference of its own,
    // released separately.
    g_variant_get(reply, "(v)", &inner);
    bool locked = g_variant_get_boolean(inner);
    g_variant_unref(inner);
    g_variant_unref(reply);
    return locked;
  }

 private:
  static constexpr const char* kPassword = "locked-test-password";

  // Builds the secret structure of the Secret Service: session, parameters, value, content type. A
  // plain session has no parameters, hence the empty array. The bytes go in with their length, and
  // the floating result is taken over by the message it is put into.
  GVariant* secret(const std::string& bytes) {
    GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
    GVariant* params = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, 1);
    return g_variant_new("(o@ay@ays)", session_.c_str(), params, value, "text/plain");
  }

  // Unlocks with the known password, so no prompt appears during the clean-up.
  void unlockCollection() {
    GVariant* reply = call("/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                           "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", collection_.c_str(), secret(kPassword)));
    if (reply) g_variant_unref(reply);
  }

  // Gives the caller a reply to release, or null after recording a failure. It takes over args
  // when they are floating, as freshly built ones are.
  GVariant* call(const std::string& path, const char* interface, const char* method, GVariant* args) {
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.secrets", path.c_str(), interface, method, args,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
    if (!reply) fail(method, err);
    return reply;
  }

  // Records a non-fatal failure and frees the error, so the caller must not use it afterwards. It
  // does not end the test; callers have to return by themselves.
  static void fail(const char* what, GError* err) {
    ADD_FAILURE() << what << ": " << (err ? err->message : "failed");
    if (err) g_error_free(err);
  }

  GDBusConnection* bus_ = nullptr;
  bool displayChanged_ = false;
  // This path and the next stay empty until the object exists, and the destructor cleans up only
  // what is set.
  std::string session_;
  std::string collection_;
};

TEST_F(SecretService, LockedEntryThatStaysLockedIsAnErrorNeverMissingOrDone) {
  // A local of the test body, so its collection is deleted before TearDown clears the entries.
  KeyringAdmin admin;
  if (admin.nameHasOwner("org.gnome.keyring.SystemPrompter"))
    GTEST_SKIP() << "an unlock prompter is already running and would wait for an answer";
  // The unlock prompt fails at once without a display: the same outcome as a user who cancels it.
  admin.setActivationDisplay("");
  admin.makeLockedEntry(kName, "gsk_locked");
  // The helper returns nothing and only records failures, so this is where a broken setup stops
  // the test.
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_TRUE(admin.collectionLocked());

  auto got = secret_get(*store, kName);
  ASSERT_FALSE(got.ok()) << "read as " << (got->has_value() ? **got : "missing");
  EXPECT_EQ(got.error(), "The keyring is locked and was not unlocked");

  Status set = secret_set(*store, kName, "gsk_new");
  EXPECT_FALSE(set.ok()) << "a second copy would stand beside the locked one";
  // The search lists locked items too, so 1 means the locked item is still there and nothing was
  // added.
  EXPECT_EQ(itemCount(kName), 1);

  Status del = secret_delete(*store, kName);
  // Two outcomes are accepted: an error, or a success that really removed the item.
  EXPECT_TRUE(!del.ok() || itemCount(kName) == 0) << "delete reported success while the item stays";
}

// ---- across processes --------------------------------------------------------------------------

TEST_F(SecretService, ValueWrittenByAnEndedProcessIsReadByTheNext) {
  // The child starts the test program anew and runs this test up to the block below, so it shares
  // no open connection with the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, as after a restart
  EXPECT_EXIT(
      {
        auto writer = secret::makeSecretServiceStore();
        Status set = secret_set(*writer, kName, "gsk_survivor");
        if (!set.ok()) std::fprintf(stderr, "write failed: %s\n", set.error().c_str());
        std::exit(set.ok() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Read by the parent, after the writer has exited.
  EXPECT_EQ(getOk(*store, kName), "gsk_survivor");
}

TEST_F(SecretService, WithoutAKeyringEveryCommandFailsWithItsErrorText) {
  // What the platform says when the session bus cannot be reached; secret-tool passes it on too.
  ToolRun tool = run({"secret-tool", "lookup", "service", "Sottovox", "username", kName}, "",
                     {std::string("DBUS_SESSION_BUS_ADDRESS=") + kNoBus, "PATH=/usr/bin:/bin"});
  ASSERT_NE(tool.status, 0);
  // Turns the tool's output into the bare message: the prefix "secret-tool: " is 13 characters
  // long, and the line breaks at the end go as well.
  std::string expected = tool.err;
  if (expected.rfind("secret-tool: ", 0) == 0) expected.erase(0, 13);
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  // An empty text would make the comparison in the child meaningless.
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

// ---- a keyring restarted under a running program -------------------------------------------

// The unique bus name of the process that serves the Secret Service now; empty when none does.
std::string keyringOwner() {
  // Asks the bus, not the keyring, so the query works even while nobody serves the name.
  ToolRun reply = run({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                       "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.secrets"});
  const size_t open = reply.out.find("string \"");
  if (reply.status != 0 || open == std::string::npos) return {};
  // The marker is 8 characters long. In string ":1.42" the name begins 8 after the marker's start
  // and runs to the next quote, giving :1.42.
  const size_t start = open + 8;
  return reply.out.substr(start, reply.out.find('"', start) - start);
}

// Last in this file: the session's keyring is another process afterwards.
TEST_F(SecretService, AKeyringRestartedBetweenCallsIsMetWithANewConnection) {
  ASSERT_TRUE(secret_set(*store, kName, "gsk_before_restart").ok());  // the store keeps its connection
  const std::string before = keyringOwner();
  ASSERT_FALSE(before.empty());
  // Another daemon takes the service over from the session's (the password of scripts/with-session.sh).
  ToolRun replaced = run({"sh", "-c",
                          "printf sv-test-session | gnome-keyring-daemon --replace --unlock --components=secrets "
                          ">/dev/null 2>&1"});
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  std::string after;
  // Polls for at most 100 pauses of 100 ms, 10 seconds of sleep in all. Between the two daemons
  // the name may have no owner, so an empty answer means waiting on, just as the old name does.
  for (int i = 0; i < 100 && ((after = keyringOwner()).empty() || after == before); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(after.empty());
  // Without a changed owner the checks below would talk to the old daemon and prove nothing.
  ASSERT_NE(after, before);

  // The same store object as before the restart, and a value the old daemon wrote: the store has
  // to reach the new process, which must have the kept collection unlocked.
  EXPECT_EQ(getOk(*store, kName), "gsk_before_restart");
  ASSERT_TRUE(secret_set(*store, kName, "gsk_after_restart").ok());
  EXPECT_EQ(toolLookup(kName).out, "gsk_after_restart");
}

}  // namespace
}  // namespace sv
