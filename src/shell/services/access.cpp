/*
 * Admits a service call when one grant has both the exact command name and a pattern for the
 * window's label; without grants it refuses every call.
 */
#include "shell/services/access.h"

#include <algorithm>

#include "shell/services/scope.h"

namespace sv::services {

bool admitServiceCall(const config::PermissionGrants& grants, std::string_view command,
                      std::string_view windowLabel) {
  return std::any_of(grants.grants.begin(), grants.grants.end(), [&](const config::CommandGrant& g) {
    // Path mode is off, so '*' in a label pattern also runs across '/'.
    return g.command == command &&
           std::any_of(g.windows.begin(), g.windows.end(),
                       [&](const std::string& pattern) { return globMatch(pattern, windowLabel, false); });
  });
}

std::string aclRefusal(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace sv::services
