// The Windows Credential Manager as the credential store, under Wine: the stored form that an
// earlier installation also wrote, the round trip, the 1,280-unit limit, deletion.
#include <gtest/gtest.h>

#include <cstring>

#include "credentials/secrets.h"
#include "platform/win32/credentials_win32.h"
#include "platform/win32/win32_base.h"

#include <wincred.h>  // after windows.h

namespace sv::win32::test {
namespace {

// An owning copy of the fields the tests compare, so that it outlives the buffer Windows returns.
struct StoredCredential {
  DWORD type = 0;
  DWORD flags = 0;
  DWORD persist = 0;
  std::wstring userName;
  bool hasAlias = false;
  DWORD attributes = 0;
  std::vector<uint8_t> blob;
};

// Reads the entry directly through the Windows API, so the stored form is checked independently of
// Win32CredentialStore. Any failure of CredReadW gives nullopt, not only a missing entry.
std::optional<StoredCredential> readRaw(const wchar_t* target) {
  PCREDENTIALW c = nullptr;
  if (!CredReadW(target, CRED_TYPE_GENERIC, 0, &c)) return std::nullopt;
  // The strings and the blob are copied here, before CredFree releases the memory they point into.
  // A null user name becomes an empty one.
  StoredCredential out{c->Type, c->Flags, c->Persist, c->UserName ? c->UserName : L"",
                       c->TargetAlias != nullptr && c->TargetAlias[0] != 0, c->AttributeCount,
                       std::vector<uint8_t>(c->CredentialBlob, c->CredentialBlob + c->CredentialBlobSize)};
  CredFree(c);
  return out;
}

// Written the way an earlier installation wrote its keys, comment included.
void writeRaw(const wchar_t* target, const wchar_t* user, const std::vector<uint8_t>& blob) {
  // Zeroed first, so flags, alias and attributes stay empty unless set below.
  CREDENTIALW c{};
  c.Type = CRED_TYPE_GENERIC;
  c.TargetName = const_cast<wchar_t*>(target);
  c.UserName = const_cast<wchar_t*>(user);
  c.Comment = const_cast<wchar_t*>(L"stored by an earlier version");
  c.Persist = CRED_PERSIST_ENTERPRISE;
  // The size counts bytes, not UTF-16 units, and no terminator is added.
  c.CredentialBlobSize = static_cast<DWORD>(blob.size());
  c.CredentialBlob = const_cast<BYTE*>(blob.data());
  // A failed ASSERT leaves only this helper; the calling test continues.
  ASSERT_TRUE(CredWriteW(&c, 0)) << GetLastError();
}

// Writes each code unit low byte first, whatever the machine's own order: € (U+20AC) becomes AC
// 20, and 😀 takes two units, 3D D8 00 DE.
std::vector<uint8_t> utf16le(const std::u16string& text) {
  std::vector<uint8_t> out;
  for (char16_t u : text) {
    out.push_back(uint8_t(u & 0xFF));
    out.push_back(uint8_t(u >> 8));
  }
  return out;
}

// The tests share the real credential store of the current user, so each one has to leave it
// without their entries.
class Win32Credentials : public ::testing::Test {
 protected:
  void TearDown() override {
    // The targets the tests write to; a new one must be added here or its entry stays behind.
    // Results are ignored, since a test usually writes only one of them.
    for (const wchar_t* t : {L"groq-api-key.Sottovox", L"openai-api-key.Sottovox", L"-api-key.Sottovox"}) {
      CredDeleteW(t, CRED_TYPE_GENERIC, 0);
    }
  }
  Win32CredentialStore store;
};

// Writes through the command layer, then checks the raw entry and the way back. The text mixes
// characters of one to four UTF-8 bytes; in UTF-16 it has 8 units, so the blob is 16 bytes.
TEST_F(Win32Credentials, StoredFormIsTheGenericCredentialOfTheName) {
  ASSERT_TRUE(credentials::secret_set(store, "groq-api-key", "gsk_Ä€😀").ok());
  std::optional<StoredCredential> raw = readRaw(L"groq-api-key.Sottovox");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->type, DWORD(CRED_TYPE_GENERIC));
  EXPECT_EQ(raw->flags, DWORD(0));
  EXPECT_EQ(raw->persist, DWORD(CRED_PERSIST_ENTERPRISE));
  EXPECT_EQ(raw->userName, L"groq-api-key");
  EXPECT_FALSE(raw->hasAlias);
  EXPECT_EQ(raw->attributes, DWORD(0));
  // UTF-16LE, low byte first, no terminating zero.
  EXPECT_EQ(raw->blob, utf16le(u"gsk_Ä€😀"));
  Result<std::optional<std::string>> read = credentials::secret_get(store, "groq-api-key");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, std::optional<std::string>("gsk_Ä€😀"));
}

// The entry is written past the store and carries a comment that the store must tolerate when
// reading.
TEST_F(Win32Credentials, KeyOfAnEarlierInstallationIsFound) {
  writeRaw(L"openai-api-key.Sottovox", L"openai-api-key", utf16le(u"sk-earlier"));
  Result<std::optional<std::string>> read = credentials::secret_get(store, "openai-api-key");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, std::optional<std::string>("sk-earlier"));
}

TEST_F(Win32Credentials, SecondWriteReplacesAndDeleteRemoves) {
  ASSERT_TRUE(credentials::secret_set(store, "groq-api-key", "first").ok());
  ASSERT_TRUE(credentials::secret_set(store, "groq-api-key", "second").ok());
  EXPECT_EQ(*credentials::secret_get(store, "groq-api-key"), std::optional<std::string>("second"));
  ASSERT_TRUE(credentials::secret_delete(store, "groq-api-key").ok());
  EXPECT_FALSE(readRaw(L"groq-api-key.Sottovox").has_value());
  // An absent key is a successful read without a value, not an error.
  Result<std::optional<std::string>> gone = credentials::secret_get(store, "groq-api-key");
  ASSERT_TRUE(gone.ok()) << gone.error();
  EXPECT_EQ(*gone, std::nullopt);
  // Deleting what is not there succeeds.
  EXPECT_TRUE(credentials::secret_delete(store, "groq-api-key").ok());
}

// The target is the key name, a dot and the application's name, even when nothing precedes the
// suffix `-api-key`.
TEST_F(Win32Credentials, ShortestNameAddressesItsTarget) {
  ASSERT_TRUE(credentials::secret_set(store, "-api-key", "k").ok());
  EXPECT_EQ(readRaw(L"-api-key.Sottovox")->blob, utf16le(u"k"));
}

TEST_F(Win32Credentials, ValueAtTheLimitIsStoredAndOneAboveIsRefused) {
  // 1,280 code units: 1,278 letters and one character outside the Basic Multilingual Plane.
  const std::string atLimit = std::string(1278, 'k') + "😀";
  // The limit counts UTF-16 units: 1278 + 2 = 1280, or 2560 bytes. Counted as UTF-8 the same text
  // has 1282 bytes, so a check on the string's size would wrongly refuse it.
  ASSERT_TRUE(store.write("Sottovox", "groq-api-key", atLimit).ok());
  EXPECT_EQ(readRaw(L"groq-api-key.Sottovox")->blob.size(), 2560u);
  EXPECT_EQ(*store.read("Sottovox", "groq-api-key"), std::optional<std::string>(atLimit));

  // Refused by the layer itself as the store refuses it, and through the command alike.
  const std::string above = std::string(1279, 'k') + "😀";
  // 1279 + 2 = 1281 units, one too many, although the text has only 1280 characters.
  Status refused = store.write("Sottovox", "groq-api-key", above);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("(error 24)"), std::string::npos) << refused.error();
  EXPECT_FALSE(credentials::secret_set(store, "groq-api-key", above).ok());
  // Both refused writes leave the earlier value in place.
  EXPECT_EQ(*store.read("Sottovox", "groq-api-key"), std::optional<std::string>(atLimit));
}

TEST_F(Win32Credentials, BlobThatIsNotUtf16TextIsAnError) {
  // Three bytes cannot form whole units, and the unit D800 needs a low surrogate after it but is
  // followed by the letter a.
  for (const std::vector<uint8_t>& blob : {std::vector<uint8_t>{'a', 0, 'b'},             // odd byte count
                                           std::vector<uint8_t>{0x00, 0xD8, 'a', 0}}) {  // lone surrogate
    // Written raw, because the blob has to reach the store's read without passing through its own
    // conversion.
    writeRaw(L"groq-api-key.Sottovox", L"groq-api-key", blob);
    Result<std::optional<std::string>> read = store.read("Sottovox", "groq-api-key");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "The key stored in the Windows Credential Manager is not UTF-16 text");
  }
}

}  // namespace
}  // namespace sv::win32::test
