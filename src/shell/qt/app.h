#pragma once
// The running application: the three windows with their pages, events to the pages, the tray,
// shared state, the worker pool and the command routing.

#include <QPointer>
#include <QWebEngineView>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/qt/view.h"
#include "shell/shell.h"

class QMenu;
class QSystemTrayIcon;
class QThreadPool;
class QWebEngineProfile;

namespace sv::shell::qt {

class Bridge;
class PageSchemeHandler;
class QtApp;

// Handles one service command ("plugin:<service>|<command>") after the permission check.
using ServiceHandler = std::function<void(QtApp& app, Invocation invocation)>;

class QtApp : public App {
 public:
  QtApp(config::ApplicationContext context, platform::Platform platform,
        std::map<std::type_index, std::shared_ptr<void>> state);
  ~QtApp() override;

  // Creates the windows of the context in their order, hidden; an error stops start-up.
  Status createWindows();
  // Starts loading every window's page (after the services are in place).
  void loadPages();

  void setWindowEventHandler(WindowEventHandler h) { windowEvents_ = std::move(h); }
  void setCommandHandler(CommandHandler h) { commands_ = std::move(h); }
  void addService(const std::string& name, ServiceHandler handler) { services_[name] = std::move(handler); }
  // Run on the main thread when the process ends (endProcess), before it goes.
  void addExitHook(std::function<void()> hook) { exitHooks_.push_back(std::move(hook)); }
  void runExitHooks() {
    for (auto& hook : exitHooks_) hook();
  }

  // Entry points of the bridge and the views, on the main thread.
  void route(ShellView& view, int callId, std::string name, std::string argsJson);
  void broadcast(const std::string& event, const std::string& payloadJson);
  void windowEvent(ShellView& view, WindowEvent& event);

  const config::ApplicationContext& context() const { return context_; }

  Window* window(std::string_view label) override;
  Status emitAll(const std::string& event, const json& payload) override;
  Status emitTo(const std::string& label, const std::string& event, const json& payload) override;
  Result<std::shared_ptr<MenuItem>> createMenuItem(const MenuItem& item) override;
  Result<std::shared_ptr<Menu>> createMenu(std::vector<std::shared_ptr<MenuItem>> items) override;
  std::optional<config::Icon> defaultWindowIcon() override;
  Status buildTrayIcon(const config::Icon& icon, std::shared_ptr<Menu> menu,
                       TrayMenuHandler handler) override;
  // The orderly end (ending.h), from any thread.
  [[noreturn]] void exit(int code) override;
  void spawn(std::function<void()> task) override;
  platform::Platform& platform() override { return platform_; }
  std::shared_ptr<void> stateOf(std::type_index type) override;

 private:
  ShellView* view(std::string_view label) const;

  config::ApplicationContext context_;
  platform::Platform platform_;
  std::map<std::type_index, std::shared_ptr<void>> state_;
  std::mutex stateMutex_;
  WindowEventHandler windowEvents_;
  CommandHandler commands_;
  std::map<std::string, ServiceHandler> services_;
  std::vector<std::function<void()>> exitHooks_;
  QWebEngineProfile* profile_ = nullptr;
  PageSchemeHandler* scheme_ = nullptr;
  // Created once before the start-up hook and never changed: read from any thread.
  std::vector<ShellView*> views_;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  QThreadPool* pool_ = nullptr;
};

}  // namespace sv::shell::qt
