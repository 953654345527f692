/*
 * Stands in for the running application in tests: calls append to public records, and switches set
 * beforehand turn chosen calls into errors. Spawned work waits in a queue until runTasks drains it
 * on the calling thread. Only the event list is guarded by a mutex; windows, tasks and the other
 * records are used without one.
 */
#include "shell/fake/fake_shell_app.h"

#include <stdexcept>

namespace sv::fake {

const uint8_t FakeApp::kIconPixel[4] = {0x10, 0x20, 0x30, 0xff};

// plat is initialised from fakes, which works because the header declares fakes first; members are
// built in declaration order.
FakeApp::FakeApp() : icon(config::Icon{1, 1, kIconPixel, 4}), plat(fakes.platform) {}

std::unique_ptr<FakeApp> FakeApp::withStandardWindows() {
  auto app = std::make_unique<FakeApp>();
  app->addWindow("main");
  app->addWindow("settings").outer = {900, 700};
  app->addWindow("answer").outer = {520, 380};
  return app;
}

// The reference survives later additions, because the vector holds pointers and the windows
// themselves do not move. Duplicate labels are accepted, and lookups then find the first.
FakeShellWindow& FakeApp::addWindow(const std::string& label) {
  windows.push_back(std::make_unique<FakeShellWindow>(label));
  return *windows.back();
}

FakeShellWindow& FakeApp::win(std::string_view label) {
  for (auto& w : windows) {
    if (w->label() == label) return *w;
  }
  throw std::logic_error("no fake window " + std::string(label));
}

shell::Window* FakeApp::window(std::string_view label) {
  for (auto& w : windows) {
    if (w->label() == label) return w.get();
  }
  return nullptr;
}

Status FakeApp::emitAll(const std::string& event, const shell::json& payload) {
  std::lock_guard lock(eventsMutex_);
  // A failed broadcast leaves no record.
  if (emitAllError) return error(*emitAllError);
  events.push_back({std::nullopt, event, payload});
  return {};
}

Status FakeApp::emitTo(const std::string& label, const std::string& event, const shell::json& payload) {
  if (!window(label)) return error("no window with the label " + label);
  if (failEmitTo.count(label)) return error("the page of " + label + " is not connected");
  std::lock_guard lock(eventsMutex_);
  events.push_back({label, event, payload});
  return {};
}

Result<std::shared_ptr<shell::MenuItem>> FakeApp::createMenuItem(const shell::MenuItem& item) {
  if (failMenuItems.count(item.id)) return error("cannot create menu item " + item.id);
  // The record is a separate copy, so later changes to the returned item do not show in menuItems.
  menuItems.push_back(item);
  return std::make_shared<shell::MenuItem>(item);
}

Result<std::shared_ptr<shell::Menu>> FakeApp::createMenu(
    std::vector<std::shared_ptr<shell::MenuItem>> items) {
  if (failMenu) return error("cannot create menu");
  auto menu = std::make_shared<shell::Menu>();
  menu->items = std::move(items);
  menus.push_back(menu);
  return menu;
}

Status FakeApp::buildTrayIcon(const config::Icon& trayIcon, std::shared_ptr<shell::Menu> menu,
                              shell::TrayMenuHandler handler) {
  // Counted before the switch is read, so failed attempts are included.
  ++trayBuilds;
  if (failTray) return error("cannot build tray icon");
  tray = FakeTray{trayIcon, std::move(menu), std::move(handler)};
  return {};
}

void FakeApp::exit(int code) {
  // Stored before the throw, so the code stays readable after the exception is caught.
  exitCode = code;
  throw ExitCalled{code};
}

void FakeApp::spawn(std::function<void()> task) {
  ++spawned;
  tasks.push_back(std::move(task));
}

size_t FakeApp::runTasks() {
  size_t ran = 0;
  while (!tasks.empty()) {
    // The task leaves the queue before it runs: it may spawn others, which can reallocate the
    // vector. If it throws, as exit does, it is already gone and the rest stay queued.
    auto task = std::move(tasks.front());
    tasks.erase(tasks.begin());
    task();
    ++ran;
  }
  return ran;
}

std::vector<SentEvent> FakeApp::sent() const {
  std::lock_guard lock(eventsMutex_);
  return events;
}

void FakeApp::clearSent() {
  std::lock_guard lock(eventsMutex_);
  events.clear();
}

std::shared_ptr<void> FakeApp::stateOf(std::type_index type) {
  auto it = state_.find(type);
  return it == state_.end() ? nullptr : it->second;
}

}  // namespace sv::fake
