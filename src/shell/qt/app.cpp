/*
 * Connects the pages with the program: it creates the windows, routes calls from pages to services
 * or to the command handler, and sends events back through each view's bridge. createWindows()
 * fills the view list that loadPages(), the label lookups and the events depend on, so it has to
 * come first. Handlers and services must be in place before pages load, because a page may call as
 * soon as it runs. Work that touches Qt objects from other threads is handed to the main thread.
 */
#include "shell/qt/app.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QThread>
#include <QThreadPool>
#include <QWebEngineProfile>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "shell/qt/bridge.h"
#include "shell/qt/ending.h"
#include "shell/qt/engine_profile.h"
#include "shell/qt/main_thread.h"
#include "shell/qt/pages.h"
#include "shell/qt/pixels.h"
#include "shell/services/access.h"

namespace sv::shell::qt {

QtApp::QtApp(config::ApplicationContext context, platform::Platform platform,
             std::map<std::type_index, std::shared_ptr<void>> state)
    : context_(std::move(context)), platform_(std::move(platform)), state_(std::move(state)) {
  // The parent is qApp, so the QApplication must exist before this object is constructed.
  pool_ = new QThreadPool(qApp);
  // The lower bound keeps at least one worker, whatever thread count is reported.
  pool_->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

QtApp::~QtApp() = default;

Status QtApp::createWindows() {
  profile_ = createEngineProfile(context_.identifier, qApp);
  scheme_ = new PageSchemeHandler(context_.pages, profile_);
  // Installed before any view uses the profile, so the first page load already finds its handler.
  profile_->installUrlSchemeHandler(kScheme, scheme_);
  const QIcon icon = context_.defaultWindowIcon ? iconOf(*context_.defaultWindowIcon) : QIcon();
  if (!icon.isNull()) QApplication::setWindowIcon(icon);

  for (const auto& def : context_.windows) {
    // Such a definition gets no view: loadPages() skips it and window() returns null for its
    // label.
    if (!def.create) continue;
    auto* view = new ShellView(*this, def, profile_);
    if (!icon.isNull()) view->setWindowIcon(icon);
    // Asking for the id forces creation of the native window; until then windowHandle() can be
    // null, and the screenChanged connection below needs it.
    view->winId();  // the native window exists from now on, hidden
    if (!view->windowHandle() || view->internalWinId() == 0)
      return error("window \"" + def.label + "\" could not be created");
    QObject::connect(view->windowHandle(), &QWindow::screenChanged, view,
                     [view] { view->onScreenChanged(); });
    view->setSkipTaskbar(def.skipTaskbar);
    views_.push_back(view);
    // Shown last, once the icon and the taskbar setting are applied.
    if (def.visible) view->show();
  }
  return {};
}

void QtApp::loadPages() {
  for (const auto& def : context_.windows)
    if (ShellView* v = view(def.label)) v->page()->load(pageUrl(def.url));
}

ShellView* QtApp::view(std::string_view label) const {
  for (ShellView* v : views_)
    if (v->label() == label) return v;
  return nullptr;
}

Window* QtApp::window(std::string_view label) {
  ShellView* v = view(label);
  return v ? &v->window() : nullptr;
}

void QtApp::broadcast(const std::string& event, const std::string& payloadJson) {
  // The task may run after the caller has returned, so both strings are captured by value.
  post([this, event, payloadJson] {
    const QString name = QString::fromStdString(event), payload = QString::fromStdString(payloadJson);
    for (ShellView* v : views_) emit v->bridge()->event(name, payload);
  });
}

Status QtApp::emitAll(const std::string& event, const json& payload) {
  broadcast(event, dumpJson(payload));
  return {};
}

// Both checks run before the event is posted, so success means it was queued, not that the page
// has handled it.
Status QtApp::emitTo(const std::string& label, const std::string& event, const json& payload) {
  ShellView* v = view(label);
  if (!v) return error("no window has the label " + label);
  if (!v->reachable()) return error("the page of window " + label + " is not connected");
  // The guarded pointer turns null if the bridge is deleted before the task runs; the event is
  // then dropped.
  QPointer<Bridge> bridge = v->bridge();
  post([bridge, name = QString::fromStdString(event), text = QString::fromStdString(dumpJson(payload))] {
    if (bridge) emit bridge->event(name, text);
  });
  return {};
}

void QtApp::route(ShellView& view, int callId, std::string name, std::string argsJson) {
  // Shared between this method and the responder below. When the last holder lets go without
  // answering, the destructor answers with an error.
  auto call = std::make_shared<PendingCall>(QPointer<Bridge>(view.bridge()), callId, name);
  // Empty text counts as an empty object. With exceptions off, bad JSON comes back as a discarded
  // value instead of a throw.
  json args = argsJson.empty() ? json::object() : json::parse(argsJson, nullptr, false);
  if (args.is_discarded()) {
    call->answer(false, json("The arguments of " + name + " are not JSON"));
    return;
  }
  Invocation invocation;
  invocation.command = name;
  invocation.args = std::move(args);
  invocation.windowLabel = view.label();
  // Holding the call here lets a handler answer long after route() has returned, for as long as it
  // keeps the responder.
  invocation.respond = [call](bool ok, json value) { call->answer(ok, std::move(value)); };

  if (name.rfind(services::kServicePrefix, 0) == 0) {
    // Service commands only with a grant for this window; the program's own are open to all pages.
    if (!services::admitServiceCall(context_.permissions, name, view.label())) {
      // The grant is checked before the lookup, so a window without one gets the same refusal
      // whether or not the service is registered.
      call->answer(false, json(services::aclRefusal(name)));
      return;
    }
    auto it = services_.find(name);
    if (it == services_.end()) {
      call->answer(false, json("Command " + name + " is not available yet"));
      return;
    }
    it->second(*this, std::move(invocation));
    return;
  }
  // False means the handler does not know the command. If it had answered anyway, the second
  // answer below would be ignored.
  const bool handled = commands_ && commands_(*this, std::move(invocation));
  if (!handled) call->answer(false, json("Command " + name + " not found"));
}

void QtApp::windowEvent(ShellView& view, WindowEvent& event) {
  if (windowEvents_) windowEvents_(*this, view.window(), event);
}

Result<std::shared_ptr<MenuItem>> QtApp::createMenuItem(const MenuItem& item) {
  if (item.id.empty()) return error("a menu item needs an id");
  return std::make_shared<MenuItem>(item);
}

// Null items are refused here because buildTrayIcon() dereferences each item without a check.
Result<std::shared_ptr<Menu>> QtApp::createMenu(std::vector<std::shared_ptr<MenuItem>> items) {
  for (const auto& item : items)
    if (!item) return error("a menu cannot hold an empty item");
  auto menu = std::make_shared<Menu>();
  menu->items = std::move(items);
  return menu;
}

std::optional<config::Icon> QtApp::defaultWindowIcon() { return context_.defaultWindowIcon; }

Status QtApp::buildTrayIcon(const config::Icon& icon, std::shared_ptr<Menu> menu, TrayMenuHandler handler) {
  // The lambda borrows the arguments by reference, so onMain() has to finish running it before it
  // returns.
  return onMain([&]() -> Status {
    const QIcon qicon = iconOf(icon);
    if (qicon.isNull()) return error("the tray icon's image is not a complete RGBA picture");
    auto* qmenu = new QMenu();
    // A null menu yields an empty tray menu.
    for (const auto& item : menu ? menu->items : std::vector<std::shared_ptr<MenuItem>>{}) {
      QAction* action = qmenu->addAction(QString::fromStdString(item->text));
      action->setEnabled(item->enabled);
      if (item->accelerator) action->setShortcut(QKeySequence(QString::fromStdString(*item->accelerator)));
      // The handler and the id are copied because the action outlives this call.
      QObject::connect(action, &QAction::triggered, qmenu, [this, handler, id = item->id] {
        if (handler) handler(*this, id);
      });
    }
    // A desktop without a tray host is no failure: Qt shows the icon once a host appears.
    auto* tray = new QSystemTrayIcon(qicon, qApp);
    tray->setContextMenu(qmenu);
    QObject::connect(tray, &QSystemTrayIcon::activated, qmenu,
                     [qmenu](QSystemTrayIcon::ActivationReason reason) {
                       // Trigger is the plain click; it opens at the cursor the same menu that
                       // setContextMenu() provides for the context click.
                       if (reason == QSystemTrayIcon::Trigger) qmenu->popup(QCursor::pos());
                     });
    tray->show();
    tray_ = tray;
    trayMenu_ = qmenu;
    return {};
  });
}

void QtApp::exit(int code) {
  // On the main thread the process ends here. Going on to the blocking call below from that thread
  // would deadlock, as it would wait for itself.
  if (onMainThread()) endProcess(*this, code);
  QMetaObject::invokeMethod(
      qApp, [this, code] { endProcess(*this, code); }, Qt::BlockingQueuedConnection);
  std::_Exit(code);  // not reached: the end runs on the main thread and never returns
}

void QtApp::spawn(std::function<void()> task) {
  // An exception that escaped from a pool thread would end the whole process, so it is logged and
  // the worker goes on.
  pool_->start([task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "A background task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "A background task failed\n");
    }
  });
}

std::shared_ptr<void> QtApp::stateOf(std::type_index type) {
  // The lock covers the map only. The caller receives a share of the object, which stays alive
  // after the lock is released but is not guarded by it.
  std::lock_guard lock(stateMutex_);
  auto it = state_.find(type);
  return it == state_.end() ? nullptr : it->second;
}

}  // namespace sv::shell::qt
