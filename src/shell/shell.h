#pragma once
// The desktop shell as the program code sees it: windows by label, events to the pages,
// the tray, shared state, the worker pool and the start-up assembly. Implemented with Qt in
// src/shell/qt and in memory in src/shell/fake; the program code includes only this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "config/application_context.h"
#include "platform/platform.h"

namespace sv::shell {

// Answers keep their keys in the order written (WindowInfo is {"exe", "title", "hwnd"}).
using json = nlohmann::ordered_json;

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const PhysicalPosition&, const PhysicalPosition&) = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

struct Monitor {
  PhysicalPosition position;
  PhysicalSize size;
  double scaleFactor = 1.0;
  std::string name;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status minimize() = 0;
  virtual Status unminimize() = 0;
  virtual Status setFocus() = 0;
  virtual Status setFocusable(bool focusable) = 0;
  // Click-through: mouse input passes to what lies below.
  virtual Status setIgnoreCursorEvents(bool ignore) = 0;
  virtual Status setSkipTaskbar(bool skip) = 0;
  virtual Result<bool> isMinimized() = 0;
  virtual Result<bool> isVisible() = 0;
  virtual Status setPosition(PhysicalPosition position) = 0;
  virtual Result<PhysicalPosition> outerPosition() = 0;
  virtual Result<PhysicalSize> outerSize() = 0;
  virtual Result<PhysicalSize> innerSize() = 0;
  virtual Result<std::optional<Monitor>> currentMonitor() = 0;
  // The native window id (X11) of this window, 0 while it has none.
  virtual platform::WindowHandle nativeHandle() = 0;
};

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

struct Menu {
  std::vector<std::shared_ptr<MenuItem>> items;
};

class App;

using TrayMenuHandler = std::function<void(App& app, const std::string& itemId)>;

class App {
 public:
  virtual ~App() = default;

  virtual Window* window(std::string_view label) = 0;

  // Events are posted to the pages' main loop; sending never blocks the caller.
  // emitTo fails when no window has the label, or its page has not connected its bridge
  // since it last loaded, or its renderer has ended.
  virtual Status emitAll(const std::string& event, const json& payload) = 0;
  virtual Status emitTo(const std::string& label, const std::string& event, const json& payload) = 0;

  virtual Result<std::shared_ptr<MenuItem>> createMenuItem(const MenuItem& item) = 0;
  virtual Result<std::shared_ptr<Menu>> createMenu(std::vector<std::shared_ptr<MenuItem>> items) = 0;
  virtual std::optional<config::Icon> defaultWindowIcon() = 0;
  virtual Status buildTrayIcon(const config::Icon& icon, std::shared_ptr<Menu> menu, TrayMenuHandler handler) = 0;

  // Ends the process with the code: the single-instance guard stops listening and the clipboard
  // the program owns goes to the desktop's clipboard manager; no window is closed first.
  [[noreturn]] virtual void exit(int code) = 0;

  // Runs a task on the asynchronous worker pool.
  virtual void spawn(std::function<void()> task) = 0;

  virtual platform::Platform& platform() = 0;

  // Shared state, one value per type.
  virtual std::shared_ptr<void> stateOf(std::type_index type) = 0;
  template <class T>
  std::shared_ptr<T> state() {
    return std::static_pointer_cast<T>(stateOf(std::type_index(typeid(T))));
  }
};

// A window event as handed to the window-event handler.
struct WindowEvent {
  enum class Kind { CloseRequested, ScaleFactorChanged, Other };
  Kind kind = Kind::Other;
  // Close request: call to cancel the close.
  std::function<void()> preventClose;
  // Scale-factor change.
  double scaleFactor = 1.0;
  PhysicalSize newInnerSize;
};

// One page call of a program command.
struct Invocation {
  std::string command;
  // The argument object; when `raw` is set the page sent raw bytes instead of JSON.
  json args = json::object();
  bool raw = false;
  std::string windowLabel;
  // Takes exactly one answer: ok with the JSON value, or the error text. Callable from any thread.
  std::function<void(bool ok, json value)> respond;
};

using WindowEventHandler = std::function<void(App& app, Window& window, WindowEvent& event)>;
using SecondInstanceHandler = std::function<void(App& app, std::vector<std::string> args, std::string cwd)>;
using SetupHook = std::function<Status(App& app)>;
// True when the command is the program's; false declines it and the shell answers "not found".
using CommandHandler = std::function<bool(App& app, Invocation invocation)>;
using AppShortcutHandler = std::function<void(App& app, const platform::Hotkey&, platform::ShortcutState)>;

// Assembles the application in start-up order, then runs it.
class Builder {
 public:
  virtual ~Builder() = default;
  virtual void manage(std::type_index type, std::shared_ptr<void> value) = 0;
  template <class T>
  void manage(std::shared_ptr<T> value) {
    manage(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(value)));
  }
  virtual void installSingleInstance(SecondInstanceHandler handler) = 0;
  virtual void installStore() = 0;
  virtual void installHotkeys(AppShortcutHandler handler) = 0;
  virtual void installClipboard() = 0;
  virtual void installFiles() = 0;
  virtual void installUpdater() = 0;
  virtual void installProcess() = 0;
  virtual void installOpener(bool linkHandling) = 0;
  virtual void onWindowEvent(WindowEventHandler handler) = 0;
  virtual void setup(SetupHook hook) = 0;
  virtual void invokeHandler(CommandHandler handler) = 0;
  // Builds the application and runs the event loop; the process ends from inside.
  // Returns only with the error that kept it from building or running.
  virtual Error run(config::ApplicationContext context) = 0;
};

}  // namespace sv::shell
