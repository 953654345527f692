#pragma once
// Top-level windows of an X11 desktop through the window manager's EWMH hints: the window in
// front, titles, processes, stacking order, and activation. Handles are client window ids.
// No X11 header here: Xlib's Status macro would clash with the program's Status.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

struct _XDisplay;

namespace sv::x11 {

class Display;

class X11DesktopWindows : public platform::DesktopWindows {
 public:
  // Opens its own connection; null when the display cannot be opened.
  static std::unique_ptr<X11DesktopWindows> open(const char* displayName = nullptr);
  ~X11DesktopWindows() override;

  std::optional<platform::WindowHandle> foreground() override;
  std::optional<platform::Rect> rect(platform::WindowHandle window) override;
  std::vector<platform::WindowHandle> topLevelWindows() override;
  bool isWindow(platform::WindowHandle window) override;
  bool isMinimized(platform::WindowHandle window) override;
  bool isVisible(platform::WindowHandle window) override;
  std::optional<platform::WindowHandle> owner(platform::WindowHandle window) override;
  bool isDesktopShell(platform::WindowHandle window) override;
  std::optional<std::string> title(platform::WindowHandle window) override;
  std::optional<int64_t> processId(platform::WindowHandle window) override;
  std::optional<std::string> executablePath(int64_t pid) override;
  void restore(platform::WindowHandle window) override;
  void raise(platform::WindowHandle window) override;
  void activate(platform::WindowHandle window, std::optional<platform::WindowHandle> current) override;
  void tapUnusedKey() override;

 private:
  explicit X11DesktopWindows(std::unique_ptr<Display> display);
  // Whether a window manager that follows EWMH runs and supports the hint.
  bool wmSupports(const char* atomName);
  // X11 ids (Window, Atom, Time) are unsigned long.
  std::vector<long> cardinals(unsigned long w, const char* property, unsigned long type);
  std::vector<unsigned long> windowList(unsigned long w, const char* property);
  bool managed(unsigned long w);
  unsigned long clientOf(unsigned long w);

  // The program asks from the main thread and from insertion workers: one at a time.
  std::mutex mutex_;
  std::unique_ptr<Display> display_;
  _XDisplay* dpy_;
  unsigned long timeWindow_ = 0;
};

}  // namespace sv::x11
