#pragma once
// The system's credential store: entries by service and user name.

#include <optional>
#include <string>

#include "common/result.h"

namespace sv::platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // none: no such entry (a success). Any other failure is the store's own error text.
  virtual Result<std::optional<std::string>> read(const std::string& service, const std::string& user) = 0;
  virtual Status write(const std::string& service, const std::string& user, const std::string& secret) = 0;
  // Deleting an entry that does not exist succeeds.
  virtual Status remove(const std::string& service, const std::string& user) = 0;
};

}  // namespace sv::platform
