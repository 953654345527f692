#pragma once
// In-memory stand-ins for the platform seam, for tests without a display. Every fake records
// what it was asked and has switches that make its operations fail with a given text.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace sv::fake {

// Hotkeys are known by their id; the calls record them by their accelerator text. Like the
// real services it keeps its registry under a lock of its own and delivers under that lock,
// so a test can deliver from another thread while bindings change.
class FakeHotkeys : public platform::Hotkeys {
 public:
  Status registerHotkey(const platform::Hotkey& hotkey) override;
  Status unregisterHotkey(const platform::Hotkey& hotkey) override;
  void setHandler(platform::ShortcutHandler handler) override;
  // Answers `keysDown`, asked anew for every call; without one no key is down.
  bool shortcutKeyDown() override { return keysDown && keysDown(); }

  // What the operating system would report: only a registered hotkey reaches the handler.
  void deliver(const platform::Hotkey& hotkey, platform::ShortcutState state);
  bool isRegistered(const platform::Hotkey& hotkey);
  std::vector<std::string> log();  // `calls`, read under the registry lock

  // Switches: registration of any hotkey fails with the text; of a hotkey in `takenIds` with
  // "HotKey already registered"; a second registration of one already registered here with
  // "Shortcut <accelerator> is already registered".
  std::optional<std::string> registerError;
  std::set<uint32_t> takenIds;  // ids held by "another program"
  std::optional<std::string> unregisterError;
  // Called at the start of every register and unregister call with "register" or
  // "unregister", before the registry lock is taken (tests check which locks the caller holds).
  std::function<void(const std::string& call)> onCall;
  // Whether the main key of a registered shortcut is down at the moment of the question.
  std::function<bool()> keysDown;

  // Records.
  std::set<uint32_t> registered;   // ids currently registered
  std::vector<std::string> calls;  // "register:F8", "unregister:Alt+KeyE"

 private:
  std::mutex registry_;
  platform::ShortcutHandler handler_;
};

class FakeDesktopWindows : public platform::DesktopWindows {
 public:
  std::optional<platform::WindowHandle> foreground() override { return foregroundWindow; }
  std::optional<platform::Rect> rect(platform::WindowHandle window) override;
  std::vector<platform::WindowHandle> topLevelWindows() override { return topLevel; }

  std::optional<platform::WindowHandle> foregroundWindow;
  std::map<platform::WindowHandle, platform::Rect> rects;
  std::vector<platform::WindowHandle> topLevel;  // topmost first
};

class FakeMonitors : public platform::Monitors {
 public:
  std::vector<platform::MonitorInfo> all() override { return monitors; }
  // The monitor recorded for the window, else the one holding the window's centre in `windows`.
  std::optional<platform::MonitorInfo> fromWindow(platform::WindowHandle window) override;
  std::optional<platform::MonitorInfo> fromPoint(int32_t x, int32_t y) override;
  std::optional<platform::MonitorInfo> primary() override;

  std::vector<platform::MonitorInfo> monitors;
  std::map<platform::WindowHandle, platform::MonitorInfo> windowMonitor;
  FakeDesktopWindows* windows = nullptr;  // for window rectangles, when set

  // Every lookup, in order: "fromWindow", "fromPoint:X,Y", "primary".
  std::vector<std::string> calls;
  // Called at the start of every lookup with its recorded name.
  std::function<void(const std::string& call)> onCall;

 private:
  void note(const std::string& call);
  std::optional<platform::MonitorInfo> monitorAt(int32_t x, int32_t y) const;
};

class FakeKeyState : public platform::KeyState {
 public:
  bool isDown(platform::Key key) override {
    reads.push_back(key);
    return down.count(key) != 0;
  }
  std::set<platform::Key> down;
  std::vector<platform::Key> reads;  // every key asked about, in order
};

class FakeCredentialStore : public platform::CredentialStore {
 public:
  Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override;
  Status write(const std::string& service, const std::string& user, const std::string& secret) override;
  Status remove(const std::string& service, const std::string& user) override;

  std::map<std::pair<std::string, std::string>, std::string> entries;  // (service, user) -> secret
  std::optional<std::string> readError, writeError, removeError;
  int calls = 0;  // every operation, failing or not
};

// A virtual clock: sleeping advances it at once.
class FakeSleeper : public platform::Sleeper {
 public:
  void sleep(std::chrono::milliseconds d) override {
    now += d;
    sleeps.push_back(d);
  }
  std::chrono::milliseconds now{0};
  std::vector<std::chrono::milliseconds> sleeps;
};

// All fakes of this file, wired into one Platform. Not copyable: the Platform points into it.
struct FakePlatform {
  FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  FakeHotkeys hotkeys;
  FakeDesktopWindows windows;
  FakeMonitors monitors;
  FakeKeyState keys;
  FakeCredentialStore credentials;
  FakeSleeper sleeper;
  // Handed to the program; other fakes (clipboard, input) may be plugged in by the test.
  platform::Platform platform;
};

}  // namespace sv::fake
