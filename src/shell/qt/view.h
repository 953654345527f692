#pragma once
// The top-level widget of one window: its web view, its page with the bridge, its window-system
// flags and its events.

#include <QWebEngineView>
#include <atomic>
#include <memory>
#include <string>

#include "config/application_context.h"
#include "shell/shell.h"

class QWebEngineProfile;

namespace sv::shell::qt {

class Bridge;
class DrawnShape;
class QtApp;

// The top-level widget of one window: its web view, page and bridge.
class ShellView : public QWebEngineView {
 public:
  ShellView(QtApp& app, const config::WindowDefinition& def, QWebEngineProfile* profile);

  const std::string& label() const { return label_; }
  Bridge* bridge() const { return bridge_; }
  Window& window() { return *window_; }

  // Reachable for events: the page connected its bridge since it last loaded and its renderer lives.
  bool reachable() const { return connected_.load() && rendererAlive_.load(); }
  void markConnected() { connected_ = true; }

  // Changes a window-system flag without re-creating the native window.
  void setRuntimeFlag(Qt::WindowType flag, bool on);
  void setSkipTaskbar(bool skip);
  // Reports a new scale factor to the window-event handler.
  void onScreenChanged();
  // Raises and focuses the window, now or, while it is not mapped yet, once it is.
  void activate();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void writeNetWmState();

  QtApp& app_;
  std::string label_;
  bool skipTaskbar_ = false;
  bool activationPending_ = false;
  double lastScale_ = 1.0;
  Bridge* bridge_ = nullptr;
  DrawnShape* shape_ = nullptr;  // transparent windows only
  std::unique_ptr<Window> window_;
  std::atomic<bool> connected_{false};
  std::atomic<bool> rendererAlive_{true};
};

}  // namespace sv::shell::qt
