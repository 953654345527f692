/*
 * Binds the platform interfaces to their Windows classes, so that callers handle only the
 * interface types and own what they get. Hotkeys and the clipboard come from an open() call, whose
 * result is passed on as it is, null included; callers must test for that.
 */
#include "platform/win32/factories.h"

#include "platform/win32/clipboard_win32.h"
#include "platform/win32/credentials_win32.h"
#include "platform/win32/desktop_win32.h"
#include "platform/win32/hotkeys_win32.h"
#include "platform/win32/input_win32.h"
#include "platform/win32/win32_base.h"

namespace sv::win32 {

namespace {
class Win32Sleeper : public platform::Sleeper {
 public:
  // Sleep reads 0xFFFFFFFF as INFINITE, so the count must lie between 0 and 0xFFFFFFFE.
  void sleep(std::chrono::milliseconds d) override { Sleep(static_cast<DWORD>(d.count())); }
};
}  // namespace

std::unique_ptr<platform::Hotkeys> makeHotkeys(std::function<void(std::function<void()>)> postToMain) {
  return Win32Hotkeys::open(std::move(postToMain));
}

std::unique_ptr<platform::Monitors> makeMonitors() { return std::make_unique<Win32Monitors>(); }

std::unique_ptr<platform::KeyState> makeKeyState() { return std::make_unique<Win32KeyState>(); }

std::unique_ptr<platform::DesktopWindows> makeDesktopWindows() { return std::make_unique<Win32DesktopWindows>(); }

std::unique_ptr<platform::Clipboard> makeClipboard() { return Win32Clipboard::open(); }

std::function<Result<std::unique_ptr<platform::InputSimulator>>()> makeInputSimulatorFactory() {
  // Nothing is created until the returned function is called. The lambda captures nothing, so it
  // may be copied and kept for any time.
  return [] { return Win32InputSimulator::create(); };
}

std::unique_ptr<platform::Sleeper> makeSleeper() { return std::make_unique<Win32Sleeper>(); }

std::unique_ptr<platform::CredentialStore> makeCredentialStore() { return std::make_unique<Win32CredentialStore>(); }

int64_t currentProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

}  // namespace sv::win32
