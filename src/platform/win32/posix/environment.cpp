// Built into the program code of the Windows build, beside the loader that calls it; it needs
// nothing of the rest of the Windows layer.
#include "platform/win32/posix/posix_env.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdlib>
#include <string>

namespace sv::win32 {

namespace {
bool widen(const char* utf8, std::wstring& out) {
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (units <= 0) return false;
  out.resize(static_cast<size_t>(units));
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out.data(), units);
  out.pop_back();  // the terminating zero
  return true;
}
}  // namespace

int setProcessVariable(const char* name, const char* value, int overwrite) {
  std::wstring wideName, wideValue;
  if (!widen(name, wideName) || !widen(value, wideValue)) return -1;
  if (wideName.empty() || wideName.find(L'=') != std::wstring::npos) return -1;
  if (!overwrite && _wgetenv(wideName.c_str()) != nullptr) return 0;
  // The C runtime keeps its own copy and hands the change on to Windows' environment.
  return _wputenv_s(wideName.c_str(), wideValue.c_str()) == 0 ? 0 : -1;
}

}  // namespace sv::win32
