// The clipboard's text, the calling page's own window, events and the application's identity.

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <atomic>
#include <cctype>

#include "shell/qt/services_common.h"

namespace sv::shell::qt {

namespace {

// The event a page hears when its window gains (true) or loses (false) the focus.
constexpr char kFocusChanged[] = "window-focus-changed";

// Letters, digits and "-", "/", ":", "_": the names events are given.
bool validEventName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

}  // namespace

void installClipboardService(QtApp& app) {
  // Calls arrive on the GUI thread, where QClipboard lives.
  app.addService("plugin:clipboard-manager|read_text", [](QtApp&, Invocation call) {
    call.respond(true, json(QGuiApplication::clipboard()->text().toStdString()));
  });
  app.addService("plugin:clipboard-manager|write_text", [](QtApp&, Invocation call) {
    auto text = textArg(call, "text");
    if (!text) return answer(call, Status(Error{text.error()}));
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
    answer(call, Status());
  });
}

void installWindowService(QtApp& app) {
  // A page operates its own window only.
  using Op = std::function<Result<json>(Window&, ShellView&, const Invocation&)>;
  auto add = [&app](const char* command, Op op) {
    app.addService(std::string("plugin:window|") + command, [op](QtApp& a, Invocation call) {
      if (auto label = optionalTextArg(call, "label"); label && *label != call.windowLabel)
        return call.respond(false, json("a page may operate only its own window, not \"" + *label + "\""));
      Window* window = a.window(call.windowLabel);
      ShellView* view = viewOf(call.windowLabel);
      if (!window || !view) return call.respond(false, json("window not found: " + call.windowLabel));
      answer(call, op(*window, *view, call));
    });
  };
  add("show", [](Window& w, ShellView&, auto&) -> Result<json> {
    // A window the page minimized and then hid comes back in view, not as an icon.
    if (auto shown = w.show(); !shown) return Error{shown.error()};
    return nullAnswer(w.unminimize());
  });
  add("hide", [](Window& w, ShellView&, auto&) { return nullAnswer(w.hide()); });
  add("minimize", [](Window& w, ShellView&, auto&) { return nullAnswer(w.minimize()); });
  add("is_minimized", [](Window& w, ShellView&, auto&) -> Result<json> {
    auto minimized = w.isMinimized();
    if (!minimized) return Error{minimized.error()};
    return json(*minimized);
  });
  add("set_skip_taskbar", [](Window& w, ShellView&, const Invocation& call) -> Result<json> {
    auto it = call.args.find("skip");
    if (it == call.args.end() || !it->is_boolean())
      return Error{"invalid args `skip` for command `" + call.command + "`: expected a boolean"};
    return nullAnswer(w.setSkipTaskbar(it->get<bool>()));
  });
  add("start_dragging", [](Window&, ShellView& view, auto&) -> Result<json> {
    // The window manager moves the window with the pointer while the page's press lasts.
    QWindow* handle = view.windowHandle();
    if (!handle || !handle->startSystemMove()) return Error{"the window manager does not move this window"};
    return json(nullptr);
  });

  // Focus changes reach the window's own page: true when it gains the focus, false when it loses it.
  auto focused = std::make_shared<std::string>();
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [&app, focused](QWindow* now) {
    std::string label;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* view = dynamic_cast<ShellView*>(w); view && view->windowHandle() == now)
        label = view->label();
    if (label == *focused) return;
    // A page that has not connected yet has nothing to update.
    if (!focused->empty()) (void)app.emitTo(*focused, kFocusChanged, json(false));
    if (!label.empty()) (void)app.emitTo(label, kFocusChanged, json(true));
    *focused = label;
  });
}

void installEventService(QtApp& app) {
  // Every event reaches every page over the one delivery path of the bridge; a subscription is
  // kept by the page, so listen only hands out its number.
  auto ids = std::make_shared<std::atomic<uint64_t>>(0);
  app.addService("plugin:event|listen", [ids](QtApp&, Invocation call) {
    auto event = textArg(call, "event");
    if (!event) return answer(call, Status(Error{event.error()}));
    if (!validEventName(*event)) return call.respond(false, json("invalid event name: " + *event));
    call.respond(true, json(++*ids));
  });
  app.addService("plugin:event|unlisten", [](QtApp&, Invocation call) {
    auto event = textArg(call, "event");
    if (!event) return answer(call, Status(Error{event.error()}));
    answer(call, Status());
  });
  app.addService("plugin:event|emit", [](QtApp& a, Invocation call) {
    auto event = textArg(call, "event");
    if (!event) return answer(call, Status(Error{event.error()}));
    if (!validEventName(*event)) return call.respond(false, json("invalid event name: " + *event));
    auto payload = call.args.find("payload");
    answer(call, a.emitAll(*event, payload == call.args.end() ? json(nullptr) : *payload));
  });
}

void installAppService(QtApp& app) {
  app.addService("plugin:app|version",
                 [](QtApp& a, Invocation call) { call.respond(true, json(a.context().version)); });
  app.addService("plugin:app|name",
                 [](QtApp& a, Invocation call) { call.respond(true, json(a.context().productName)); });
}

}  // namespace sv::shell::qt
