/*
 * Carries out the program's calls on one window by running them against its ShellView widget on
 * the main thread. Each operation wraps its work in a lambda and returns what onMain gives back
 * for it. The lambdas capture arguments by reference, so they have to finish before the calling
 * method returns. Positions and sizes cross this boundary in physical pixels, while the widget
 * works in logical ones.
 */
#include "shell/qt/window.h"

#include <QScreen>
#include <QWindow>

#include "shell/qt/app.h"
#include "shell/qt/main_thread.h"
#include "shell/qt/pixels.h"

namespace sv::shell::qt {

namespace {

// The program's view of one window.
class QtWindow : public Window {
 public:
  // The label is copied, so label() answers without touching the widget and needs no trip to the
  // main thread.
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
      // Qt applies a state set on a hidden widget only at its next show, so a hidden window is
      // shown before it is minimized.
      if (!view_.isVisible()) view_.show();
      // The other state bits stay set, so a maximized window is still maximized once unminimize()
      // clears this one.
      view_.setWindowState(view_.windowState() | Qt::WindowMinimized);
      return {};
    });
  }
  Status unminimize() override {
    return onMain([&]() -> Status {
      if (view_.isMinimized()) {
        view_.setWindowState(view_.windowState() & ~Qt::WindowMinimized);
        // Qt counts a minimized window as visible; one that was hidden fails this test and stays
        // hidden.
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
      // The flag states the opposite of the argument, hence the negation.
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
      // The conversion uses the screen the window is on now, which need not be the one that holds
      // the target position.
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
      // The frame's corner counts here, as in outerSize(); innerSize() leaves the window manager's
      // frame out.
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
      // Having no screen is a successful, empty answer and not an error.
      if (!s) return std::optional<Monitor>();
      const QRect g = s->geometry();
      Monitor m;
      // Qt scales a screen's size but keeps its origin in native pixels, so only the size is
      // converted.
      m.position = {g.x(), g.y()};
      m.size = physicalSize(s, g.size());
      m.scaleFactor = s->devicePixelRatio();
      m.name = s->name().toStdString();
      return std::optional<Monitor>(m);
    });
  }
  // Unlike winId(), this does not create a native window; the handle wraps 0 while there is none.
  platform::WindowHandle nativeHandle() override { return platform::WindowHandle(view_.internalWinId()); }

 private:
  // Not owned; the view must outlive this object.
  ShellView& view_;
  std::string label_;
};

}  // namespace

std::unique_ptr<Window> makeWindow(ShellView& view) { return std::make_unique<QtWindow>(view); }

}  // namespace sv::shell::qt
