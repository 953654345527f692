#pragma once
// The desktop through the Windows user-interface functions: the window in front, window
// information and activation for text insertion, monitors with their work areas, and the
// asynchronous key state.

#include "platform/desktop.h"

namespace sv::win32 {

class Win32DesktopWindows : public platform::DesktopWindows {
 public:
  std::optional<platform::WindowHandle> foreground() override;
  std::optional<platform::Rect> rect(platform::WindowHandle window) override;
  // EnumWindows: every top-level window, from the top of the Z order down.
  std::vector<platform::WindowHandle> topLevelWindows() override;

  bool isWindow(platform::WindowHandle window) override;
  bool isMinimized(platform::WindowHandle window) override;
  bool isVisible(platform::WindowHandle window) override;
  std::optional<platform::WindowHandle> owner(platform::WindowHandle window) override;
  // At most 511 UTF-16 code units, as GetWindowTextW reads them into room for 512.
  std::optional<std::string> title(platform::WindowHandle window) override;
  std::optional<int64_t> processId(platform::WindowHandle window) override;
  // The Win32 path of the process's image with '/' for '\' ("C:/Windows/notepad.exe"): the
  // program takes the file name after the last '/', and no Windows file name holds either.
  std::optional<std::string> executablePath(int64_t pid) override;

  void restore(platform::WindowHandle window) override;
  void raise(platform::WindowHandle window) override;
  // With `current` owned by another thread, that thread's input is attached to ours around
  // BringWindowToTop and SetForegroundWindow, which lets the foreground change.
  void activate(platform::WindowHandle window, std::optional<platform::WindowHandle> current) override;
  // F24 down and up in one SendInput call.
  void tapUnusedKey() override;
};

class Win32Monitors : public platform::Monitors {
 public:
  std::vector<platform::MonitorInfo> all() override;
  // MonitorFromWindow with MONITOR_DEFAULTTOPRIMARY.
  std::optional<platform::MonitorInfo> fromWindow(platform::WindowHandle window) override;
  // MonitorFromPoint with MONITOR_DEFAULTTONULL.
  std::optional<platform::MonitorInfo> fromPoint(int32_t x, int32_t y) override;
  std::optional<platform::MonitorInfo> primary() override;
};

// GetAsyncKeyState: a key is down when the most significant bit of its state is set.
class Win32KeyState : public platform::KeyState {
 public:
  bool isDown(platform::Key key) override;
};

}  // namespace sv::win32
