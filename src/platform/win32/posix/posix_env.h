#pragma once
// POSIX setenv for the Windows build of the program's environment-file loader, which changes
// the process environment with it. Forced into that one source file by the build
// (cmake/windows.cmake); an empty value unsets the variable, as the
// Windows C runtime holds no empty variables.

namespace sv::win32 {
// Sets the variable in the C runtime's and in Windows' environment; UTF-8 names and values
// reach Windows as UTF-16. 0 on success, -1 on failure, as setenv answers.
int setProcessVariable(const char* name, const char* value, int overwrite);
}  // namespace sv::win32

inline int setenv(const char* name, const char* value, int overwrite) {
  return sv::win32::setProcessVariable(name, value, overwrite);
}
