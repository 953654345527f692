#pragma once
// X11's STRING type is ISO 8859-1; the program speaks UTF-8.

#include <string>
#include <string_view>

namespace sv::x11 {

std::string latin1ToUtf8(std::string_view latin1);
// Characters beyond ISO 8859-1 become '?'; so does each broken UTF-8 sequence.
std::string utf8ToLatin1(std::string_view utf8);

}  // namespace sv::x11
