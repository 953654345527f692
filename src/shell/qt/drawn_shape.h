#pragma once
// A transparent window's shape while no compositor runs. Then the X server shows the window's
// pixels unblended, so every part its page leaves transparent would hide what lies behind it in
// black. Without a compositor the window's bounding shape is what the page draws (the half-opaque
// pixels of the rendered frame), recomputed when the page repaints and set only when it changes;
// with a compositor the window keeps no shape. Nothing runs while the page does not repaint.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <vector>

#include "shell/qt/drawn_region.h"

class QQuickWidget;
class QWidget;

namespace sv::shell::qt {

class DrawnShape : public QObject {
 public:
  // `window` is the top-level widget of a transparent window; the shape lives as long as it.
  explicit DrawnShape(QWidget& window);

  // From the window's own events: a child widget came (the web view's renderer), the window is
  // about to be mapped, its native window was replaced.
  void childAdded(QObject* child);
  void aboutToShow();
  void nativeWindowReplaced();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void compositorChanged(bool running);
  void schedule();
  void recompute();
  std::optional<std::vector<PixelRect>> drawnNow();
  void apply(const std::vector<PixelRect>& rects);
  void clear();

  QWidget& window_;
  QPointer<QQuickWidget> frame_;
  QTimer timer_;
  QElapsedTimer sinceLast_;
  std::vector<PixelRect> drawn_;                   // the last computed region
  std::optional<std::vector<PixelRect>> applied_;  // the native window's shape; none: unshaped
};

}  // namespace sv::shell::qt
