#include "aparencia.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>

namespace aparencia {

namespace {

// The style's own focus mark on a button is a thin border in a blue close to the button's edge;
// the ring is drawn over the button's edge once the style has drawn it, 1 black, 2 yellow,
// 1 black, so the yellow meets black on both sides (19.6:1) and the black meets the light face
// and the window around it.
class anelfoco : public QProxyStyle {
 public:
  void drawControl(ControlElement e, const QStyleOption* o, QPainter* p,
                   const QWidget* w) const override {
    QProxyStyle::drawControl(e, o, p, w);
    if (e != CE_PushButton || !(o->state & State_HasFocus)) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    const QRect r = o->rect;
    const auto moldura = [&](int d, int largura, const QColor& cor) {
      const QRect q = r.adjusted(d, d, -d, -d);
      p->fillRect(QRect(q.left(), q.top(), q.width(), largura), cor);
      p->fillRect(QRect(q.left(), q.bottom() - largura + 1, q.width(), largura), cor);
      p->fillRect(QRect(q.left(), q.top(), largura, q.height()), cor);
      p->fillRect(QRect(q.right() - largura + 1, q.top(), largura, q.height()), cor);
    };
    moldura(0, 1, Qt::black);
    moldura(1, 2, QColor(255, 255, 0));
    moldura(3, 1, Qt::black);
    p->restore();
  }
};

QStyle* estilo() {
  // One for the process, never destroyed: widgets keep a plain pointer to their style.
  static QStyle* s = new anelfoco;
  return s;
}

}  // namespace

void botao(QPushButton* b) { b->setStyle(estilo()); }

void lista(QAbstractItemView* l) {
  QPalette p = l->palette();
  p.setColor(QPalette::Highlight, QColor(0x18, 0x5a, 0x8c));
  p.setColor(QPalette::HighlightedText, Qt::white);
  l->setPalette(p);
}

}  // namespace aparencia
