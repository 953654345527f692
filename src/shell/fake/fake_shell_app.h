#pragma once
// An in-memory application: windows by label, events, tray, shared state and a worker pool
// that runs only when the test says so. Every call is recorded; most can be made to fail.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "shell/fake/fake_shell_window.h"
#include "shell/shell.h"

namespace sv::fake {

// Thrown by FakeApp::exit so that a test can see the exit code and carry on.
struct ExitCalled {
  int code;
};

struct SentEvent {
  std::optional<std::string> target;  // none: sent to every window
  std::string event;
  shell::json payload;
  friend bool operator==(const SentEvent&, const SentEvent&) = default;
  friend void PrintTo(const SentEvent& e, std::ostream* os) {
    *os << (e.target ? *e.target + " " : std::string()) << e.event << " " << e.payload.dump();
  }
};

struct FakeTray {
  config::Icon icon;
  std::shared_ptr<shell::Menu> menu;
  shell::TrayMenuHandler handler;
};

class FakeApp : public shell::App {
 public:
  FakeApp();

  // The three windows of the program, in the order the shell creates them.
  static std::unique_ptr<FakeApp> withStandardWindows();
  FakeShellWindow& addWindow(const std::string& label);
  FakeShellWindow& win(std::string_view label);  // the window, which must exist

  shell::Window* window(std::string_view label) override;
  Status emitAll(const std::string& event, const shell::json& payload) override;
  Status emitTo(const std::string& label, const std::string& event, const shell::json& payload) override;
  Result<std::shared_ptr<shell::MenuItem>> createMenuItem(const shell::MenuItem& item) override;
  Result<std::shared_ptr<shell::Menu>> createMenu(
      std::vector<std::shared_ptr<shell::MenuItem>> items) override;
  std::optional<config::Icon> defaultWindowIcon() override { return icon; }
  Status buildTrayIcon(const config::Icon& icon, std::shared_ptr<shell::Menu> menu,
                       shell::TrayMenuHandler handler) override;
  [[noreturn]] void exit(int code) override;
  void spawn(std::function<void()> task) override;
  platform::Platform& platform() override { return plat; }
  std::shared_ptr<void> stateOf(std::type_index type) override;

  template <class T>
  void manage(std::shared_ptr<T> value) {
    state_[std::type_index(typeid(T))] = std::static_pointer_cast<void>(std::move(value));
  }

  // Runs the spawned tasks (and those they spawn) in order; answers how many ran.
  size_t runTasks();

  // `events`, read under the lock that sends take: pages are sent to from other threads
  // (a hotkey service's release thread).
  std::vector<SentEvent> sent() const;
  void clearSent();

  // Switches.
  std::set<std::string> failEmitTo;         // labels whose sends fail
  std::optional<std::string> emitAllError;  // every broadcast fails with this
  std::set<std::string> failMenuItems;      // item ids whose creation fails
  bool failMenu = false;
  bool failTray = false;
  std::optional<config::Icon> icon;  // the default window icon (present by default)

  // Records.
  std::vector<std::unique_ptr<FakeShellWindow>> windows;
  std::vector<SentEvent> events;           // sends that succeeded
  std::vector<shell::MenuItem> menuItems;  // items created, in order
  std::vector<std::shared_ptr<shell::Menu>> menus;
  std::optional<FakeTray> tray;
  int trayBuilds = 0;
  std::optional<int> exitCode;
  std::vector<std::function<void()>> tasks;  // spawned, not yet run
  size_t spawned = 0;

  FakePlatform fakes;
  platform::Platform plat;  // starts as fakes.platform; tests may plug in more

 private:
  std::map<std::type_index, std::shared_ptr<void>> state_;
  mutable std::mutex eventsMutex_;
  static const uint8_t kIconPixel[4];
};

}  // namespace sv::fake
