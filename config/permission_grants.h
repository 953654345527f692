#pragma once
// The pages' permission grants: which service commands each window may call, the numbered
// command scopes of the core services, and the global scopes of file access and the URL opener.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/application_context.h"

namespace sv::config {

// The folder placeholder of the file scope; the shell replaces it with the application's local
// data folder before it matches a path.
inline constexpr std::string_view kAppLocalData = "$APPLOCALDATA";

// One granted command; `scope` is the number of its scoped entry, 0 when it has none.
struct GrantedCommand {
  std::string_view service;
  std::string_view command;
  uint64_t scope = 0;
};

// Every granted command (140), grouped by service.
const std::vector<GrantedCommand>& grantedCommands();

// The labels every grant admits, in this order.
const std::vector<std::string>& grantedWindows();

// The complete table as the context carries it: for each command a plain entry, and for the
// commands of the core services a second entry with their scope number; entries ordered by name.
PermissionGrants permissionGrants();

}  // namespace sv::config
