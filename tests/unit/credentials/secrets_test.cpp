// The secret commands against the in-memory credential store.
#include "credentials/secrets.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_platform.h"

namespace sv::credentials {
namespace {

// Repeats a whole byte sequence, which the fill constructor of std::string cannot do for
// multi-byte characters.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class SecretCommands : public ::testing::Test {
 protected:
  // Reads the fake's map directly, so looking does not raise store.calls and is not affected by
  // the errors a test sets.
  std::optional<std::string> stored(const std::string& name) {
    auto it = store.entries.find({"Sottovox", name});
    if (it == store.entries.end()) return std::nullopt;
    return it->second;
  }
  fake::FakeCredentialStore store;
};

// ---- name rule ---------------------------------------------------------------------------

class AcceptedName : public SecretCommands, public ::testing::WithParamInterface<std::string> {};

// Takes one entry through set, get and delete. The entry count after the set shows that nothing is
// written under a second name, and the direct look confirms the service part of the key.
TEST_P(AcceptedName, AddressesTheSottovoxEntryOfThatName) {
  const std::string name = GetParam();
  ASSERT_TRUE(secret_set(store, name, "key-1").ok());
  EXPECT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(stored(name), "key-1");

  auto got = secret_get(store, name);
  ASSERT_TRUE(got.ok()) << got.error();
  EXPECT_EQ(*got, "key-1");

  ASSERT_TRUE(secret_delete(store, name).ok());
  EXPECT_TRUE(store.entries.empty());
}

// The rule these names show: lower-case letters or dashes, then "-api-key", 8 to 40 bytes in all.
// The part in front may be empty or consist only of dashes.
INSTANTIATE_TEST_SUITE_P(Names, AcceptedName,
                         ::testing::Values("groq-api-key", "openai-api-key", "openrouter-api-key", "anthropic-api-key",
                                           "gemini-api-key", "sottovox-api-key",
                                           "-api-key",                                 // 8 bytes, the shortest
                                           std::string(32, 'z') + "-api-key",           // 40 bytes, the longest
                                           "---------api-key"));

class RejectedName : public SecretCommands, public ::testing::WithParamInterface<std::string> {};

TEST_P(RejectedName, FailsEveryCommandBeforeTheStoreIsTouched) {
  const std::string name = GetParam();
  // Planted directly in the map, so it bypasses the name check and does not count as a call.
  store.entries[{"Sottovox", name}] = "present";  // would be found if the store were asked

  auto got = secret_get(store, name);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), "invalid secret name");

  Status set = secret_set(store, name, "key");
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error(), "invalid secret name");

  Status del = secret_delete(store, name);
  ASSERT_FALSE(del.ok());
  EXPECT_EQ(del.error(), "invalid secret name");

  // The error text alone would not prove the order; zero calls shows that the name is checked
  // before the store is used.
  EXPECT_EQ(store.calls, 0);
  EXPECT_EQ(stored(name), "present");
}

// Each name breaks the rule in one spot, such as a capital, a digit, an underscore, a trailing
// space or one byte too many. The name with NUL needs its length of 12 spelled out, or the string
// would end after "gr".
INSTANTIATE_TEST_SUITE_P(Names, RejectedName,
                         ::testing::Values("Groq-api-key", "gpt4-api-key", "my_key-api-key", "groq-api-keys",
                                           "groq-API-KEY", "groq api-key", "groq.api-key",
                                           std::string(33, 'z') + "-api-key",  // 41 bytes
                                           "api-key", "", "groq",
                                           "gr\xC3\xA4-api-key",                       // ä: non-ASCII
                                           std::string(20, '\xC3') + "-api-key",       // bytes past ASCII
                                           std::string("gr\0q-api-key", 12),           // NUL inside
                                           "groq-api-key "));

// ---- reading, replacing, deleting ------------------------------------------------------------

TEST_F(SecretCommands, MissingEntryIsNullAndDeletingItSucceeds) {
  auto got = secret_get(store, "groq-api-key");
  ASSERT_TRUE(got.ok()) << got.error();
  // Success with no value means "not set", which callers can tell apart from a store error.
  EXPECT_FALSE(got->has_value());
  EXPECT_TRUE(secret_delete(store, "groq-api-key").ok());
}

TEST_F(SecretCommands, SetTwiceKeepsOnlyTheSecondValue) {
  ASSERT_TRUE(secret_set(store, "groq-api-key", "first").ok());
  ASSERT_TRUE(secret_set(store, "groq-api-key", "second").ok());
  EXPECT_EQ(store.entries.size(), 1u);
  auto got = secret_get(store, "groq-api-key");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "second");
}

TEST_F(SecretCommands, ValuesAreStoredUnchanged) {
  // The second part is built with an explicit length so that its leading NUL is kept. The value
  // thus also covers outer blanks, control characters and multi-byte text, none of which may be
  // trimmed or cut.
  const std::string value = std::string(" gsk_ä€😀\t\n") + std::string("\0end", 4);
  ASSERT_TRUE(secret_set(store, "groq-api-key", value).ok());
  EXPECT_EQ(stored("groq-api-key"), value);
  ASSERT_TRUE(secret_set(store, "openai-api-key", "").ok());
  // An empty value is a real entry, not a deletion.
  EXPECT_EQ(stored("openai-api-key"), "");
}

TEST_F(SecretCommands, EveryCallAsksTheStoreAnew) {
  ASSERT_TRUE(secret_set(store, "groq-api-key", "old").ok());
  // Changes the entry behind the commands' back, as another program could; a cached value would
  // still say "old".
  store.entries[{"Sottovox", "groq-api-key"}] = "changed elsewhere";
  auto got = secret_get(store, "groq-api-key");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "changed elsewhere");

  store.entries.clear();
  got = secret_get(store, "groq-api-key");
  ASSERT_TRUE(got.ok());
  EXPECT_FALSE(got->has_value());
  // One set and two gets. The direct changes to the map are not counted.
  EXPECT_EQ(store.calls, 3);
}

TEST_F(SecretCommands, StoreFailuresArePassedOnUnchanged) {
  store.entries[{"Sottovox", "groq-api-key"}] = "kept";
  // Three different texts, so an error passed on from the wrong operation would be noticed.
  store.readError = "Cannot autolaunch D-Bus without X11 $DISPLAY";
  store.writeError = "The keyring is locked and was not unlocked";
  store.removeError = "Object does not exist at path “/org/freedesktop/secrets/collection/login”";

  auto got = secret_get(store, "groq-api-key");
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error(), *store.readError);
  Status set = secret_set(store, "groq-api-key", "new");
  ASSERT_FALSE(set.ok());
  EXPECT_EQ(set.error(), *store.writeError);
  Status del = secret_delete(store, "groq-api-key");
  ASSERT_FALSE(del.ok());
  EXPECT_EQ(del.error(), *store.removeError);
  EXPECT_EQ(store.calls, 3);  // nothing retried
  // The failed write and delete must leave the entry as it was.
  EXPECT_EQ(stored("groq-api-key"), "kept");
}

// ---- value length in UTF-16 code units ------------------------------------------------------

struct LengthCase {
  // Also serves as the test name, so it may hold only letters, digits and underscores.
  const char* what;
  std::string value;
  bool fits;
};

// Test names show the case, not the bytes of the value.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.what; }

class ValueLength : public SecretCommands, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ValueLength, AtMost1280Utf16UnitsAreStored) {
  const LengthCase& c = GetParam();
  // Stores a short value first, so that a refused one can be shown to leave it in place.
  ASSERT_TRUE(secret_set(store, "groq-api-key", "earlier").ok());
  Status set = secret_set(store, "groq-api-key", c.value);
  if (c.fits) {
    ASSERT_TRUE(set.ok()) << set.error();
    EXPECT_EQ(stored("groq-api-key"), c.value);
  } else {
    ASSERT_FALSE(set.ok());
    // Only the gist of the message is fixed: that the value is too long, and the limit.
    EXPECT_NE(set.error().find("too long"), std::string::npos) << set.error();
    EXPECT_NE(set.error().find("1280"), std::string::npos) << set.error();
    EXPECT_EQ(stored("groq-api-key"), "earlier");  // refused before the store: the old key stays
  }
}

// The limit counts UTF-16 units, not bytes or characters: 1280 euro signs fit although they take
// 3840 bytes, while an emoji costs two units, so 640 fit and 641 make 1282. In the mixed cases
// 1278 + 2 = 1280 fits and 1279 + 2 = 1281 does not.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueLength,
    ::testing::Values(LengthCase{"ascii1280", std::string(1280, 'k'), true},
                      LengthCase{"ascii1281", std::string(1281, 'k'), false},
                      LengthCase{"euro1280", repeat("\xE2\x82\xAC", 1280), true},  // 3840 UTF-8 bytes
                      LengthCase{"euro1281", repeat("\xE2\x82\xAC", 1281), false},
                      LengthCase{"emoji640", repeat("\xF0\x9F\x98\x80", 640), true},  // surrogate pairs
                      LengthCase{"emoji641", repeat("\xF0\x9F\x98\x80", 641), false},
                      LengthCase{"ascii1279emoji", std::string(1279, 'k') + "\xF0\x9F\x98\x80", false},
                      LengthCase{"ascii1278emoji", std::string(1278, 'k') + "\xF0\x9F\x98\x80", true},
                      LengthCase{"umlaut1280", repeat("\xC3\xA4", 1280), true}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.what); });

class NotUtf8Value : public SecretCommands, public ::testing::WithParamInterface<std::string> {};

// Broken UTF-8 has no UTF-16 length, so it is refused whatever its size, and the earlier value
// must survive.
TEST_P(NotUtf8Value, IsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(secret_set(store, "groq-api-key", "earlier").ok());
  Status set = secret_set(store, "groq-api-key", GetParam());
  ASSERT_FALSE(set.ok());
  // The name is valid here, so the refusal must not be blamed on it; the exact wording is left
  // open.
  EXPECT_NE(set.error(), "invalid secret name");
  EXPECT_EQ(stored("groq-api-key"), "earlier");
}

// Overlong forms, surrogates and values past U+10FFFF have well-formed lead and continuation
// bytes, so a check of the shape alone would let them through.
INSTANTIATE_TEST_SUITE_P(Bytes, NotUtf8Value,
                         ::testing::Values("\xFF\xFE", "key\x80", "\xC3",   // stray and cut-off bytes
                                           "\xC0\xAF",                       // overlong '/'
                                           "\xED\xA0\x80",                   // a lone surrogate
                                           "\xF4\x90\x80\x80"));             // past U+10FFFF

}  // namespace
}  // namespace sv::credentials
