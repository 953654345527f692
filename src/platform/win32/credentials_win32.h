#pragma once
// The Windows Credential Manager as the credential store. An entry is a generic credential
// whose target name is the user name, a '.', and the service name ("groq-api-key.Sottovox"),
// with the user name in its user-name field, persisted for the user's later log-ons too, and
// the secret as UTF-16LE text without a terminating zero, at most 2,560 bytes. Keys stored
// by an earlier installation in that form are found again.

#include <memory>

#include "platform/credentials.h"

namespace sv::win32 {

class Win32CredentialStore : public platform::CredentialStore {
 public:
  Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override;
  Status write(const std::string& service, const std::string& user, const std::string& secret) override;
  Status remove(const std::string& service, const std::string& user) override;
};

}  // namespace sv::win32
