/*
 * Splits an absolute URL into scheme, host, port, path and query, and puts it together again.
 * parseUrl works from left to right, cutting off each part and checking its characters, and
 * returns an error at the first check that fails. User information and fragments are refused.
 * Since parsing lower-cases scheme and host and fills in an empty path, toString gives a
 * normalised text, not always the one that came in.
 */
#include "config/url.h"

#include <algorithm>
#include <cctype>

namespace sv::config {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

bool isHostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isPathChar(char c) {
  // Printable ASCII without blanks, quotes, angle brackets and the fragment mark.
  return c > 0x20 && c < 0x7f && c != '"' && c != '<' && c != '>' && c != '#' && c != '\\' && c != '`' &&
         c != '{' && c != '}' && c != '|' && c != '^';
}

}  // namespace

Result<Url> parseUrl(std::string_view text) {
  Url url;
  size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0)
    return error("URL without a scheme: \"" + std::string(text) + "\"");
  std::string_view scheme = text.substr(0, sep);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0])) ||
      !std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      }))
    return error("invalid URL scheme: \"" + std::string(scheme) + "\"");
  url.scheme = lower(scheme);

  std::string_view rest = text.substr(sep + 3);
  size_t authorityEnd = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest = authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
  if (authority.find('@') != std::string_view::npos)
    return error("URL with user information is not supported");

  std::string_view host = authority, port;
  // An IPv6 address holds colons itself, so the port is looked for only after the closing bracket;
  // the brackets stay part of the host.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return error("unclosed IPv6 address in URL");
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return error("invalid text after the IPv6 address in URL");
      port = after.substr(1);
    }
    if (!std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        }))
      return error("invalid IPv6 address in URL");
  } else {
    if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (!std::all_of(host.begin(), host.end(), isHostChar)) return error("invalid host in URL");
  }
  if (host.empty() || host == "[]") return error("URL without a host");
  url.host = lower(host);

  if (port.data() != nullptr) {
    // Five digits at most keep std::stoul within its range; 65536 to 99999 are refused next.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit))
      return error("invalid port in URL");
    unsigned long value = std::stoul(std::string(port));
    if (value > 65535) return error("port out of range in URL");
    url.port = uint16_t(value);
  }

  if (rest.find('#') != std::string_view::npos) return error("URL with a fragment is not supported");
  size_t q = rest.find('?');
  std::string_view path = rest.substr(0, q);
  if (q != std::string_view::npos) url.query = std::string(rest.substr(q + 1));
  if (!std::all_of(path.begin(), path.end(), isPathChar) ||
      !std::all_of(url.query.begin(), url.query.end(), isPathChar))
    return error("invalid character in URL");
  url.path = path.empty() ? "/" : std::string(path);
  return url;
}

std::string toString(const Url& url) {
  std::string out = url.scheme + "://" + url.host;
  if (url.port) out += ":" + std::to_string(*url.port);
  out += url.path;
  // A bare "?" leaves an empty query, so it is dropped from the printed text.
  if (!url.query.empty()) out += "?" + url.query;
  return out;
}

}  // namespace sv::config
