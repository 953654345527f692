#pragma once
// The three secret commands over the system's credential store.

#include <optional>
#include <string>

#include "common/result.h"
#include "platform/credentials.h"

namespace sv::credentials {

Result<std::optional<std::string>> secret_get(platform::CredentialStore& store, const std::string& name);
Status secret_set(platform::CredentialStore& store, const std::string& name, const std::string& value);
Status secret_delete(platform::CredentialStore& store, const std::string& name);

}  // namespace sv::credentials
