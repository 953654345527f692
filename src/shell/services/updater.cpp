/*
 * Finds, checks and installs a newer version of the running program. `checkForUpdate` tests the
 * channel's key and address before it fetches the release document, and `evaluateRelease` turns
 * that document into an error, no update, or an `UpdateInfo`. `DownloadLimit` holds a download to
 * a cap and to the size the server announced. `installExecutable` verifies the complete artifact
 * and then replaces the program file; the signature text from the release document is merely
 * carried along until then.
 */
#include "shell/services/updater.h"

#include <sodium.h>
#include <sys/stat.h>

#include <system_error>

#include "config/semver.h"
#include "config/url.h"
#include "shell/services/store.h"

namespace sv::services {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";

bool sodiumReady() {
  // sodium_init answers 1 when the library was already initialised, so anything from 0 up counts
  // as ready.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The views point into `text`, which must outlive them. Blank lines are kept, so line positions
// stay true, but a final line break adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

bool isLoopback(const std::string& host) {
  return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// A missing key and a value of another type both come back empty, so callers need to test only for
// that.
std::string text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A cap in the unit a user reads: whole MiB where it is one.
std::string sizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t(1) << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

Result<std::string> base64Decode(std::string_view text) {
  if (!sodiumReady()) return error("the cryptography library could not start");
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder reports success even when it stops early, so comparing `end`
  // with the end of the text is what refuses trailing characters, a line break included.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return error("not valid base64");
  out.resize(length);
  return out;
}

std::string base64Encode(std::string_view bytes) {
  sodiumReady();
  // The encoded length includes a terminating zero: 3 bytes need 5 places, and the resize below
  // leaves 4 characters.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Base64 is undone twice: once for the key file as a whole, then for its second line. That line
// holds 42 bytes: 2 for the algorithm, 8 for the key id and 32 for the key, which explains the
// offsets 2 and 10 below.
Result<MinisignKey> parsePublicKey(std::string_view base64KeyFile) {
  auto file = base64Decode(base64KeyFile);
  if (!file) return error("the update key is not base64");
  const auto parts = lines(*file);
  if (parts.size() < 2 || parts[0].rfind("untrusted comment:", 0) != 0)
    return error("the update key is not a minisign public key");
  auto raw = base64Decode(parts[1]);
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
    return error("the update key is not an Ed25519 minisign public key");
  MinisignKey key;
  std::copy_n(raw->begin() + 2, 8, key.id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Status verifySignature(const MinisignKey& key, std::string_view data, std::string_view base64SignatureFile) {
  if (base64SignatureFile.empty()) return error("the update is not signed");
  if (!sodiumReady()) return error("the cryptography library could not start");
  auto file = base64Decode(base64SignatureFile);
  if (!file) return error("the update's signature is not base64");
  const auto parts = lines(*file);
  if (parts.size() < 4 || parts[2].rfind(kTrustedPrefix, 0) != 0)
    return error("the update's signature is not a minisign signature");
  auto sig = base64Decode(parts[1]);
  auto global = base64Decode(parts[3]);
  // The signature line holds 2 bytes of algorithm, 8 of key id and 64 of signature, 74 in all; the
  // last line is a bare 64-byte signature. These sizes must be settled before the fixed offsets
  // below are read.
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return error("the update's signature is not a minisign signature");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED")
    return error("the update's signature uses an unknown algorithm");
  // The id is only a label that allows a clearer message; the proof is in the two signature checks
  // that follow.
  if (!std::equal(key.id.begin(), key.id.end(), reinterpret_cast<const uint8_t*>(sig->data() + 2)))
    return error("the update is signed with another key than this program's");

  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);
  std::string message(data);
  if (algorithm == "ED") {  // signed over the BLAKE2b-512 hash of the file
    message.assign(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  }
  if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.key.data()) != 0)
    return error("the update's signature does not verify: the download is not the signed update");

  // The trusted comment is signed together with the signature.
  std::string signedComment(sig->data() + 10, 64);
  // The second signature covers the 64 signature bytes followed by the comment without its prefix,
  // so a comment taken from another signature fails here.
  signedComment += parts[2].substr(kTrustedPrefix.size());
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signedComment.data()),
                                  signedComment.size(), key.key.data()) != 0)
    return error("the update's signature comment does not verify");
  return {};
}

// HTTPS is accepted for any host. Plain HTTP needs both the channel's `loopbackHttp` setting and a
// loopback host; either one alone is refused.
Status checkTransport(std::string_view url, bool loopbackHttp) {
  auto parsed = config::parseUrl(url);
  if (!parsed) return error("the update address does not parse: " + std::string(url));
  if (parsed->scheme == "https") return {};
  if (parsed->scheme == "http" && loopbackHttp && isLoopback(parsed->host)) return {};
  return error("the update address must use HTTPS: " + std::string(url));
}

std::string updateTarget() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#else
  return "linux-unknown";
#endif
}

// Has three outcomes: an error, an empty optional for no update, or the update. An absent
// signature is no error here; `verifySignature` refuses an empty one at installation.
Result<std::optional<UpdateInfo>> evaluateRelease(std::string_view document, std::string_view currentVersion,
                                                  std::string_view target) {
  const nlohmann::json doc = nlohmann::json::parse(document, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return error("the release document is not a JSON object");
  std::string version = text(doc, "version");
  if (!version.empty() && version.front() == 'v') version.erase(0, 1);
  auto remote = config::parseSemanticVersion(version);
  if (!remote)
    return error("the release document's version \"" + version + "\" does not parse: " + remote.error());
  auto current = config::parseSemanticVersion(currentVersion);
  if (!current) return error("this program's version does not parse: " + current.error());
  // An equal or older version ends here, before the platforms are read, so such a document counts
  // as no update even when it lists nothing for this target.
  if (config::compareVersions(*remote, *current) <= 0) return std::optional<UpdateInfo>();

  const auto platforms = doc.find("platforms");
  // The order of the tests matters: reading an absent key from a constant JSON object is
  // undefined, so `contains` has to come before the index.
  if (platforms == doc.end() || !platforms->is_object() || !platforms->contains(std::string(target)) ||
      !(*platforms)[std::string(target)].is_object())
    return error("the update " + version + " offers no download for " + std::string(target));
  const nlohmann::json& entry = (*platforms)[std::string(target)];
  UpdateInfo info;
  info.version = version;
  info.currentVersion = std::string(currentVersion);
  info.date = text(doc, "pub_date");
  info.notes = text(doc, "notes");
  info.url = text(entry, "url");
  info.signature = text(entry, "signature");
  info.raw = doc;
  if (info.url.empty()) return error("the update " + version + " names no download address");
  return std::optional<UpdateInfo>(std::move(info));
}

void checkForUpdate(const UpdateChannel& channel, const FetchDocument& fetch,
                    std::function<void(Result<std::optional<UpdateInfo>>)> done) {
  const std::string endpoint = channel.endpoints.empty() ? std::string() : channel.endpoints.front();
  if (endpoint.empty() || channel.pubkey.empty()) return done(error(std::string(kNoUpdateChannel)));
  // The parsed key is not kept; parsing it now reports a bad key before anything is fetched.
  if (auto key = parsePublicKey(channel.pubkey); !key) return done(error("Update check failed: " + key.error()));
  if (auto allowed = checkTransport(endpoint, channel.loopbackHttp); !allowed)
    return done(error("Update check failed: " + allowed.error()));
  // The version and the callback are moved or copied into the lambda, because `channel` is a
  // reference that may be gone when the answer arrives.
  fetch(endpoint, [version = channel.currentVersion, done = std::move(done)](Result<std::string> body, int status) {
    if (!body) return done(error("Update check failed: " + body.error()));
    // 204 means No Content, so there is no document to parse and the answer is no update.
    if (status == 204) return done(std::optional<UpdateInfo>());
    auto update = evaluateRelease(*body, version, updateTarget());
    if (!update) return done(error("Update check failed: " + update.error()));
    done(std::move(update));
  });
}

Status DownloadLimit::announce(uint64_t size) {
  if (size > cap_)
    return error("the server announces " + std::to_string(size) + " bytes, more than the " + sizeText(cap_) +
                 " the updater accepts");
  announced_ = size;
  return {};
}

Status DownloadLimit::accept(uint64_t size) {
  // The total is stored only once it has passed both limits. With 100 bytes announced and 90
  // received, a block of 20 makes 110 and is refused, and `received_` stays at 90.
  const uint64_t total = received_ + size;
  if (announced_ && total > *announced_)
    return error("the server sent more than the " + std::to_string(*announced_) + " bytes it announced");
  if (total > cap_) return error("the download went past " + sizeText(cap_) + ", the most the updater accepts");
  received_ = total;
  return {};
}

Status DownloadLimit::finish(std::optional<std::string_view> brokenOff) const {
  const bool shortBody = announced_ && received_ < *announced_;
  // A `brokenOff` without text still counts as a failure. With no announced size a short body
  // cannot be noticed, so any length passes. A break at 40 of 100 bytes reads "the transfer broke
  // off after 40 of 100 bytes", then the reason.
  if (!brokenOff && !shortBody) return {};
  std::string text = "the transfer broke off after " + std::to_string(received_);
  if (announced_) text += " of " + std::to_string(*announced_);
  text += " bytes";
  if (brokenOff && !brokenOff->empty()) text += ": " + std::string(*brokenOff);
  return error(text);
}

nlohmann::json updateAnswer(const UpdateInfo& update, uint64_t id) {
  // Taken from the raw document, so the changelog keeps whatever JSON type it has there; when
  // missing it becomes null, as an empty date does.
  const auto changelog = update.raw.find("changelog");
  return {
      {"rid", id},
      {"version", update.version},
      {"currentVersion", update.currentVersion},
      {"date", update.date.empty() ? nlohmann::json(nullptr) : nlohmann::json(update.date)},
      {"body", update.notes},
      {"changelog", changelog == update.raw.end() ? nlohmann::json(nullptr) : *changelog},
      {"rawJson", update.raw},
  };
}

Status installExecutable(const MinisignKey& key, const fs::path& executable, std::string_view artifact,
                         std::string_view base64SignatureFile) {
  // Verification comes before the program file is touched, so a refused artifact leaves the
  // installed program as it was.
  if (auto verified = verifySignature(key, artifact, base64SignatureFile); !verified) return verified;
  struct stat info {};
  if (::stat(executable.c_str(), &info) != 0)
    return error("cannot find the program file " + executable.string());
  // The new file takes over the old one's permission bits, without which it might not be
  // executable; the mask drops the file type, turning 0100755 into 0755. Replacing by rename also
  // works while the program runs, as the process keeps the old file open.
  return writeFileAtomically(executable, artifact, unsigned(info.st_mode & 07777));
}

}  // namespace sv::services
