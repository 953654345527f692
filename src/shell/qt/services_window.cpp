// plugin:window: the calling page's own window, and its focus changes told to its page.

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>

#include "shell/qt/services_common.h"

namespace sv::shell::qt {

namespace {

// The event a page hears when its window gains (true) or loses (false) the focus.
constexpr char kFocusChanged[] = "window-focus-changed";

}  // namespace

void installWindowService(QtApp& app) {
  // A page operates its own window only.
  using Op = std::function<Result<json>(Window&, ShellView&, const Invocation&)>;
  auto add = [&app](const char* command, Op op) {
    app.addService(std::string("plugin:window|") + command, [op](QtApp& a, Invocation call) {
      if (auto label = argsOf(call).textIfAny("label"); label && *label != call.windowLabel)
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
    // Absent, null or of another type alike: "expected a boolean".
    const ArgumentReader args = argsOf(call);
    auto skip = args.booleanIfAny("skip");
    if (!skip) return args.invalid("skip", "expected a boolean");
    return nullAnswer(w.setSkipTaskbar(*skip));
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

}  // namespace sv::shell::qt
