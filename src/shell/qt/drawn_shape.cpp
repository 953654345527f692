#include "shell/qt/drawn_shape.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWidget>
#include <algorithm>

#include "shell/qt/compositor.h"
#include "shell/qt/x11_state.h"

namespace sv::shell::qt {

namespace {

// The scene graph's backend as chosen at start ("software": Qt's software renderer);
// QQuickWindow::graphicsApi() names the hardware API even then.
bool softwareFrames() { return QQuickWindow::sceneGraphBackend() == QLatin1String("software"); }

// How often the shape follows a page that keeps repainting (the level drawing of a recording).
// The software path reads the frame where it already is (a fraction of a millisecond): every
// frame. The OpenGL path reads it back from its texture, which costs milliseconds.
int intervalMs() { return softwareFrames() ? 0 : 100; }

// The byte of a pixel that holds its alpha, for the formats the frames come in; -1 for others.
int alphaByteOf(QImage::Format format) {
  switch (format) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
      return 3;
    default:
      return -1;
  }
}

std::vector<PixelRect> drawnIn(const QImage& image) {
  if (const int alphaByte = alphaByteOf(image.format()); alphaByte >= 0)
    return drawnRectangles(
        {image.constBits(), image.width(), image.height(), size_t(image.bytesPerLine()), alphaByte});
  return drawnIn(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace

DrawnShape::DrawnShape(QWidget& window) : QObject(&window), window_(window) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { recompute(); });
  connect(&CompositorWatch::instance(), &CompositorWatch::changed, this,
          [this](bool running) { compositorChanged(running); });
}

void DrawnShape::childAdded(QObject* child) {
  // The web view's renderer shows its frames through a child widget, made when the page first
  // renders and again after a renderer crash; its repaints are what the shape follows.
  child->installEventFilter(this);
}

bool DrawnShape::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) schedule();
  return QObject::eventFilter(watched, event);
}

void DrawnShape::aboutToShow() {
  // Mapped with the region last drawn (nothing before the first frame), never for a moment as a
  // black rectangle; the first repaint brings the region up to date.
  if (!CompositorWatch::instance().running()) apply(drawn_);
}

void DrawnShape::nativeWindowReplaced() {
  applied_.reset();
  if (window_.isVisible()) schedule();
}

void DrawnShape::compositorChanged(bool running) {
  if (running) {
    timer_.stop();
    clear();
  } else if (window_.isVisible()) {
    recompute();
  }
}

void DrawnShape::schedule() {
  if (timer_.isActive() || !window_.isVisible() || CompositorWatch::instance().running()) return;
  const qint64 since = sinceLast_.isValid() ? sinceLast_.elapsed() : intervalMs();
  timer_.start(int(std::max<qint64>(0, intervalMs() - since)));
}

void DrawnShape::recompute() {
  if (!window_.isVisible() || CompositorWatch::instance().running()) return;
  sinceLast_.restart();
  auto drawn = drawnNow();
  if (!drawn) {
    // A frame that cannot be read leaves the whole window shown: better black than missing.
    clear();
    return;
  }
  drawn_ = std::move(*drawn);
  apply(drawn_);
}

std::optional<std::vector<PixelRect>> DrawnShape::drawnNow() {
  if (softwareFrames()) {
    // The software path paints the frame into the window's backing store: read it in place.
    QBackingStore* store = window_.backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    return drawnIn(*static_cast<const QImage*>(device));
  }
  // On the OpenGL path the frame lives in a texture of the renderer's widget: read it back whole.
  if (!frame_ || !frame_->isVisible()) frame_ = window_.findChild<QQuickWidget*>();
  if (!frame_) return std::nullopt;
  const QImage frame = frame_->grabFramebuffer();
  if (frame.isNull()) return std::nullopt;
  auto rects = drawnIn(frame);
  const QPoint offset = frame_->mapTo(&window_, QPoint()) * window_.devicePixelRatioF();
  for (auto& r : rects) r.x += offset.x(), r.y += offset.y();
  return rects;
}

void DrawnShape::apply(const std::vector<PixelRect>& rects) {
  if (applied_ && *applied_ == rects) return;
  x11::setBoundingShape(window_.internalWinId(), rects);
  applied_ = rects;
}

void DrawnShape::clear() {
  if (!applied_) return;
  x11::clearBoundingShape(window_.internalWinId());
  applied_.reset();
}

}  // namespace sv::shell::qt
