#pragma once
// UTF-8 as the program reads and writes it: strict decoding (no overlong forms, no surrogates,
// nothing past U+10FFFF), encoding, validation and the length in UTF-16 code units. What to do
// with broken input (replace it with U+FFFD, or refuse the text) stays with each caller.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sv::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The code point at `i`, and `i` moved past it; none for a broken sequence (`i` stays).
std::optional<char32_t> decode(std::string_view text, std::size_t& i);

// As decode, but what a well-formed sequence spells by its bits alone: overlong forms,
// surrogates and values up to U+1FFFFF come through. None (`i` stays) when the byte at `i` leads
// nothing, a continuation byte is wrong, or the sequence is cut short.
std::optional<char32_t> decodeLoose(std::string_view text, std::size_t& i);

// Moves `i` past a broken sequence: its first byte and the continuation bytes that follow it, as
// many as that byte announces. For a caller that replaces a broken sequence with one character.
void skipBroken(std::string_view text, std::size_t& i);

// Appends the encoding of a code point (not a surrogate, at most U+10FFFF).
void append(std::string& out, char32_t cp);

bool valid(std::string_view text);

// The length in UTF-16 code units; none when the text is not valid UTF-8.
std::optional<std::size_t> utf16Units(std::string_view text);

}  // namespace sv::utf8
