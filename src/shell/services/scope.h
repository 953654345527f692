#pragma once
// What the file service and the URL opener may touch: paths below the application's local data
// folder, and addresses of the opener's patterns.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace sv::services {

// Whole-text wildcard match. '*' is any run of characters; in a path pattern a single '*' stays
// within one folder name and "**" crosses folders.
bool globMatch(std::string_view pattern, std::string_view text, bool pathPattern);

// Resolves a path the way the system will when it opens it: "." and ".." parts and every
// symbolic link on the way (also a dangling one) are followed; parts that do not exist yet are
// joined as written. `path` must be absolute.
Result<std::filesystem::path> resolvePhysically(const std::filesystem::path& path);

class FileScope {
 public:
  // `localData` is created when missing. Patterns may begin with "$APPLOCALDATA".
  static Result<FileScope> create(const std::filesystem::path& localData, std::vector<std::string> allow,
                                  std::vector<std::string> deny = {});

  // The file a page names: relative to the local data folder, absolute, or beginning with
  // "$APPLOCALDATA". Answers the resolved path, or "forbidden path: " and the page's path
  // joined to its base folder when the path, written out or followed through links, leaves
  // the scope.
  Result<std::filesystem::path> resolve(std::string_view pagePath) const;

  const std::filesystem::path& localData() const { return root_; }

 private:
  bool admits(const std::string& absolute) const;
  std::filesystem::path root_;  // canonical
  std::vector<std::string> allow_, deny_;
};

class UrlScope {
 public:
  UrlScope(std::vector<std::string> allow, std::vector<std::string> deny = {})
      : allow_(std::move(allow)), deny_(std::move(deny)) {}

  // Letter case counts. A call that names a program to open with is refused: the patterns
  // admit the system's default handler only.
  Status admit(std::string_view url, bool namesProgram = false) const;

 private:
  std::vector<std::string> allow_, deny_;
};

}  // namespace sv::services
