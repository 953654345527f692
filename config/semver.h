#pragma once
// Semantic versions (major.minor.patch[-pre][+build]) as the updater compares them.

#include <string_view>

#include "common/result.h"
#include "config/application_context.h"

namespace sv::config {

// Strict form: no leading zeros in numeric parts, identifiers of [0-9A-Za-z-], no empty ones.
Result<SemanticVersion> parseSemanticVersion(std::string_view text);

// Precedence: <0, 0 or >0. Build metadata does not count; a pre-release ranks below its release.
int compareVersions(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace sv::config
