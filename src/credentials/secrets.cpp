// The three secret commands. Each checks the name, then makes exactly one call on the
// credential store: nothing is cached or retried, and a missing entry is no error.
#include "credentials/secrets.h"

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

// The length of UTF-8 text in UTF-16 code units; none when the bytes are not strict UTF-8
// (overlong forms, surrogates and values past U+10FFFF are refused).
std::optional<std::size_t> utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t code;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
      return std::nullopt;
    units += code >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace

Result<std::optional<std::string>> secret_get(platform::CredentialStore& store, const std::string& name) {
  if (!validName(name)) return error("invalid secret name");
  return store.read(kService, name);
}

Status secret_set(platform::CredentialStore& store, const std::string& name, const std::string& value) {
  if (!validName(name)) return error("invalid secret name");
  const std::optional<std::size_t> units = utf16Units(value);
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
