#pragma once
// The keyboard's state at the moment of the call, read with XQueryKeymap on a connection of
// its own.

#include <memory>
#include <mutex>

#include "platform/desktop.h"
#include "platform/x11/x11_base.h"

namespace sv::x11 {

class X11KeyState : public platform::KeyState {
 public:
  // Null when the display cannot be opened.
  static std::unique_ptr<X11KeyState> open(const char* displayName = nullptr);
  bool isDown(platform::Key key) override;

 private:
  explicit X11KeyState(std::unique_ptr<Display> display) : display_(std::move(display)) {}
  std::mutex mutex_;
  std::unique_ptr<Display> display_;
};

}  // namespace sv::x11
