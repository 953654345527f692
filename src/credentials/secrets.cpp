// The three secret commands. Each checks the name, then makes exactly one call on the
// credential store: nothing is cached or retried, and a missing entry is no error.
#include "credentials/secrets.h"

#include "common/utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sv::credentials {
namespace {

constexpr const char* kService = "Sottovox";
constexpr std::string_view kSuffix = "-api-key";
constexpr std::size_t kMinNameBytes = 8;
constexpr std::size_t kMaxNameBytes = 40;
// Keys are stored as UTF-16 text of at most 2,560 bytes, so every platform's store can hold
// them and a key saved here is never cut on another.
constexpr std::size_t kMaxValueUnits = 1280;

bool validName(std::string_view name) {
  if (name.size() < kMinNameBytes || name.size() > kMaxNameBytes) return false;
  if (name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  for (char c : name) {
    if (c != '-' && (c < 'a' || c > 'z')) return false;
  }
  return true;
}

}  // namespace

Result<std::optional<std::string>> secret_get(platform::CredentialStore& store, const std::string& name) {
  if (!validName(name)) return error("invalid secret name");
  return store.read(kService, name);
}

Status secret_set(platform::CredentialStore& store, const std::string& name, const std::string& value) {
  if (!validName(name)) return error("invalid secret name");
  const std::optional<std::size_t> units = utf8::utf16Units(value);
  if (!units) return error("The key is not valid UTF-8 text and was not stored");
  if (*units > kMaxValueUnits)
    return error("The key is too long to store: " + std::to_string(*units) +
                 " UTF-16 code units, the credential store holds at most " + std::to_string(kMaxValueUnits) +
                 " (2560 bytes)");
  return store.write(kService, name, value);
}

Status secret_delete(platform::CredentialStore& store, const std::string& name) {
  if (!validName(name)) return error("invalid secret name");
  return store.remove(kService, name);
}

}  // namespace sv::credentials
