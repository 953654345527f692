// How the X11 layer reads the bytes of a text it types or converts: well-formed UTF-8, and each
// kind of broken input (cut short, overlong, surrogate, past U+10FFFF, stray bytes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/input_x11.h"
#include "platform/x11/latin1_x11.h"

namespace sv::x11::test {
namespace {

// Each byte that cannot be part of a complete sequence becomes one U+FFFD, and reading resumes at
// the very next byte: E2 28 A1 gives U+FFFD, "(", U+FFFD.
TEST(TypedText, WellFormedAndBrokenBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> typed;
  };
  // Literals such as "\x80" "b" are split because a hex escape would otherwise swallow the
  // following letter as another digit. F4 90 80 80 spells (4 << 18) | (0x10 << 12) = 0x110000,
  // which is passed on although it lies past the last code point.
  const Case cases[] = {
      {"empty", "", {}},
      {"each length", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", {0x61, 0xE4, 0x20AC, 0x1F600}},
      {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"lone continuation", "\x80" "b", {0xFFFD, 0x62}},
      {"byte that leads nothing", "\xFF" "a", {0xFFFD, 0x61}},
      {"five-byte lead", "\xF8\x88", {0xFFFD, 0xFFFD}},
      {"bad continuation", "\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}},
      {"two-byte lead before ASCII", "\xC3" "A", {0xFFFD, 0x41}},
      {"cut short at the end", "a\xE2\x82", {0x61, 0xFFFD, 0xFFFD}},
      {"four bytes cut short", "\xF0\x9F\x98", {0xFFFD, 0xFFFD, 0xFFFD}},
      // Well-formed but not valid: typed as spelled.
      {"overlong two-byte", "\xC0\xAF", {0x2F}},
      {"overlong NUL", "\xC0\x80", {0x00}},
      {"overlong three-byte", "\xE0\x80\xAF", {0x2F}},
      {"surrogate", "\xED\xA0\x80", {0xD800}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0x110000}},
      {"highest four-byte form", "\xF7\xBF\xBF\xBF", {0x1FFFFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(codePointsToType(c.bytes), c.typed) << c.name;
}

TEST(Latin1, FromUtf8) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string latin1;
  };
  // C3 A9 is (3 << 6) | 0x29 = 0xE9. The overlong C1 81 would spell "A" but must come out as "?".
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "abc", "abc"},
      {"Latin-1 letters", "caf\xC3\xA9 \xC2\xA0\xC3\xBF", "caf\xE9 \xA0\xFF"},
      {"beyond Latin-1", "\xC4\x80\xE2\x82\xAC\xF0\x9F\x98\x80x", "???x"},
      {"lone continuations", "\x80\x80", "??"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", "?????"},
      {"overlong two-byte", "\xC1\x81z", "?z"},
      {"overlong three-byte", "\xE0\x80\xAF", "?"},
      {"surrogate", "\xED\xA0\x80", "?"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "?"},
      {"cut short at the end", "a\xE2\x82", "a?"},
      {"two-byte lead cut short", "\xC3", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToLatin1(c.utf8), c.latin1) << c.name;
}

// The byte that breaks a sequence is not consumed with it: after the broken C2, C3 A9 still reads
// as 0xE9.
TEST(Latin1, ABrokenSequenceEndsAtTheFirstByteThatCannotContinueIt) {
  EXPECT_EQ(utf8ToLatin1("\xC3" "A"), "?A");
  EXPECT_EQ(utf8ToLatin1("\xC2\xC3\xA9"), "?\xE9");
  EXPECT_EQ(utf8ToLatin1("\xE2" "ab"), "?ab");
  EXPECT_EQ(utf8ToLatin1("\xE2\x82" "A\xF0\x9F" "b"), "?A?b");
}

TEST(Latin1, ToUtf8) {
  EXPECT_EQ(latin1ToUtf8(""), "");
  // 0x7F is the last value kept as one byte; 0x80 becomes C2 80 and 0xFF becomes C3 BF.
  EXPECT_EQ(latin1ToUtf8("caf\xE9 \x7F\x80\xA0\xFF"), "caf\xC3\xA9 \x7F\xC2\x80\xC2\xA0\xC3\xBF");
}

}  // namespace
}  // namespace sv::x11::test
