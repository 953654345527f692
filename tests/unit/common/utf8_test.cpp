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

// One table drives both functions, so they must agree: utf16Units gives a count exactly when valid
// says yes. "mixed" adds up to 1 + 1 + 2 = 4 units, as only code points above U+FFFF need a
// surrogate pair.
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
  // The literal is split because "\xFFb" would be read as one hex escape. The bytes are C3 A4 FF
  // 62.
  const std::string text = "\xC3\xA4\xFF" "b";
  size_t i = 0;
  EXPECT_EQ(decode(text, i), std::optional<char32_t>(0xE4));
  EXPECT_EQ(i, 2u);
  EXPECT_EQ(decode(text, i), std::nullopt);
  // A failed decode does not advance, so a caller that loops must step over the bad byte itself,
  // as the next line does.
  EXPECT_EQ(i, 2u);
  i = 3;
  EXPECT_EQ(decode(text, i), std::optional<char32_t>(U'b'));
  EXPECT_EQ(i, 4u);
}

// Loose decoding checks only the shape, a lead byte followed by enough continuation bytes, and not
// the value. C0 AF therefore yields 0x2F, and surrogates or values past U+10FFFF come out as they
// are. Where the shape is wrong, the index stays at 0.
TEST(Utf8, LooseDecodingTakesEveryWellFormedSequenceAsSpelled) {
  struct Loose {
    const char* name;
    std::string bytes;
    std::optional<char32_t> cp;  // none: not well formed
    size_t next;                 // where `i` is afterwards
  };
  const Loose cases[] = {
      {"ascii", "a", 0x61, 1},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"overlong two-byte", "\xC0\xAF", 0x2F, 2},
      {"overlong three-byte", "\xE0\x80\xAF", 0x2F, 3},
      {"surrogate", "\xED\xA0\x80", 0xD800, 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0x110000, 4},
      {"highest four-byte form", "\xF7\xBF\xBF\xBF", 0x1FFFFF, 4},
      {"lone continuation", "\x80", std::nullopt, 0},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt, 0},
      {"cut short", "\xE2\x82", std::nullopt, 0},
      {"bad continuation", "\xE2\x28\xA1", std::nullopt, 0},
  };
  for (const Loose& c : cases) {
    size_t i = 0;
    EXPECT_EQ(decodeLoose(c.bytes, i), c.cp) << c.name;
    EXPECT_EQ(i, c.next) << c.name;
  }
}

// Skipping also goes by shape: it takes the lead and at most as many continuation bytes as that
// lead calls for. F4 90 80 80 80 thus stops at 4, leaving the fifth byte, and E2 82 'A' stops at 2
// so that the letter survives. A byte that cannot lead is skipped alone.
TEST(Utf8, SkipsABrokenSequenceUpToTheFirstByteThatCannotContinueIt) {
  struct Skip {
    const char* name;
    std::string bytes;
    size_t next;
  };
  const Skip cases[] = {
      {"lone continuation", "\x80\x80", 1},
      {"byte that leads nothing", "\xF8\x88\x80", 1},
      {"overlong two-byte", "\xC0\xAFz", 2},
      {"surrogate", "\xED\xA0\x80z", 3},
      {"past U+10FFFF", "\xF4\x90\x80\x80\x80", 4},
      {"cut short at the end", "\xE2\x82", 2},
      {"lead before ASCII", "\xC3" "A", 1},
      {"lead before a lead", "\xE2\xC3\xA9", 1},
      {"three-byte lead, one continuation, ASCII", "\xE2\x82" "A", 2},
  };
  for (const Skip& c : cases) {
    size_t i = 0;
    skipBroken(c.bytes, i);
    EXPECT_EQ(i, c.next) << c.name;
  }
}

TEST(Utf8, EncodesEachLength) {
  // append adds to the string, so one run covers the encodings of one to four bytes in turn.
  std::string out;
  for (char32_t cp : {char32_t(0x41), char32_t(0xE4), char32_t(0x20AC), char32_t(0x1F600)}) append(out, cp);
  EXPECT_EQ(out, "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace sv::utf8
