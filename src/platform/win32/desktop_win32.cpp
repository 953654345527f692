/*
 * Answers questions about windows, monitors and keys by calling user32 and kernel32 directly, and
 * changes which window is in front. Nothing is cached: each call asks Windows again, so a window
 * or process may vanish between two calls, and most lookups report that as an empty optional.
 * Handles pass through toHwnd and fromHwnd at the boundary, and each monitor lookup ends in one
 * shared helper that turns an HMONITOR into the program's own structure.
 */
#include "platform/win32/desktop_win32.h"

#include "platform/win32/win32_base.h"

namespace sv::win32 {

namespace {

constexpr int kTitleUnits = 512;       // terminator included
constexpr DWORD kImagePathUnits = 1024;

// RECT holds four edges, while the result holds a corner and a size. Edges of left -1920 and right
// 0 become x -1920 and width 1920; negative positions are normal for monitors left of or above the
// primary one.
platform::Rect toRect(const RECT& r) { return platform::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Takes a null monitor, so callers can pass on a failed lookup unchecked. GetMonitorInfoW needs
// cbSize set beforehand to know which structure it is filling.
std::optional<platform::MonitorInfo> infoOf(HMONITOR monitor) {
  if (monitor == nullptr) return std::nullopt;
  MONITORINFO info{};
  info.cbSize = sizeof info;  // 40
  if (!GetMonitorInfoW(monitor, &info)) return std::nullopt;
  return platform::MonitorInfo{toRect(info.rcMonitor), toRect(info.rcWork), (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

}  // namespace

std::optional<platform::WindowHandle> Win32DesktopWindows::foreground() {
  HWND front = GetForegroundWindow();
  if (front == nullptr) return std::nullopt;
  return fromHwnd(front);
}

std::optional<platform::Rect> Win32DesktopWindows::rect(platform::WindowHandle window) {
  RECT r;
  if (!GetWindowRect(toHwnd(window), &r)) return std::nullopt;
  return toRect(r);
}

std::vector<platform::WindowHandle> Win32DesktopWindows::topLevelWindows() {
  std::vector<platform::WindowHandle> out;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        // The callback can't capture, as it must convert to a plain function pointer, so the
        // vector's address travels in the LPARAM. EnumWindows returns only after the last
        // callback, so the local vector outlives its use.
        reinterpret_cast<std::vector<platform::WindowHandle>*>(list)->push_back(fromHwnd(window));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

bool Win32DesktopWindows::isWindow(platform::WindowHandle window) { return IsWindow(toHwnd(window)) != FALSE; }

bool Win32DesktopWindows::isMinimized(platform::WindowHandle window) { return IsIconic(toHwnd(window)) != FALSE; }

bool Win32DesktopWindows::isVisible(platform::WindowHandle window) {
  return IsWindowVisible(toHwnd(window)) != FALSE;
}

std::optional<platform::WindowHandle> Win32DesktopWindows::owner(platform::WindowHandle window) {
  HWND owner = GetWindow(toHwnd(window), GW_OWNER);
  if (owner == nullptr) return std::nullopt;
  return fromHwnd(owner);
}

std::optional<std::string> Win32DesktopWindows::title(platform::WindowHandle window) {
  HWND hwnd = toHwnd(window);
  // GetWindowTextW returns 0 for an empty title as well as for a failure. Testing the handle first
  // keeps a vanished window (no value) apart from an untitled one (empty string).
  if (!IsWindow(hwnd)) return std::nullopt;
  wchar_t buffer[kTitleUnits];
  const int length = GetWindowTextW(hwnd, buffer, kTitleUnits);
  return toUtf8(std::wstring_view(buffer, length > 0 ? static_cast<size_t>(length) : 0));
}

std::optional<int64_t> Win32DesktopWindows::processId(platform::WindowHandle window) {
  DWORD pid = 0;
  if (GetWindowThreadProcessId(toHwnd(window), &pid) == 0 || pid == 0) return std::nullopt;
  return static_cast<int64_t>(pid);
}

std::optional<std::string> Win32DesktopWindows::executablePath(int64_t pid) {
  // Process ids are 32 bits wide. Without the upper bound the cast below would turn 0x100000004
  // into 4 and name a different process.
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return std::nullopt;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return std::nullopt;
  wchar_t buffer[kImagePathUnits];
  // In: the buffer's capacity in characters. Out: the path's length without its terminator, which
  // is why the string is built from it. A path that does not fit makes the call fail, and the
  // result is empty.
  DWORD size = kImagePathUnits;
  const BOOL named = QueryFullProcessImageNameW(process, 0, buffer, &size);
  CloseHandle(process);
  if (!named) return std::nullopt;
  std::wstring path(buffer, size);
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  return toUtf8(path);
}

void Win32DesktopWindows::restore(platform::WindowHandle window) { ShowWindow(toHwnd(window), SW_RESTORE); }

void Win32DesktopWindows::raise(platform::WindowHandle window) { BringWindowToTop(toHwnd(window)); }

void Win32DesktopWindows::activate(platform::WindowHandle window, std::optional<platform::WindowHandle> current) {
  HWND target = toHwnd(window);
  // Stays 0 when there is no current window or it has gone, which leads to the plain path at the
  // end.
  const DWORD foregroundThread = current ? GetWindowThreadProcessId(toHwnd(*current), nullptr) : 0;
  const DWORD ownThread = GetCurrentThreadId();
  // A thread cannot be attached to itself, so a foreground window of our own thread takes the
  // plain path as well.
  if (foregroundThread != 0 && foregroundThread != ownThread) {
    const BOOL attached = AttachThreadInput(ownThread, foregroundThread, TRUE);
    BringWindowToTop(target);
    SetForegroundWindow(target);
    // Detaches only what was attached. Left joined, the two threads would go on sharing input
    // state such as the keyboard focus.
    if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
    return;
  }
  BringWindowToTop(target);
  SetForegroundWindow(target);
}

void Win32DesktopWindows::tapUnusedKey() {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_F24;
  }
  // Only the second event is marked as a release; the first keeps its zeroed flags, which mean a
  // press.
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
}

std::vector<platform::MonitorInfo> Win32Monitors::all() {
  std::vector<platform::MonitorInfo> out;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        // A monitor whose details cannot be read is left out, and returning TRUE carries the
        // enumeration on to the next.
        if (auto info = infoOf(monitor)) reinterpret_cast<std::vector<platform::MonitorInfo>*>(list)->push_back(*info);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

std::optional<platform::MonitorInfo> Win32Monitors::fromWindow(platform::WindowHandle window) {
  return infoOf(MonitorFromWindow(toHwnd(window), MONITOR_DEFAULTTOPRIMARY));
}

std::optional<platform::MonitorInfo> Win32Monitors::fromPoint(int32_t x, int32_t y) {
  // A point in a gap between monitors gives a null handle, and so an empty result, where the
  // window lookup above falls back to the primary monitor.
  return infoOf(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL));
}

std::optional<platform::MonitorInfo> Win32Monitors::primary() {
  // The primary monitor's top-left corner is the origin of the virtual screen, so this point lies
  // on it.
  return infoOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

bool Win32KeyState::isDown(platform::Key key) {
  int vk = 0;
  switch (key) {
    case platform::Key::ControlL: vk = VK_LCONTROL; break;
    case platform::Key::ControlR: vk = VK_RCONTROL; break;
    case platform::Key::ShiftL: vk = VK_LSHIFT; break;
    case platform::Key::ShiftR: vk = VK_RSHIFT; break;
    case platform::Key::AltL: vk = VK_LMENU; break;
    case platform::Key::AltR: vk = VK_RMENU; break;
    case platform::Key::SuperL: vk = VK_LWIN; break;
    case platform::Key::SuperR: vk = VK_RWIN; break;
  }
  // The mask also drops the lowest bit, which may be set for a press since an earlier call: a
  // state of 0x0001 counts as up.
  return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

}  // namespace sv::win32
