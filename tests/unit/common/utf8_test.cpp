// The shared UTF-8 reading: what counts as broken, and the UTF-16 length of what is not.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/utf8.h"

namespace sv::utf8 {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::optional<size_t> units;  // none: broken
};

TEST(Utf8, ValidatesStrictlyAndCountsUtf16Units) {
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii", "abc", 3},
      {"two bytes", "\xC3\xA4", 1},
      {"three bytes", "\xE2\x82\xAC", 1},
      {"four bytes: a surrogate pair", "\xF0\x9F\x98\x80", 2},
      {"mixed", "a\xC3\xA4\xF0\x9F\x98\x80", 4},
      {"highest code point", "\xF4\x8F\xBF\xBF", 2},
      {"overlong two-byte", "\xC0\xAF", std::nullopt},
      {"overlong three-byte", "\xE0\x80\xAF", std::nullopt},
      {"surrogate", "\xED\xA0\x80", std::nullopt},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"lone continuation", "\x80", std::nullopt},
      {"cut short at the end", "a\xE2\x82", std::nullopt},
      {"bad continuation", "\xE2\x28\xA1", std::nullopt},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16Units(c.bytes), c.units) << c.name;
    EXPECT_EQ(valid(c.bytes), c.units.has_value()) << c.name;
  }
}

TEST(Utf8, DecodesOneCodePointAndLeavesTheIndexOnABrokenOne) {
  const std::string text = "\xC3\xA4\xFF" "b";
  size_t i = 0;
  EXPECT_EQ(decode(text, i), std::optional<char32_t>(0xE4));
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(decode(text, i), std::nullopt);
  EXPECT_EQ(i, 2u);
  i = 3;
  EXPECT_EQ(decode(text, i), std::optional<char32_t>(U'b'));
  EXPECT_EQ(i, 4u);
}

TEST(Utf8, EncodesEachLength) {
  std::string out;
  for (char32_t cp : {char32_t(0x41), char32_t(0xE4), char32_t(0x20AC), char32_t(0x1F600)}) append(out, cp);
  EXPECT_EQ(out, "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace sv::utf8
