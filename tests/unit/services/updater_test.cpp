// The updater's decisions: release documents, versions, transport, signatures, installation.
#include "shell/services/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/context.h"
#include "minisign_keys.h"
#include "temp_folder.h"

namespace sv::services {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::TempFolder;
using testing::TestSigner;
using testing::writeAll;

// The version goes into the text as it is. Extra members follow the platforms, so the extra text
// must bring its own leading comma.
std::string document(const std::string& version, const std::string& extra = "") {
  return R"({"version": ")" + version +
         R"(", "notes": "- Fix A\n- Fix B", "pub_date": "2026-12-01T10:00:00Z", "platforms": {"linux-x86_64": {"url": "https://u.example/sottovox", "signature": "c2ln"}})" +
         extra + "}";
}

struct VersionCase {
  const char* remote;
  const char* current;
  bool offered;
};

class ReleaseVersions : public ::testing::TestWithParam<VersionCase> {};

// The outer Result says whether the document could be used, the optional inside whether it offers
// anything. An older or equal version is therefore a success without a value.
TEST_P(ReleaseVersions, OnlyANewerVersionIsAnUpdate) {
  const VersionCase& c = GetParam();
  auto found = evaluateRelease(document(c.remote), c.current, "linux-x86_64");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->has_value(), c.offered) << c.remote << " against " << c.current;
}

// The numbers are compared as numbers: 1.9.99 is older than 1.15.8 because 9 is less than 15,
// where a comparison of text would say the opposite. A leading "v" is ignored, a pre-release ranks
// below its own release, and build data after "+" does not count.
INSTANTIATE_TEST_SUITE_P(
    Versions, ReleaseVersions,
    ::testing::Values(VersionCase{"1.15.9", "1.15.8", true}, VersionCase{"1.16.0", "1.15.8", true},
                      VersionCase{"2.0.0", "1.15.8", true}, VersionCase{"v1.15.9", "1.15.8", true},
                      VersionCase{"1.15.8", "1.15.8", false}, VersionCase{"1.15.7", "1.15.8", false},
                      VersionCase{"1.9.99", "1.15.8", false}, VersionCase{"1.16.0-beta.1", "1.15.8", true},
                      VersionCase{"1.15.8-rc.1", "1.15.8", false},
                      VersionCase{"1.15.8+build.5", "1.15.8", false}));

TEST(Release, TheAnswerCarriesVersionDateNotesAndChangelog) {
  auto found = evaluateRelease(
      document("1.16.0", R"(, "changelog": {"title": {"de": "Neu", "en": "New"}, "de": ["A"], "en": ["A"]})"),
      "1.15.8", "linux-x86_64");
  // Both levels must hold, since a document that is read but offers nothing would pass the first
  // check alone.
  ASSERT_TRUE(found && found->has_value());
  const UpdateInfo& u = **found;
  EXPECT_EQ(u.url, "https://u.example/sottovox");
  EXPECT_EQ(u.signature, "c2ln");
  // The 7 is an arbitrary handle; the answer has to carry it back as "rid".
  const auto answer = updateAnswer(u, 7);
  EXPECT_EQ(answer["rid"], 7);
  EXPECT_EQ(answer["version"], "1.16.0");
  EXPECT_EQ(answer["currentVersion"], "1.15.8");
  EXPECT_EQ(answer["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(answer["body"], "- Fix A\n- Fix B");
  EXPECT_EQ(answer["changelog"]["title"]["en"], "New");
  // rawJson keeps the document's own field names, so the date is found there as "pub_date" and
  // above as "date".
  EXPECT_EQ(answer["rawJson"]["pub_date"], "2026-12-01T10:00:00Z");
}

TEST(Release, UnusableDocumentsAreErrors) {
  EXPECT_FALSE(evaluateRelease("not json", "1.0.0", "linux-x86_64"));
  // Valid JSON is not enough: a version that cannot be read as numbers makes the document
  // unusable.
  EXPECT_FALSE(evaluateRelease(R"({"version": "one"})", "1.0.0", "linux-x86_64"));
  // The version is newer but the document lists only linux-x86_64. That is an error and not "no
  // update", so the missing download is noticed.
  auto noTarget = evaluateRelease(document("9.0.0"), "1.0.0", "linux-aarch64");
  ASSERT_FALSE(noTarget);
  EXPECT_EQ(noTarget.error(), "the update 9.0.0 offers no download for linux-aarch64");
}

TEST(Transport, OnlyHttpsExceptLoopbackInTheTestBuild) {
  EXPECT_TRUE(checkTransport("https://updates.example.org/latest.json", false));
  EXPECT_FALSE(checkTransport("http://updates.example.org/latest.json", false));
  EXPECT_FALSE(checkTransport("http://127.0.0.1:8000/latest.json", false));
  EXPECT_TRUE(checkTransport("http://127.0.0.1:8000/latest.json", true));
  EXPECT_TRUE(checkTransport("http://localhost:8000/latest.json", true));
  EXPECT_FALSE(checkTransport("http://10.0.0.1/latest.json", true));
  EXPECT_FALSE(checkTransport("ftp://updates.example.org/latest.json", true));
  EXPECT_EQ(checkTransport("http://updates.example.org/latest.json", false).error(),
            "the update address must use HTTPS: http://updates.example.org/latest.json");
}

TEST(PublicKey, TheCompiledInKeyHasTheMinisignForm) {
  const std::string key = config::compiledSettings().updaterPubkey;
  // Address and key belong together. A build with just one of them would fail the comparison here.
  if (key.empty()) {  // a build without an update channel has neither key nor address
    EXPECT_EQ(config::compiledSettings().updateEndpoint, "");
    return;
  }
  EXPECT_EQ(key.size(), 152u);
  EXPECT_TRUE(parsePublicKey(key)) << parsePublicKey(key).error();
  // A short text that is no key must be refused, or the successful parse above would say little.
  EXPECT_FALSE(parsePublicKey("bm90IGEga2V5"));
}

// A check of the updater service against a recording stand-in for the network.
class UpdateCheck : public ::testing::Test {
 protected:
  Result<std::optional<UpdateInfo>> check(const UpdateChannel& channel) {
    std::optional<Result<std::optional<UpdateInfo>>> answer;
    checkForUpdate(
        channel,
        [this](const std::string& url, auto done) {
          fetched.push_back(url);
          done(body, status);
        },
        [&](Result<std::optional<UpdateInfo>> result) { answer = std::move(result); });
    if (!answer) ADD_FAILURE() << "the check did not answer";
    return answer ? std::move(*answer) : Result<std::optional<UpdateInfo>>(error("no answer"));
  }
  TestSigner signer;
  std::vector<std::string> fetched;
  // By default the network delivers a newer release with status 200; a test changes these two
  // members to play other answers.
  Result<std::string> body = document("1.16.0");
  int status = 200;
};

TEST_F(UpdateCheck, ABuildWithoutUpdateChannelFailsAtOnceWithoutAnyRequest) {
  const std::string key = signer.publicKey();
  // The rows lack both parts, the address, the address again in the form of an empty text, and the
  // key. They share one message, and the flag for test builds in the third row makes no
  // difference.
  const UpdateChannel channels[] = {
      {{}, "", "1.15.8", false},
      {{}, key, "1.15.8", false},
      {{""}, key, "1.15.8", true},
      {{"https://u.example/latest.json"}, "", "1.15.8", false},
  };
  for (const UpdateChannel& channel : channels) {
    auto found = check(channel);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), "This build has no update channel: it was built without an update address and key.");
  }
  // The check has to be made before the network is touched, so the list of fetched addresses stays
  // empty.
  EXPECT_TRUE(fetched.empty());
}

TEST_F(UpdateCheck, RefusalsBeforeTheRequest) {
  auto plain = check({{"http://u.example/latest.json"}, signer.publicKey(), "1.15.8", false});
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "Update check failed: the update address must use HTTPS: http://u.example/latest.json");
  // The address is fine here, so the refusal comes from the key. It must be parsed before the
  // request, because a release could not be verified without it.
  auto badKey = check({{"https://u.example/latest.json"}, "bm90IGEga2V5", "1.15.8", false});
  ASSERT_FALSE(badKey);
  EXPECT_EQ(badKey.error(), "Update check failed: the update key is not a minisign public key");
  EXPECT_TRUE(fetched.empty());
}

TEST_F(UpdateCheck, AChannelFetchesItsFirstAddress) {
  const UpdateChannel channel{{"https://u.example/latest.json", "https://v.example/latest.json"},
                              signer.publicKey(), "1.15.8", false};
  auto found = check(channel);
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ((*found)->version, "1.16.0");
  // The second address is not asked when the first one answers.
  EXPECT_EQ(fetched, std::vector<std::string>{"https://u.example/latest.json"});

  // Status 204 means that there is nothing to offer. The empty body would not parse as JSON, so
  // the status has to be looked at first.
  status = 204;
  body = std::string();
  found = check(channel);
  ASSERT_TRUE(found) << found.error();
  EXPECT_FALSE(found->has_value());

  // When the transfer itself fails the body is an error with status 0, and its reason is passed on
  // behind the common prefix.
  status = 0;
  body = error("Connection refused");
  found = check(channel);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), "Update check failed: Connection refused");
}

// A download as the network side reports it: an announced size (or none), the sizes of the parts
// as they arrive, and how the transfer ended.
struct DownloadCase {
  // The name becomes part of the test's name, which allows letters, digits and underscores only.
  const char* name;
  std::optional<uint64_t> announced;
  std::vector<uint64_t> parts;
  std::optional<std::string> brokenOff;  // the transport's reason
  std::string outcome;                   // "" for a complete body, else the refusal
  uint64_t kept;                         // the bytes the download holds at its end
};

class Downloads : public ::testing::TestWithParam<DownloadCase> {};

// Plays a transfer in the order the network reports it: the announcement if there is one, then the
// parts, then the end. The first refusal stops the rest, so its message is the outcome.
TEST_P(Downloads, StayWithinTheirAnnouncedSizeAndTheCapAndSayWhyTheyFailed) {
  const DownloadCase& c = GetParam();
  DownloadLimit limit(uint64_t(8) << 20);  // 8 MiB
  Status status;
  if (c.announced) status = limit.announce(*c.announced);
  // The status in the loop's condition keeps further parts from being offered after a refusal.
  for (size_t i = 0; status && i < c.parts.size(); ++i) status = limit.accept(c.parts[i]);
  if (status) status = limit.finish(c.brokenOff);
  EXPECT_EQ(status ? std::string() : status.error(), c.outcome);
  // A refused part is not counted, so received tells how many bytes were really kept.
  EXPECT_EQ(limit.received(), c.kept);
}

constexpr uint64_t kMiB = uint64_t(1) << 20;

// In MoreThanAnnounced the first 600 bytes fit, but 600 + 401 = 1001 is over 1000, so 600 are kept
// and the 5000 are never offered. Exactly 8 MiB is accepted, while one byte more is refused,
// whether announced (8388609) or arriving.
INSTANTIATE_TEST_SUITE_P(
    Limit, Downloads,
    ::testing::Values(
        DownloadCase{"Complete", 1000, {600, 400}, std::nullopt, "", 1000},
        DownloadCase{"CompleteWithoutAnnouncedSize", std::nullopt, {600, 400}, std::nullopt, "", 1000},
        DownloadCase{"EmptyBody", 0, {}, std::nullopt, "", 0},
        DownloadCase{"ExactlyTheCap", std::nullopt, {8 * kMiB}, std::nullopt, "", 8 * kMiB},
        DownloadCase{"CutOffAfterTheHeaders", 1000, {}, "Connection closed",
                     "the transfer broke off after 0 of 1000 bytes: Connection closed", 0},
        DownloadCase{"CutOffInTheBody", 1000, {300}, "Connection closed",
                     "the transfer broke off after 300 of 1000 bytes: Connection closed", 300},
        DownloadCase{"BrokenOffWithoutAnnouncedSize", std::nullopt, {300}, "nothing arrived for 30 s",
                     "the transfer broke off after 300 bytes: nothing arrived for 30 s", 300},
        DownloadCase{"EndedShortOfTheAnnouncedSize", 1000, {300}, std::nullopt,
                     "the transfer broke off after 300 of 1000 bytes", 300},
        DownloadCase{"MoreThanAnnounced", 1000, {600, 401, 5000}, std::nullopt,
                     "the server sent more than the 1000 bytes it announced", 600},
        DownloadCase{"AnnouncedAboveTheCap", 8 * kMiB + 1, {}, std::nullopt,
                     "the server announces 8388609 bytes, more than the 8 MiB the updater accepts", 0},
        DownloadCase{"NeverEndingPastTheCap", std::nullopt, {4 * kMiB, 4 * kMiB, 1, 4 * kMiB}, std::nullopt,
                     "the download went past 8 MiB, the most the updater accepts", 8 * kMiB}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

// The latest announcement replaces the one before it. If the 120 still counted, the 5000 bytes of
// the real answer would be refused.
TEST(DownloadLimit, TheAnswerAfterARedirectAnnouncesAnew) {
  DownloadLimit limit(uint64_t(8) << 20);
  ASSERT_TRUE(limit.announce(120));  // the redirect's own short page
  ASSERT_TRUE(limit.announce(5000));
  EXPECT_TRUE(limit.accept(5000));
  EXPECT_TRUE(limit.finish(std::nullopt));
}

// The default limit includes its own boundary: 512 * 1048576 = 536870912 bytes pass and one more
// is refused.
TEST(DownloadLimit, TheCapOfTheUpdaterIs512MiB) {
  DownloadLimit limit;
  EXPECT_TRUE(limit.announce(kDownloadCap));
  EXPECT_EQ(DownloadLimit().announce(kDownloadCap + 1).error(),
            "the server announces 536870913 bytes, more than the 512 MiB the updater accepts");
}

// Installs over a small file that stands for the running program. The program lies alone in its
// folder, so anything left beside it can be counted.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = temp / "sottovox";
    writeAll(exe, "old program");
    ::chmod(exe.c_str(), 0755);
  }
  // The star needs a key that parses, which holds for keys from the signer.
  MinisignKey key(const TestSigner& s) { return *parsePublicKey(s.publicKey()); }
  // A refusal must leave the old bytes in place and no temporary file behind, hence exactly one
  // entry in the folder.
  void expectUnchanged() {
    EXPECT_EQ(readAll(exe), "old program");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp.path())) ++entries;
    EXPECT_EQ(entries, 1u) << "a file was left beside the program";
  }
  TempFolder temp;
  fs::path exe;
  TestSigner signer;
};

TEST_F(Install, AGoodSignatureReplacesTheProgramKeepingItExecutable) {
  // The text is in two pieces because a hex escape takes in all hex digits that follow, and the
  // "E" of "ELF" would become part of it.
  const std::string artifact =
      "\x7f"
      "ELF new program";
  // Minisign can sign the data itself or a hash of it, and both kinds have to be accepted.
  for (bool prehashed : {true, false}) {
    ASSERT_TRUE(installExecutable(key(signer), exe, artifact, signer.sign(artifact, prehashed)));
    EXPECT_EQ(readAll(exe), artifact);
    EXPECT_EQ(fs::status(exe).permissions() & fs::perms::all, fs::perms(0755));
    // Puts the old text back for the second round, so that the next comparison cannot pass on what
    // the first round installed.
    writeAll(exe, "old program");
  }
}

TEST_F(Install, ATamperedArtifactIsRefusedAndNothingChanges) {
  const std::string signature = signer.sign("new program");
  // The signature is genuine but made for a text one character shorter.
  auto refused = installExecutable(key(signer), exe, "new program!", signature);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the update's signature does not verify: the download is not the signed update");
  expectUnchanged();
}

TEST_F(Install, AnotherKeyIsRefusedAndNothingChanges) {
  TestSigner stranger;
  // The stranger's signature fits the artifact, so the wrong key is the sole reason to refuse, and
  // it has a message of its own.
  auto refused = installExecutable(key(signer), exe, "new program", stranger.sign("new program"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the update is signed with another key than this program's");
  expectUnchanged();
}

TEST_F(Install, AMissingOrMalformedSignatureIsRefusedAndNothingChanges) {
  // An empty signature is told apart from a malformed one. The next two are text that is not
  // base64, and valid base64 that holds just a comment line and no signature.
  EXPECT_EQ(installExecutable(key(signer), exe, "new program", "").error(), "the update is not signed");
  EXPECT_FALSE(installExecutable(key(signer), exe, "new program", "%%%"));
  EXPECT_FALSE(installExecutable(key(signer), exe, "new program", base64Encode("untrusted comment: x\n")));
  expectUnchanged();
}

// The trusted comment has its own signature, which is checked besides the one over the artifact.
TEST_F(Install, AnAlteredTrustedCommentIsRefused) {
  auto file = *base64Decode(signer.sign("new program"));
  const size_t at = file.find("timestamp:");
  // One character changes and the length stays 10. The artifact and its signature are untouched,
  // so the refusal comes from the comment alone.
  file.replace(at, 10, "timestamp=");
  EXPECT_EQ(installExecutable(key(signer), exe, "new program", base64Encode(file)).error(),
            "the update's signature comment does not verify");
  expectUnchanged();
}

}  // namespace
}  // namespace sv::services
