/*
 * Rewrites text and returns a new string from each call, with no state kept between calls. Line
 * breaks are unified in two passes, first "\r\n" and then lone '\r'. The UTF-8 functions step
 * through their input with decodeAt, which turns a broken byte into U+FFFD and moves on.
 */
#include "insertion/text.h"

#include "common/utf8.h"

#include <cstdint>

namespace sv::insertion {

std::string normalize_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string normalizeText(std::string_view text) {
  // Pairs go first, so "a\r\nb" gets one '\n'; turning each '\r' into '\n' straight away would
  // give two.
  std::string out = normalize_line_breaks(text);
  for (char& c : out) {
    if (c == '\r') c = '\n';
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Expects bare '\n' breaks: an existing "\r\n" would come out as "\r\r\n".
std::string withCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

size_t countCodePoints(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count
    // once.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

namespace {

// Decodes one code point at `i`; an invalid sequence yields U+FFFD and consumes one byte.
char32_t decodeAt(std::string_view s, size_t& i) {
  if (auto cp = utf8::decode(s, i)) return *cp;
  ++i;
  return utf8::kReplacement;
}

using utf8::append;

}  // namespace

std::string toValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) append(out, decodeAt(bytes, i));
  return out;
}

std::string cutToUtf16Units(std::string_view utf8, size_t maxUnits) {
  std::string out;
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = decodeAt(utf8, i);
    const size_t need = cp >= 0x10000 ? 2 : 1;
    // With maxUnits 2, "a" followed by a character above U+FFFF would need 3 units, so the result
    // is "a" and U+FFFD; with maxUnits 1 it is "a" alone.
    if (units + need > maxUnits) {
      // Only the high surrogate fits: it stands alone and reads as U+FFFD.
      if (units < maxUnits) append(out, utf8::kReplacement);
      break;
    }
    append(out, cp);
    units += need;
  }
  return out;
}

std::string fileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace sv::insertion
