/*
 * Hands out the X11 implementations behind the platform interfaces, so callers depend on those
 * interfaces alone.
 */
#include "platform/x11/factories_insertion.h"

#include <thread>

#include "platform/x11/clipboard_x11.h"
#include "platform/x11/input_x11.h"
#include "platform/x11/windows_x11.h"

namespace sv::x11 {

namespace {
class ThreadSleeper : public platform::Sleeper {
 public:
  void sleep(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
};
}  // namespace

std::unique_ptr<platform::DesktopWindows> makeDesktopWindows() { return X11DesktopWindows::open(); }

std::unique_ptr<platform::Clipboard> makeClipboard() { return X11Clipboard::open(); }

std::function<Result<std::unique_ptr<platform::InputSimulator>>()> makeInputSimulatorFactory() {
  // Nothing is opened here: the display is connected when the returned function runs, so a failure
  // comes back as that call's error.
  return [] { return X11InputSimulator::create(); };
}

std::unique_ptr<platform::Sleeper> makeSleeper() { return std::make_unique<ThreadSleeper>(); }

}  // namespace sv::x11
