#pragma once
// Monitors as the X server reports them (RandR monitors), with their work areas: the
// monitor's rectangle less the panels and docks that reserve screen edges.

#include <memory>
#include <mutex>

#include "platform/desktop.h"
#include "platform/x11/x11_base.h"

namespace sv::x11 {

class X11Monitors : public platform::Monitors {
 public:
  // Null when the display cannot be opened.
  static std::unique_ptr<X11Monitors> open(const char* displayName = nullptr);

  std::vector<platform::MonitorInfo> all() override;
  std::optional<platform::MonitorInfo> fromWindow(platform::WindowHandle window) override;
  std::optional<platform::MonitorInfo> fromPoint(int32_t x, int32_t y) override;
  std::optional<platform::MonitorInfo> primary() override;

 private:
  explicit X11Monitors(std::unique_ptr<Display> display) : display_(std::move(display)) {}
  std::vector<platform::MonitorInfo> readLocked();
  std::mutex mutex_;
  std::unique_ptr<Display> display_;
};

}  // namespace sv::x11
