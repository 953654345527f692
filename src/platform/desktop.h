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
