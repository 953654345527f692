/*
 * Reads version texts into SemanticVersion and ranks two of them. parseSemanticVersion cuts the
 * text from the right, build metadata first, then pre-release, and leaves three numbers; the first
 * failed check ends it with an error. compareVersions relies on those checks: its identifier
 * comparison is right only for texts without leading zeros or empty parts.
 */
#include "config/semver.h"

#include <cctype>
#include <vector>

namespace sv::config {
namespace {

bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// Keeps empty parts, so "1..2" yields three and the callers can refuse the empty one.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

Result<uint64_t> parseNumber(std::string_view s, const char* what) {
  if (!isDigits(s)) return error(std::string("invalid ") + what + " number: \"" + std::string(s) + "\"");
  if (s.size() > 1 && s[0] == '0') return error(std::string(what) + " number has a leading zero");
  uint64_t v = 0;
  for (char c : s) {
    uint64_t d = uint64_t(c - '0');
    // Tests before multiplying, as uint64_t would wrap silently. With v = 1844674407370955161 a
    // final 5 still fits and gives UINT64_MAX; a final 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return error(std::string(what) + " number is too large");
    v = v * 10 + d;
  }
  return v;
}

Status checkIdentifiers(std::string_view s, bool numericNoLeadingZero, const char* what) {
  for (auto id : split(s, '.')) {
    if (id.empty()) return error(std::string("empty identifier in ") + what);
    for (char c : id) {
      if (!isIdentifierChar(c)) return error(std::string("invalid character in ") + what);
    }
    // Only the pre-release asks for this: "001" passes as build metadata but not as a pre-release.
    if (numericNoLeadingZero && isDigits(id) && id.size() > 1 && id[0] == '0')
      return error(std::string("numeric identifier with a leading zero in ") + what);
  }
  return {};
}

int compareIdentifier(std::string_view a, std::string_view b) {
  bool an = isDigits(a), bn = isDigits(b);
  if (an && bn) {
    // Without leading zeros the longer number is the larger, so "9" ranks below "10" and numbers
    // of any length compare without overflow.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (an != bn) return an ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

Result<SemanticVersion> parseSemanticVersion(std::string_view text) {
  SemanticVersion v;
  std::string_view core = text;
  // The plus must go first, because build metadata may hold dashes: "1.0.0+a-b" has no
  // pre-release.
  if (size_t plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
    if (auto ok = checkIdentifiers(v.build, false, "build metadata"); !ok) return Error{ok.error()};
  }
  if (size_t dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
    if (auto ok = checkIdentifiers(v.pre, true, "pre-release"); !ok) return Error{ok.error()};
  }
  auto parts = split(core, '.');
  if (parts.size() != 3) return error("expected major.minor.patch in \"" + std::string(text) + "\"");
  auto major = parseNumber(parts[0], "major");
  if (!major) return Error{major.error()};
  auto minor = parseNumber(parts[1], "minor");
  if (!minor) return Error{minor.error()};
  auto patch = parseNumber(parts[2], "patch");
  if (!patch) return Error{patch.error()};
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compareVersions(const SemanticVersion& a, const SemanticVersion& b) {
  for (auto [x, y] :
       {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // Settled before splitting, since an empty text would split into one empty identifier.
  if (a.pre.empty() || b.pre.empty()) {
    if (a.pre.empty() == b.pre.empty()) return 0;
    return a.pre.empty() ? 1 : -1;
  }
  auto ai = split(a.pre, '.'), bi = split(b.pre, '.');
  for (size_t i = 0; i < ai.size() && i < bi.size(); ++i) {
    if (int c = compareIdentifier(ai[i], bi[i]); c != 0) return c;
  }
  // All shared identifiers are equal, so the longer list wins: "alpha" ranks below "alpha.1".
  if (ai.size() == bi.size()) return 0;
  return ai.size() < bi.size() ? -1 : 1;
}

}  // namespace sv::config
