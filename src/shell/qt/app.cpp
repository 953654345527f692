#include "shell/qt/app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QThreadPool>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "shell/qt/bridge.h"
#include "shell/qt/ending.h"
#include "shell/qt/pages.h"
#include "shell/qt/services_common.h"
#include "shell/qt/x11_state.h"
#include "shell/services/access.h"

namespace sv::shell::qt {

namespace {

bool onMainThread() { return QThread::currentThread() == qApp->thread(); }

// Runs widget work on the main thread; the callers of worker threads wait for it. The main
// thread never waits for a worker, so this cannot deadlock.
template <class F>
auto onMain(F&& f) -> decltype(f()) {
  if (onMainThread()) return f();
  std::optional<decltype(f())> out;
  QMetaObject::invokeMethod(
      qApp, [&] { out.emplace(f()); }, Qt::BlockingQueuedConnection);
  return std::move(*out);
}

void post(std::function<void()> fn) { QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection); }

std::string dumpJson(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

QIcon iconOf(const config::Icon& icon) {
  if (!icon.rgba || icon.width == 0 || icon.height == 0 || icon.size < size_t(icon.width) * icon.height * 4)
    return {};
  QImage image(icon.rgba, int(icon.width), int(icon.height), int(icon.width * 4), QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(image.copy()));
}

// Physical pixels are the screen's device pixels; Qt keeps each screen's origin unscaled.
QPoint toPhysical(const QScreen* s, QPoint logical) {
  const double f = s ? s->devicePixelRatio() : 1.0;
  const QPoint o = s ? s->geometry().topLeft() : QPoint();
  return o + QPoint(int(std::lround((logical.x() - o.x()) * f)), int(std::lround((logical.y() - o.y()) * f)));
}

QPoint toLogical(const QScreen* s, QPoint physical) {
  const double f = s ? s->devicePixelRatio() : 1.0;
  const QPoint o = s ? s->geometry().topLeft() : QPoint();
  return o +
         QPoint(int(std::lround((physical.x() - o.x()) / f)), int(std::lround((physical.y() - o.y()) / f)));
}

PhysicalSize physicalSize(const QScreen* s, QSize logical) {
  const double f = s ? s->devicePixelRatio() : 1.0;
  return {uint32_t(std::lround(logical.width() * f)), uint32_t(std::lround(logical.height() * f))};
}

// The bridge script: qwebchannel.js and the window's label, for pages of our own origin only.
QString bridgeScript(const std::string& label) {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QString channelJs;
  if (file.open(QIODevice::ReadOnly)) channelJs = QString::fromUtf8(file.readAll());
  const QString labelJson = QString::fromStdString(json(label).dump());
  return QStringLiteral(
             "if (location.protocol === '%1:' && location.host === '%2' && window.top === window) {\n"
             "%3\n"
             "window.QWebChannel = QWebChannel;\n"
             "Object.defineProperty(window, '__SOTTOVOX__', {value: Object.freeze({label: %4}), "
             "configurable: false, writable: false});\n"
             "}\n")
      .arg(QLatin1String(kScheme), QLatin1String(kHost), channelJs, labelJson);
}

// Takes exactly one answer for one page call, from any thread; a call that nobody answers is
// answered with an error when its last handle goes away, so no page promise waits forever.
class PendingCall {
 public:
  PendingCall(QPointer<Bridge> bridge, int callId, std::string name)
      : bridge_(std::move(bridge)), callId_(callId), name_(std::move(name)) {}
  ~PendingCall() {
    if (!done_.load()) answer(false, json("Command " + name_ + " ended without an answer"));
  }
  void answer(bool ok, json value) {
    if (done_.exchange(true)) return;
    std::string text = dumpJson(value);
    QPointer<Bridge> bridge = bridge_;
    const int id = callId_;
    post([bridge, id, ok, text = std::move(text)] {
      if (bridge) emit bridge->answered(id, ok, QString::fromStdString(text));
    });
  }

 private:
  QPointer<Bridge> bridge_;
  int callId_;
  std::string name_;
  std::atomic<bool> done_{false};
};

// The program's view of one window.
class QtWindow : public Window {
 public:
  explicit QtWindow(ShellView& view) : view_(view), label_(view.label()) {}

  const std::string& label() const override { return label_; }
  Status show() override {
    return onMain([&]() -> Status {
      view_.show();
      return {};
    });
  }
  Status hide() override {
    return onMain([&]() -> Status {
      view_.hide();
      return {};
    });
  }
  Status minimize() override {
    return onMain([&]() -> Status {
      if (!view_.isVisible()) view_.show();
      view_.setWindowState(view_.windowState() | Qt::WindowMinimized);
      return {};
    });
  }
  Status unminimize() override {
    return onMain([&]() -> Status {
      if (view_.isMinimized()) {
        view_.setWindowState(view_.windowState() & ~Qt::WindowMinimized);
        if (view_.isVisible()) view_.show();
      }
      return {};
    });
  }
  Status setFocus() override {
    return onMain([&]() -> Status {
      view_.activate();
      return {};
    });
  }
  Status setFocusable(bool focusable) override {
    return onMain([&]() -> Status {
      view_.setRuntimeFlag(Qt::WindowDoesNotAcceptFocus, !focusable);
      return {};
    });
  }
  Status setIgnoreCursorEvents(bool ignore) override {
    return onMain([&]() -> Status {
      view_.setRuntimeFlag(Qt::WindowTransparentForInput, ignore);
      return {};
    });
  }
  Status setSkipTaskbar(bool skip) override {
    return onMain([&]() -> Status {
      view_.setSkipTaskbar(skip);
      return {};
    });
  }
  Result<bool> isMinimized() override {
    return onMain([&]() -> Result<bool> { return view_.isMinimized(); });
  }
  Result<bool> isVisible() override {
    return onMain([&]() -> Result<bool> { return view_.isVisible(); });
  }
  Status setPosition(PhysicalPosition position) override {
    return onMain([&]() -> Status {
      const QPoint logical = toLogical(view_.screen(), QPoint(position.x, position.y));
      view_.move(logical);
      // A hidden widget keeps a move to itself until it is shown; the native window follows now,
      // so that the desktop and the program agree on where the window is.
      if (!view_.isVisible() && view_.windowHandle()) view_.windowHandle()->setPosition(logical);
      return {};
    });
  }
  Result<PhysicalPosition> outerPosition() override {
    return onMain([&]() -> Result<PhysicalPosition> {
      const QPoint p = toPhysical(view_.screen(), view_.frameGeometry().topLeft());
      return PhysicalPosition{p.x(), p.y()};
    });
  }
  Result<PhysicalSize> outerSize() override {
    return onMain(
        [&]() -> Result<PhysicalSize> { return physicalSize(view_.screen(), view_.frameGeometry().size()); });
  }
  Result<PhysicalSize> innerSize() override {
    return onMain([&]() -> Result<PhysicalSize> { return physicalSize(view_.screen(), view_.size()); });
  }
  Result<std::optional<Monitor>> currentMonitor() override {
    return onMain([&]() -> Result<std::optional<Monitor>> {
      const QScreen* s = view_.screen();
      if (!s) return std::optional<Monitor>();
      const QRect g = s->geometry();
      Monitor m;
      m.position = {g.x(), g.y()};
      m.size = physicalSize(s, g.size());
      m.scaleFactor = s->devicePixelRatio();
      m.name = s->name().toStdString();
      return std::optional<Monitor>(m);
    });
  }
  platform::WindowHandle nativeHandle() override { return platform::WindowHandle(view_.internalWinId()); }

 private:
  ShellView& view_;
  std::string label_;
};

}  // namespace

// ---- ShellView ----

ShellView::ShellView(QtApp& app, const config::WindowDefinition& def, QWebEngineProfile* profile)
    : QWebEngineView(static_cast<QWidget*>(nullptr)),
      app_(app),
      label_(def.label),
      skipTaskbar_(def.skipTaskbar) {
  window_ = std::make_unique<QtWindow>(*this);
  setWindowTitle(QString::fromStdString(def.title));
  // The label as the X11 window role: desktop tools and tests tell the windows apart by it.
  setWindowRole(QString::fromStdString(label_));

  Qt::WindowFlags flags = Qt::Window;
  if (!def.decorations) flags |= Qt::FramelessWindowHint;
  if (!def.shadow) flags |= Qt::NoDropShadowWindowHint;
  if (def.alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (def.alwaysOnBottom) flags |= Qt::WindowStaysOnBottomHint;
  if (!def.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
  if (!def.maximizable || !def.minimizable || !def.closable) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (def.minimizable) flags |= Qt::WindowMinimizeButtonHint;
    if (def.maximizable) flags |= Qt::WindowMaximizeButtonHint;
    if (def.closable) flags |= Qt::WindowCloseButtonHint;
  }
  setWindowFlags(flags);
  if (def.transparent) setAttribute(Qt::WA_TranslucentBackground);

  const QSize size(int(std::lround(def.width)), int(std::lround(def.height)));
  resize(size);
  if (def.minWidth || def.minHeight)
    setMinimumSize(int(std::lround(def.minWidth.value_or(0))), int(std::lround(def.minHeight.value_or(0))));
  if (def.maxWidth || def.maxHeight)
    setMaximumSize(int(std::lround(def.maxWidth.value_or(QWIDGETSIZE_MAX))),
                   int(std::lround(def.maxHeight.value_or(QWIDGETSIZE_MAX))));
  if (!def.resizable) setFixedSize(size);
  if (def.center) {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect area = s->availableGeometry();
      move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
  } else if (def.x && def.y) {
    move(int(std::lround(*def.x)), int(std::lround(*def.y)));
  }

  auto* page = new ShellPage(profile, QString::fromStdString(label_), this);
  if (def.transparent) page->setBackgroundColor(Qt::transparent);
  QWebEngineScript script;
  script.setName(QStringLiteral("sottovox-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(bridgeScript(label_));
  page->scripts().insert(script);

  bridge_ = new Bridge(app_, *this);
  bridge_->setParent(this);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("bridge"), bridge_);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);
  setPage(page);

  // A new document must connect its bridge again; a jump within the document keeps it.
  connect(page, &QWebEnginePage::loadingChanged, this,
          [this, last = QUrl()](const QWebEngineLoadingInfo& info) mutable {
            if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) return;
            const QUrl url = info.url();
            const bool sameDocument =
                url.adjusted(QUrl::RemoveFragment) == last.adjusted(QUrl::RemoveFragment) &&
                url.fragment() != last.fragment();
            last = url;
            if (sameDocument) return;
            connected_ = false;
            rendererAlive_ = true;
          });
  connect(page, &QWebEnginePage::renderProcessTerminated, this, [this](auto, int) {
    rendererAlive_ = false;
    connected_ = false;
  });
}

void ShellView::setRuntimeFlag(Qt::WindowType flag, bool on) {
  // QWidget::setWindowFlags would re-create the native window; the QWindow changes it in place.
  overrideWindowFlags(on ? (windowFlags() | flag) : (windowFlags() & ~flag));
  if (QWindow* w = windowHandle()) w->setFlag(flag, on);
}

void ShellView::setSkipTaskbar(bool skip) {
  skipTaskbar_ = skip;
  if (isVisible())
    x11::setNetWmState(internalWinId(), true, "_NET_WM_STATE_SKIP_TASKBAR", skip);
  else
    writeNetWmState();
}

void ShellView::writeNetWmState() {
  // The window manager drops _NET_WM_STATE when a window is unmapped: write ours before each
  // mapping, so that the states hold from the first moment the window is seen.
  const auto id = internalWinId();
  if (id == 0) return;
  x11::setNetWmState(id, false, "_NET_WM_STATE_SKIP_TASKBAR", skipTaskbar_);
  if (windowFlags() & Qt::WindowStaysOnTopHint) x11::setNetWmState(id, false, "_NET_WM_STATE_ABOVE", true);
}

void ShellView::showEvent(QShowEvent* event) {
  // Sent before the native window is mapped.
  if (!event->spontaneous()) writeNetWmState();
  QWebEngineView::showEvent(event);
}

void ShellView::activate() {
  raise();
  activateWindow();
  if (windowFlags() & Qt::WindowDoesNotAcceptFocus) return;
  // The window manager activates only mapped windows: a window just shown waits for its exposure.
  if (windowHandle() && windowHandle()->isExposed())
    x11::activate(internalWinId());
  else
    activationPending_ = true;
}

bool ShellView::eventFilter(QObject* watched, QEvent* event) {
  if (activationPending_ && event->type() == QEvent::Expose && windowHandle() &&
      windowHandle()->isExposed()) {
    activationPending_ = false;
    x11::activate(internalWinId());
  }
  return QWebEngineView::eventFilter(watched, event);
}

bool ShellView::event(QEvent* event) {
  // The web view's renderer moves the window to a GPU-capable native window once, early on:
  // our window-manager states go to the new one.
  if (event->type() == QEvent::WinIdChange && !isVisible()) writeNetWmState();
  // A focus asked for while the window was being shown does not outlive its hiding.
  if (event->type() == QEvent::Hide) activationPending_ = false;
  return QWebEngineView::event(event);
}

void ShellView::closeEvent(QCloseEvent* event) {
  bool prevented = false;
  WindowEvent ev;
  ev.kind = WindowEvent::Kind::CloseRequested;
  ev.preventClose = [&prevented] { prevented = true; };
  app_.windowEvent(*this, ev);
  if (prevented)
    event->ignore();
  else
    event->accept();
}

void ShellView::onScreenChanged() {
  const QScreen* s = screen();
  const double scale = s ? s->devicePixelRatio() : 1.0;
  if (scale == lastScale_) return;
  lastScale_ = scale;
  WindowEvent ev;
  ev.kind = WindowEvent::Kind::ScaleFactorChanged;
  ev.scaleFactor = scale;
  ev.newInnerSize = physicalSize(s, size());
  app_.windowEvent(*this, ev);
}

// ---- Bridge ----

Bridge::Bridge(QtApp& app, ShellView& view) : app_(app), view_(view) {}

QString Bridge::label() const {
  // qwebchannel.js reads the properties when a page connects: the page's bridge is up.
  view_.markConnected();
  return QString::fromStdString(view_.label());
}

bool Bridge::fromOwnPage() const { return view_.page() && isOwnOrigin(view_.page()->url()); }

void Bridge::invoke(int callId, const QString& name, const QString& argsJson) {
  if (!fromOwnPage()) return;
  view_.markConnected();
  app_.route(view_, callId, name.toStdString(), argsJson.toStdString());
}

void Bridge::emitEvent(const QString& name, const QString& payloadJson) {
  if (!fromOwnPage()) return;
  view_.markConnected();
  const std::string text = payloadJson.toStdString();
  const json payload = text.empty() ? json(nullptr) : json::parse(text, nullptr, false);
  if (payload.is_discarded()) {
    std::fprintf(stderr, "Dropped event %s from window %s: its payload is not JSON\n", qPrintable(name),
                 view_.label().c_str());
    return;
  }
  app_.broadcast(name.toStdString(), dumpJson(payload));
}

// ---- QtApp ----

QtApp::QtApp(config::ApplicationContext context, platform::Platform platform,
             std::map<std::type_index, std::shared_ptr<void>> state)
    : context_(std::move(context)), platform_(std::move(platform)), state_(std::move(state)) {
  pool_ = new QThreadPool(qApp);
  pool_->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

QtApp::~QtApp() = default;

Status QtApp::createWindows() {
  profile_ = createEngineProfile(context_.identifier, qApp);
  scheme_ = new PageSchemeHandler(context_.pages, profile_);
  profile_->installUrlSchemeHandler(kScheme, scheme_);
  const QIcon icon = context_.defaultWindowIcon ? iconOf(*context_.defaultWindowIcon) : QIcon();
  if (!icon.isNull()) QApplication::setWindowIcon(icon);

  for (const auto& def : context_.windows) {
    if (!def.create) continue;
    auto* view = new ShellView(*this, def, profile_);
    if (!icon.isNull()) view->setWindowIcon(icon);
    view->winId();  // the native window exists from now on, hidden
    if (!view->windowHandle() || view->internalWinId() == 0)
      return error("window \"" + def.label + "\" could not be created");
    QObject::connect(view->windowHandle(), &QWindow::screenChanged, view,
                     [view] { view->onScreenChanged(); });
    view->setSkipTaskbar(def.skipTaskbar);
    views_.push_back(view);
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
  post([this, event, payloadJson] {
    const QString name = QString::fromStdString(event), payload = QString::fromStdString(payloadJson);
    for (ShellView* v : views_) emit v->bridge()->event(name, payload);
  });
}

Status QtApp::emitAll(const std::string& event, const json& payload) {
  broadcast(event, dumpJson(payload));
  return {};
}

Status QtApp::emitTo(const std::string& label, const std::string& event, const json& payload) {
  ShellView* v = view(label);
  if (!v) return error("no window has the label " + label);
  if (!v->reachable()) return error("the page of window " + label + " is not connected");
  QPointer<Bridge> bridge = v->bridge();
  post([bridge, name = QString::fromStdString(event), text = QString::fromStdString(dumpJson(payload))] {
    if (bridge) emit bridge->event(name, text);
  });
  return {};
}

void QtApp::route(ShellView& view, int callId, std::string name, std::string argsJson) {
  auto call = std::make_shared<PendingCall>(QPointer<Bridge>(view.bridge()), callId, name);
  json args = argsJson.empty() ? json::object() : json::parse(argsJson, nullptr, false);
  if (args.is_discarded()) {
    call->answer(false, json("The arguments of " + name + " are not JSON"));
    return;
  }
  Invocation invocation;
  invocation.command = name;
  invocation.args = std::move(args);
  invocation.windowLabel = view.label();
  invocation.respond = [call](bool ok, json value) { call->answer(ok, std::move(value)); };

  if (name.rfind(services::kServicePrefix, 0) == 0) {
    // Service commands only with a grant for this window; the program's own are open to all pages.
    if (!services::admitServiceCall(context_.permissions, name, view.label())) {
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

Result<std::shared_ptr<Menu>> QtApp::createMenu(std::vector<std::shared_ptr<MenuItem>> items) {
  for (const auto& item : items)
    if (!item) return error("a menu cannot hold an empty item");
  auto menu = std::make_shared<Menu>();
  menu->items = std::move(items);
  return menu;
}

std::optional<config::Icon> QtApp::defaultWindowIcon() { return context_.defaultWindowIcon; }

Status QtApp::buildTrayIcon(const config::Icon& icon, std::shared_ptr<Menu> menu, TrayMenuHandler handler) {
  return onMain([&]() -> Status {
    const QIcon qicon = iconOf(icon);
    if (qicon.isNull()) return error("the tray icon's image is not a complete RGBA picture");
    auto* qmenu = new QMenu();
    for (const auto& item : menu ? menu->items : std::vector<std::shared_ptr<MenuItem>>{}) {
      QAction* action = qmenu->addAction(QString::fromStdString(item->text));
      action->setEnabled(item->enabled);
      if (item->accelerator) action->setShortcut(QKeySequence(QString::fromStdString(*item->accelerator)));
      QObject::connect(action, &QAction::triggered, qmenu, [this, handler, id = item->id] {
        if (handler) handler(*this, id);
      });
    }
    // A desktop without a tray host is no failure: Qt shows the icon once a host appears.
    auto* tray = new QSystemTrayIcon(qicon, qApp);
    tray->setContextMenu(qmenu);
    QObject::connect(tray, &QSystemTrayIcon::activated, qmenu,
                     [qmenu](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger) qmenu->popup(QCursor::pos());
                     });
    tray->show();
    tray_ = tray;
    trayMenu_ = qmenu;
    return {};
  });
}

void QtApp::exit(int code) {
  if (onMainThread()) endProcess(*this, code);
  QMetaObject::invokeMethod(
      qApp, [this, code] { endProcess(*this, code); }, Qt::BlockingQueuedConnection);
  std::_Exit(code);  // not reached: the end runs on the main thread and never returns
}

void QtApp::spawn(std::function<void()> task) {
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
  std::lock_guard lock(stateMutex_);
  auto it = state_.find(type);
  return it == state_.end() ? nullptr : it->second;
}

}  // namespace sv::shell::qt
