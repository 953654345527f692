/*
 * Looks up built pages by exact key, with fallbacks that let an unknown path still reach the start
 * page.
 */
#include "config/embedded_pages.h"

namespace sv::config {

const EmbeddedFile* findPage(const EmbeddedPages& pages, std::string_view key) {
  for (const auto& file : pages.files) {
    if (file.path == key) return &file;
  }
  return nullptr;
}

std::optional<std::string> resolvePagePath(const EmbeddedPages& pages, std::string path) {
  if (path.empty()) path = "index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  // With only "/index.html" present, "settings" fails three times, then gets "/index.html".
  for (std::string candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (findPage(pages, candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace sv::config
