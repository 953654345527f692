#pragma once
// Finding the page file that answers a window's request.

#include <optional>
#include <string>

#include "config/application_context.h"

namespace sv::config {

// The file with exactly this key, or nullptr.
const EmbeddedFile* findPage(const EmbeddedPages& pages, std::string_view key);

// The key of the file that serves a request for `path`: the path itself, then the path with
// ".html", then with "/index.html" appended, then "/index.html". An empty path asks for
// "/index.html"; a path without its leading "/" gets one. None only when no file answers.
std::optional<std::string> resolvePagePath(const EmbeddedPages& pages, std::string path);

}  // namespace sv::config
