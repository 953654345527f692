#pragma once
// Text rules of insertion and window information: line breaks, code points, UTF-16 cuts.

#include <cstddef>
#include <string>
#include <string_view>

namespace sv::insertion {

// Every "\r\n" replaced by "\n", matches taken left to right without overlap.
std::string normalize_line_breaks(std::string_view text);
// The text as it is inserted: "\r\n" and then every lone '\r' become '\n', and the line
// breaks at the end are dropped; nothing else is trimmed.
std::string normalizeText(std::string_view text);
// Every '\n' written as "\r\n", the line end the clipboard carries.
std::string withCrLf(std::string_view text);
// Unicode code points of UTF-8 text.
size_t countCodePoints(std::string_view utf8);
// Valid UTF-8 of possibly broken bytes: each invalid sequence becomes U+FFFD.
std::string toValidUtf8(std::string_view bytes);
// At most `maxUnits` UTF-16 code units of valid UTF-8 text; a character whose surrogate pair
// would be split leaves its first half, which becomes U+FFFD.
std::string cutToUtf16Units(std::string_view utf8, size_t maxUnits);
// The part after the last '/', the whole text when it has none.
std::string fileNameOf(std::string_view path);

}  // namespace sv::insertion
