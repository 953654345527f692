#pragma once
// The updater's decisions without any network or GUI: the endpoint rule, the release document,
// version comparison, minisign (Ed25519) signature checks and the replacement of the executable.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace sv::services {

// Standard base64 (RFC 4648) with padding.
Result<std::string> base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);

// A minisign public key: the key id and the Ed25519 key.
struct MinisignKey {
  std::array<uint8_t, 8> id{};
  std::array<uint8_t, 32> key{};
};

// The form the context carries: base64 of the two-line public-key file.
Result<MinisignKey> parsePublicKey(std::string_view base64KeyFile);

// Checks `data` against a signature as the release document gives it (base64 of the four-line
// signature file); both the signature and its trusted comment must verify.
Status verifySignature(const MinisignKey& key, std::string_view data, std::string_view base64SignatureFile);

// Release documents and downloads come over HTTPS only; plain HTTP to a loopback host is
// admitted when `loopbackHttp` is set (the test build).
Status checkTransport(std::string_view url, bool loopbackHttp);

// The entry of "platforms" that this build installs, e.g. "linux-x86_64".
std::string updateTarget();

struct UpdateInfo {
  std::string version;  // as in the document, without a leading "v"
  std::string currentVersion;
  std::string date;       // "pub_date", empty when absent
  std::string notes;      // "notes", empty when absent
  std::string url;        // download of the target
  std::string signature;  // its signature
  nlohmann::json raw;     // the whole document ("changelog" and all)
};

// The update the document offers when its version is newer than `currentVersion`; nothing when
// it is equal or older; an error when the document is not usable.
Result<std::optional<UpdateInfo>> evaluateRelease(std::string_view document, std::string_view currentVersion,
                                                  std::string_view target);

// The answer of a check in a build that was given no update address or no key.
inline constexpr std::string_view kNoUpdateChannel =
    "This build has no update channel: it was built without an update address and key.";

// Where a check looks: the build's update addresses (the first is used) and its key.
struct UpdateChannel {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string currentVersion;
  bool loopbackHttp = false;  // the test build's loopback update service
};

// Fetches a release document: `done` gets the body, or the error text, and the HTTP status.
using FetchDocument =
    std::function<void(const std::string& url, std::function<void(Result<std::string> body, int status)> done)>;

// Looks for an update on the channel: `done` gets the update, nothing when the installed version
// is current, or the error text. Without an address or a key it fails with kNoUpdateChannel,
// and nothing is fetched; an update that no key of this build could install is never offered.
void checkForUpdate(const UpdateChannel& channel, const FetchDocument& fetch,
                    std::function<void(Result<std::optional<UpdateInfo>>)> done);

// The most one download of the updater may bring. An update is one executable of some tens of
// MiB; 512 MiB is far above any real one, so only a broken or hostile server reaches it. The
// download stays in memory until it is installed, and this bounds that memory.
inline constexpr uint64_t kDownloadCap = uint64_t(512) << 20;

// Keeps one download within the size its server announced and within a cap, and names in the
// user's words how a download went wrong. The network side reports the bytes as they arrive and
// stops the transfer at the first refusal, keeping none of the refused bytes.
class DownloadLimit {
 public:
  explicit DownloadLimit(uint64_t cap = kDownloadCap) : cap_(cap) {}

  // The size the server announces (Content-Length): refused when it is above the cap. A later
  // announcement (the answer after a redirect) replaces an earlier one.
  Status announce(uint64_t size);
  // `size` more bytes arrived: refused when the body would go past the announced size or the cap.
  Status accept(uint64_t size);
  // The transfer ended: `brokenOff` is the transport's reason when it did not end cleanly. A body
  // shorter than announced is broken off as well.
  Status finish(std::optional<std::string_view> brokenOff) const;

  uint64_t received() const { return received_; }

 private:
  uint64_t cap_;
  std::optional<uint64_t> announced_;
  uint64_t received_ = 0;
};

// What the pages receive for an update found by a check.
nlohmann::json updateAnswer(const UpdateInfo& update, uint64_t id);

// Puts the verified bytes in place of `executable` in one rename, keeping its permissions.
// Nothing changes unless `artifact` verifies against `key`.
Status installExecutable(const MinisignKey& key, const std::filesystem::path& executable,
                         std::string_view artifact, std::string_view base64SignatureFile);

}  // namespace sv::services
