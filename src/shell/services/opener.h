#pragma once
// The URL opener: an address that its scope admits goes to the system's default handler, as one
// argument; nothing else is ever started.

#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "shell/services/scope.h"

namespace sv::services {

// Starts the system's handler for one address (xdg-open in the program; a recorder in tests).
using UrlLauncher = std::function<Status(const std::string& url)>;

// `with` is a program the page asks to open with; the scope admits none.
Status openUrl(const UrlScope& scope, const UrlLauncher& launch, const std::string& url,
               const std::optional<std::string>& with = std::nullopt);

}  // namespace sv::services
