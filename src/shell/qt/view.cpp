#include "shell/qt/view.h"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QFile>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWindow>
#include <cmath>

#include "shell/qt/app.h"
#include "shell/qt/bridge.h"
#include "shell/qt/drawn_shape.h"
#include "shell/qt/pages.h"
#include "shell/qt/pixels.h"
#include "shell/qt/window.h"
#include "shell/qt/x11_state.h"

namespace sv::shell::qt {

namespace {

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

}  // namespace

ShellView::ShellView(QtApp& app, const config::WindowDefinition& def, QWebEngineProfile* profile)
    : QWebEngineView(static_cast<QWidget*>(nullptr)),
      app_(app),
      label_(def.label),
      skipTaskbar_(def.skipTaskbar) {
  window_ = makeWindow(*this);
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
  if (def.transparent) {
    setAttribute(Qt::WA_TranslucentBackground);
    shape_ = new DrawnShape(*this);
  }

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
  if (!event->spontaneous()) {
    writeNetWmState();
    if (shape_) shape_->aboutToShow();
  }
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
  if (shape_ && event->type() == QEvent::WinIdChange) shape_->nativeWindowReplaced();
  if (shape_ && event->type() == QEvent::ChildAdded)
    shape_->childAdded(static_cast<QChildEvent*>(event)->child());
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

}  // namespace sv::shell::qt
