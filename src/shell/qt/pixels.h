#pragma once
// Between the program's pixels and Qt's: physical positions and sizes of a screen, and icons.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QSize>
#include <cmath>
#include <cstdint>

#include "shell/shell.h"

namespace sv::shell::qt {

inline QIcon iconOf(const config::Icon& icon) {
  if (!icon.rgba || icon.width == 0 || icon.height == 0 || icon.size < size_t(icon.width) * icon.height * 4)
    return {};
  QImage image(icon.rgba, int(icon.width), int(icon.height), int(icon.width * 4), QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(image.copy()));
}

// Physical pixels are the screen's device pixels; Qt keeps each screen's origin unscaled.
inline QPoint toPhysical(const QScreen* s, QPoint logical) {
  const double f = s ? s->devicePixelRatio() : 1.0;
  const QPoint o = s ? s->geometry().topLeft() : QPoint();
  return o + QPoint(int(std::lround((logical.x() - o.x()) * f)), int(std::lround((logical.y() - o.y()) * f)));
}

inline QPoint toLogical(const QScreen* s, QPoint physical) {
  const double f = s ? s->devicePixelRatio() : 1.0;
  const QPoint o = s ? s->geometry().topLeft() : QPoint();
  return o +
         QPoint(int(std::lround((physical.x() - o.x()) / f)), int(std::lround((physical.y() - o.y()) / f)));
}

inline PhysicalSize physicalSize(const QScreen* s, QSize logical) {
  const double f = s ? s->devicePixelRatio() : 1.0;
  return {uint32_t(std::lround(logical.width() * f)), uint32_t(std::lround(logical.height() * f))};
}

}  // namespace sv::shell::qt
