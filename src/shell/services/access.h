#pragma once
// The shell's permission check: whether a window may call a service command.

#include <string>
#include <string_view>

#include "config/application_context.h"

namespace sv::services {

inline constexpr std::string_view kServicePrefix = "plugin:";

// True when a grant names the command for a window whose label matches one of its patterns
// (whole-label wildcards, '*' for any run of characters).
bool admitServiceCall(const config::PermissionGrants& grants, std::string_view command,
                      std::string_view windowLabel);

std::string aclRefusal(std::string_view command);

}  // namespace sv::services
