#pragma once
// Absolute URLs of the compiled-in settings (development server, update endpoint).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace sv::config {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case; an IPv6 address keeps its brackets
  std::optional<uint16_t> port;
  std::string path;   // "/" at least
  std::string query;  // without '?'; empty when none
  friend bool operator==(const Url&, const Url&) = default;
};

// scheme "://" host [":" port] [path] ["?" query]; no user information, no fragment.
Result<Url> parseUrl(std::string_view text);
std::string toString(const Url& url);

}  // namespace sv::config
