/*
 * Measures colours and finds pixels in images of widgets. contraste rests on luminancia, which
 * undoes the sRGB curve before weighing the channels.
 */
#include "pixels.h"

#include <QScreen>
#include <algorithm>
#include <cmath>

namespace apoio {

double luminancia(QRgb c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double contraste(QRgb a, QRgb b) {
  const double la = luminancia(a), lb = luminancia(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage natela(QWidget* w) {
  const qreal r = w->devicePixelRatioF();
  const QPoint o = w->mapTo(w->window(), QPoint(0, 0));
  const QImage tela = w->screen()->grabWindow(w->window()->winId()).toImage();
  // Qt's geometry is in logical pixels and the grab in device pixels: at a ratio of 1.5, a widget
  // at (10, 20) is cut from (15, 30).
  return tela.copy(QRect(o * r, w->size() * r));
}

int borda(const QRect& r, QPoint p) {
  return std::min({p.x() - r.left(), p.y() - r.top(), r.right() - p.x(), r.bottom() - p.y()});
}

// Rows are scanned from the top, so the topmost match wins, then the leftmost.
std::optional<QPoint> amarelo(const QImage& im, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((im.pixel(x, y) & 0xffffff) == 0xffff00) return QPoint(x, y);
  return std::nullopt;
}

}  // namespace apoio
