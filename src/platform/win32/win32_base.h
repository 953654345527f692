#pragma once
// Shared pieces of the Windows layer: windows.h with its macros tamed, text between the
// program (UTF-8) and Windows (UTF-16), the system's error texts, and handle conversion.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/desktop.h"

namespace sv::win32 {

// UTF-16 of UTF-8 text; none when the bytes are not strict UTF-8.
std::optional<std::wstring> toUtf16(std::string_view utf8);
// UTF-8 of UTF-16 code units; every unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view utf16);
// Whether the units hold no unpaired surrogate.
bool isValidUtf16(std::wstring_view utf16);

// The system's text for an error code (GetLastError), with the code: "Access is denied. (error 5)".
std::string systemErrorText(DWORD code);

// Window handles cross the seam as signed 64-bit integers, as the pages keep them.
inline HWND toHwnd(platform::WindowHandle handle) { return reinterpret_cast<HWND>(static_cast<intptr_t>(handle)); }
inline platform::WindowHandle fromHwnd(HWND window) {
  return static_cast<platform::WindowHandle>(reinterpret_cast<intptr_t>(window));
}

}  // namespace sv::win32
