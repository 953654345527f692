/*
 * Turns UTF-8 bytes into code points and back. decodeLoose reads a sequence by its bit pattern,
 * decode adds the range checks, and utf16Units and valid run decode over a whole text. The caller
 * owns the index: the decoders move it only on success, and skipBroken gets a caller past what
 * they refuse.
 */
#include "common/utf8.h"

namespace sv::utf8 {

namespace {

// The length of the sequence a byte starts: 1 to 4, or 0 for a continuation byte or one that
// starts nothing.
std::size_t announced(unsigned char b0) {
  if (b0 < 0x80) return 1;
  if ((b0 & 0xE0) == 0xC0) return 2;
  if ((b0 & 0xF0) == 0xE0) return 3;
  if ((b0 & 0xF8) == 0xF0) return 4;
  return 0;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::optional<char32_t> decodeLoose(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t len = announced(b0);
  // Checked before the loop, so s[i + k] stays inside the text; i itself must already be below
  // s.size().
  if (len == 0 || i + len > s.size()) return std::nullopt;
  if (len == 1) {
    ++i;
    return b0;
  }
  // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2 to 4. E2 82 AC
  // gives 0x2, then 0x82, then 0x20AC.
  char32_t cp = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (!continuation(b)) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  i += len;
  return cp;
}

std::optional<char32_t> decode(std::string_view s, std::size_t& i) {
  std::size_t next = i;
  const auto cp = decodeLoose(s, next);
  if (!cp) return std::nullopt;
  // The smallest value each length may carry; below it the form is overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 spells 0 in two bytes, below kMin[2] = 0x80, and is refused; i has not moved yet.
  if (*cp < kMin[next - i] || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return std::nullopt;
  i = next;
  return cp;
}

void skipBroken(std::string_view s, std::size_t& i) {
  const std::size_t len = announced(static_cast<unsigned char>(s[i]));
  const std::size_t end = i + (len == 0 ? 1 : len);
  // One byte is passed in any case, so a caller's loop advances. E2 82 41 moves i by two and
  // leaves 41 to be read by itself.
  ++i;
  while (i < end && i < s.size() && continuation(static_cast<unsigned char>(s[i]))) ++i;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool valid(std::string_view text) { return utf16Units(text).has_value(); }

std::optional<std::size_t> utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = decode(text, i);
    if (!cp) return std::nullopt;
    // Code points from U+10000 up take a surrogate pair in UTF-16.
    units += *cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

}  // namespace sv::utf8
