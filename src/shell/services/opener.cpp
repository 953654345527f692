/*
 * Asks the scope first and returns its refusal unchanged; an admitted address goes to the
 * launcher, whose status becomes the result.
 */
#include "shell/services/opener.h"

namespace sv::services {

Status openUrl(const UrlScope& scope, const UrlLauncher& launch, const std::string& url,
               const std::optional<std::string>& with) {
  if (auto admitted = scope.admit(url, with.has_value()); !admitted) return admitted;
  if (!launch) return error("no handler for addresses is available");
  return launch(url);
}

}  // namespace sv::services
