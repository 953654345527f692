#pragma once
// The desktop as the program sees it: top-level windows of other applications, monitors,
// the keyboard's key state. Handles are X11 window ids on Linux, kept as signed 64-bit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace sv::platform {

using WindowHandle = int64_t;

struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Top-level windows of the desktop. Owned and extended by the text-insertion code.
class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // The window in front, if any.
  virtual std::optional<WindowHandle> foreground() = 0;
  // Outer rectangle in physical pixels, if the window exists.
  virtual std::optional<Rect> rect(WindowHandle window) = 0;
  // Top-level windows in stacking order, topmost first.
  virtual std::vector<WindowHandle> topLevelWindows() = 0;

  // Window information and activation for text insertion. The defaults describe a desktop
  // that knows nothing of the window, so layers that only place windows need not fill them.
  // Whether the handle names an existing window.
  virtual bool isWindow(WindowHandle window) { return false; }
  virtual bool isMinimized(WindowHandle window) { return false; }
  // Shown to the user: a managed window that is mapped or minimised.
  virtual bool isVisible(WindowHandle window) { return false; }
  // The window this one belongs to (a dialog's main window), if any.
  virtual std::optional<WindowHandle> owner(WindowHandle window) { return std::nullopt; }
  // Part of the desktop itself (desktop background, panel, dock, splash, notification).
  virtual bool isDesktopShell(WindowHandle window) { return false; }
  // The title as UTF-8 text; none when it cannot be read.
  virtual std::optional<std::string> title(WindowHandle window) { return std::nullopt; }
  // The id of the process that owns the window, if it is known.
  virtual std::optional<int64_t> processId(WindowHandle window) { return std::nullopt; }
  // Full path of the executable of a process, as the system reports it; none when unreadable.
  virtual std::optional<std::string> executablePath(int64_t pid) { return std::nullopt; }

  // Activation, one step each; none reports a result, only foreground() tells.
  // Shows a minimised window again.
  virtual void restore(WindowHandle window) {}
  // Puts the window on top of the stacking order.
  virtual void raise(WindowHandle window) {}
  // Asks for the window to become the one in front; `current` is the window in front now.
  virtual void activate(WindowHandle window, std::optional<WindowHandle> current) {}
  // Taps a key no application uses (F24), which lets a refused activation through.
  virtual void tapUnusedKey() {}
};

struct MonitorInfo {
  Rect bounds;    // the whole monitor
  Rect workArea;  // less panels and docks
  bool primary = false;
  friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

class Monitors {
 public:
  virtual ~Monitors() = default;
  virtual std::vector<MonitorInfo> all() = 0;
  // Monitor that holds most of the window / holds the point; none when there is none.
  virtual std::optional<MonitorInfo> fromWindow(WindowHandle window) = 0;
  virtual std::optional<MonitorInfo> fromPoint(int32_t x, int32_t y) = 0;
  virtual std::optional<MonitorInfo> primary() = 0;
};

enum class Key { ControlL, ControlR, ShiftL, ShiftR, AltL, AltR, SuperL, SuperR };

// The keyboard's state at the moment of the call.
class KeyState {
 public:
  virtual ~KeyState() = default;
  virtual bool isDown(Key key) = 0;
};

}  // namespace sv::platform
