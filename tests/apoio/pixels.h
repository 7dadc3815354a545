#pragma once
// What low vision sees, read from the pixels: the contrast of two colours as the accessibility
// guidelines count it, what the screen shows of a widget, and the focus mark's yellow.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

namespace apoio {

// The relative luminance of a colour, from its sRGB channels.
double luminancia(QRgb c);
// From 1 (the same light) to 21 (black on white).
double contraste(QRgb a, QRgb b);

// What the screen shows of w, at the screen's own pixels, without painting it again.
QImage natela(QWidget* w);

// How far inside r the point lies: 0 on its outermost pixels, 1 on the ring within them, and so
// on; negative outside.
int borda(const QRect& r, QPoint p);

// The first pixel of area in im that has the focus mark's yellow, if any does.
std::optional<QPoint> amarelo(const QImage& im, const QRect& area);

}  // namespace apoio
