/*
 * Converts text between ISO 8859-1 and UTF-8 one character at a time.
 */
#include "platform/x11/latin1_x11.h"

#include "common/utf8.h"

namespace sv::x11 {

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // Unsigned, so that byte 0xE9 becomes code point U+00E9, its meaning in ISO 8859-1, and not a
  // negative number.
  for (unsigned char c : latin1) utf8::append(out, c);
  return out;
}

std::string utf8ToLatin1(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (const auto cp = utf8::decode(utf8, i)) {
      out += *cp <= 0xFF ? static_cast<char>(*cp) : '?';
    } else {
      out += '?';
      utf8::skipBroken(utf8, i);
    }
  }
  return out;
}

}  // namespace sv::x11
