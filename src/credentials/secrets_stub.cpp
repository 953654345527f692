// Placeholder bodies until the credential commands land; replaced by the real ones.
#include "credentials/secrets.h"

namespace sv::credentials {
Result<std::optional<std::string>> secret_get(platform::CredentialStore&, const std::string&) {
  return error("not available yet");
}
Status secret_set(platform::CredentialStore&, const std::string&, const std::string&) { return error("not available yet"); }
Status secret_delete(platform::CredentialStore&, const std::string&) { return error("not available yet"); }
}  // namespace sv::credentials
