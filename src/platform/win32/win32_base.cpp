/*
 * Converts text between UTF-8 and UTF-16 and puts Windows error codes into words. Both directions
 * call the system converter twice, first to measure and then to fill a string of that size.
 */
#include "platform/win32/win32_base.h"

namespace sv::win32 {

// Windows' own converters: strict on the way in; on the way out each unpaired surrogate
// becomes U+FFFD unless WC_ERR_INVALID_CHARS asks for a failure.
std::optional<std::wstring> toUtf16(std::string_view utf8) {
  // The converter fails on a length of 0, which would make empty text look invalid.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // With an explicit length no terminating zero is counted: the bytes C3 A9 give one unit.
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring out(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, out.data(), units);
  return out;
}

namespace {
// `flags` decides whether an unpaired surrogate is replaced or makes the result empty;
// isValidUtf16 wants only that verdict and discards the text.
std::optional<std::string> narrow(std::wstring_view utf16, DWORD flags) {
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}
}  // namespace

std::string toUtf8(std::wstring_view utf16) { return narrow(utf16, 0).value_or(std::string()); }

bool isValidUtf16(std::wstring_view utf16) { return narrow(utf16, WC_ERR_INVALID_CHARS).has_value(); }

std::string systemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Copied first, because the system allocated the buffer and LocalFree releases it next.
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  const std::string number = "(error " + std::to_string(code) + ")";
  // On an English system code 5 gives "Access is denied. (error 5)"; a code without a text still
  // shows its number.
  return text.empty() ? "Windows error " + number : toUtf8(text) + " " + number;
}

}  // namespace sv::win32
