/*
 * Decides which files and addresses a page may reach. A page's path is made absolute, checked as
 * text, followed through its links and checked again, and only the followed path is returned.
 * Files and addresses share one wildcard matcher and one rule: deny patterns win, and what no
 * allow pattern matches is refused. The data folder is stored in canonical form, so that followed
 * paths can be compared with it as text.
 */
#include "shell/services/scope.h"

#include <system_error>

namespace sv::services {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLocalData = "$APPLOCALDATA";
constexpr int kMaxLinks = 40;  // as the system's own limit on links followed in one lookup

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Walks the path part by part while current holds the part already followed. With /a/l linking to
// ../b, "/a/l/x" becomes /a/../b, then /b, then /b/x. The link counter is shared by the nested
// calls, so links that form a circle end in an error.
Result<fs::path> follow(const fs::path& path, int& links) {
  fs::path current = path.root_path();
  bool missing = false;  // below a part that does not exist, nothing else can
  for (const fs::path& part : path.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // Links before this point are already replaced, so this is the real parent: if /a/l leads to
      // /b/c, "/a/l/.." is /b, not /a. The parent of the root is the root.
      current = current.parent_path();
      continue;
    }
    fs::path next = current / part;
    if (missing) {
      current = std::move(next);
      continue;
    }
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(next, ec);
    // A missing part is no error, because a file that is about to be created must resolve too.
    if (ec || !fs::exists(st)) {
      missing = true;
      current = std::move(next);
      continue;
    }
    if (fs::is_symlink(st)) {
      if (++links > kMaxLinks) return error("too many levels of symbolic links: " + path.string());
      fs::path target = fs::read_symlink(next, ec);
      if (ec) return error("cannot read the link " + next.string() + ": " + ec.message());
      // A relative target starts at the folder that holds the link, which is current, not next.
      auto resolved = follow(target.is_absolute() ? target : current / target, links);
      if (!resolved) return resolved;
      current = std::move(*resolved);
      continue;
    }
    current = std::move(next);
  }
  return current;
}

// "/a/b/" becomes "/a/b", so both spellings meet the same patterns; a lone "/" is kept.
std::string withoutTrailingSeparator(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

// Fills a table of tokens against text positions from the back, keeping two rows. The work grows
// with pattern length times text length, however many stars there are.
bool globMatch(std::string_view pattern, std::string_view text, bool pathPattern) {
  // Tokens: a character, '*' (within a folder name in a path pattern) or "**" (anything).
  enum class Kind { Char, Star, AnyRun };
  struct Token {
    Kind kind;
    char c;
  };
  std::vector<Token> tokens;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '*') {
      tokens.push_back({Kind::Char, pattern[i]});
      continue;
    }
    size_t run = 1;
    while (i + 1 < pattern.size() && pattern[i + 1] == '*') ++i, ++run;
    tokens.push_back({run > 1 || !pathPattern ? Kind::AnyRun : Kind::Star, '*'});
  }
  // next[j]: the tokens after the current one match text[j..]; rows from the pattern's end.
  std::vector<char> next(text.size() + 1, 0), cur(text.size() + 1, 0);
  // With no tokens left, only the empty rest of the text matches.
  next[text.size()] = 1;
  for (size_t t = tokens.size(); t-- > 0;) {
    const Token& tok = tokens[t];
    // Runs downwards because the star cases read cur[j + 1], which must already belong to this
    // row.
    for (size_t j = text.size() + 1; j-- > 0;) {
      const bool more = j < text.size();
      switch (tok.kind) {
        case Kind::Char:
          cur[j] = more && text[j] == tok.c && next[j + 1];
          break;
        case Kind::Star:
          // The star either takes nothing or takes one more character and stays. In a path pattern
          // "*.js" matches "a.js" but not "d/a.js", which needs "**.js".
          cur[j] = next[j] || (more && text[j] != '/' && cur[j + 1]);
          break;
        case Kind::AnyRun:
          cur[j] = next[j] || (more && cur[j + 1]);
          break;
      }
    }
    // The finished row becomes next, so the answer for the whole text ends up in next[0], even for
    // an empty pattern.
    std::swap(cur, next);
  }
  return next[0];
}

Result<fs::path> resolvePhysically(const fs::path& path) {
  if (!path.is_absolute()) return error("not an absolute path: " + path.string());
  int links = 0;
  return follow(path, links);
}

Result<FileScope> FileScope::create(const fs::path& localData, std::vector<std::string> allow,
                                    std::vector<std::string> deny) {
  std::error_code ec;
  // The folder is created first because canonical() fails on a path that does not exist.
  fs::create_directories(localData, ec);
  if (ec)
    return error("cannot create the application's local data folder " + localData.string() + ": " +
                 ec.message());
  fs::path root = fs::canonical(localData, ec);
  if (ec)
    return error("cannot resolve the application's local data folder " + localData.string() + ": " +
                 ec.message());
  FileScope scope;
  scope.root_ = std::move(root);
  scope.allow_ = std::move(allow);
  scope.deny_ = std::move(deny);
  return scope;
}

bool FileScope::admits(const std::string& absolute) const {
  const std::string root = root_.string();
  auto matches = [&](const std::string& pattern) {
    if (startsWith(pattern, kLocalData))
      return startsWith(absolute, root) && globMatch(std::string_view(pattern).substr(kLocalData.size()),
                                                     std::string_view(absolute).substr(root.size()), true);
    return globMatch(pattern, absolute, true);
  };
  for (const auto& p : deny_)
    if (matches(p)) return false;
  for (const auto& p : allow_)
    if (matches(p)) return true;
  return false;
}

Result<fs::path> FileScope::resolve(std::string_view pagePath) const {
  if (pagePath.empty()) return error("a file path is required");
  // Three spellings are accepted: "$APPLOCALDATA/x", an absolute path, and "x" relative to the
  // data folder.
  std::string joined;
  if (startsWith(pagePath, kLocalData))
    joined = root_.string() + std::string(pagePath.substr(kLocalData.size()));
  else if (pagePath.front() == '/')
    joined = std::string(pagePath);
  else
    joined = (root_ / fs::path(std::string(pagePath))).string();

  const std::string forbidden = "forbidden path: " + joined;
  // Both the path as written and the file it leads to must lie in the scope.
  if (!admits(withoutTrailingSeparator(fs::path(joined).lexically_normal().string())))
    return error(forbidden);
  // Follows the joined path and not the normalized one, since removing "l/.." as text gives
  // another place when l is a link.
  auto physical = resolvePhysically(fs::path(joined));
  if (!physical) return error(forbidden);
  if (!admits(withoutTrailingSeparator(physical->string()))) return error(forbidden);
  // Callers get the path that passed the second check, not the page's spelling.
  return fs::path(withoutTrailingSeparator(physical->string()));
}

Status UrlScope::admit(std::string_view url, bool namesProgram) const {
  const std::string refusal = "Not allowed to open url " + std::string(url);
  // A named program is refused before any pattern is looked at.
  if (namesProgram) return error(refusal);
  // Path mode is off, so '*' in an address pattern also covers '/'.
  for (const auto& p : deny_)
    if (globMatch(p, url, false)) return error(refusal);
  for (const auto& p : allow_)
    if (globMatch(p, url, false)) return Status();
  return error(refusal);
}

}  // namespace sv::services
