// The focus mark as it stands on the table: on every focusable tile, face up or down, in the
// hand and on the table area, and clear of the seat panel's and the table area's colours.

#include <QImage>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>

#include "apoio.h"
#include "apoiomesa.h"
#include "pedras.h"
#include "pessdomino.h"
#include "pixels.h"

namespace {

using apoio::contraste;
using apoiomesa::mesateste;

TEST(Contraste, KnownPairs) {
  EXPECT_NEAR(contraste(qRgb(255, 255, 255), qRgb(0, 0, 0)), 21.0, 1e-9);
  EXPECT_NEAR(contraste(qRgb(0, 0, 255), qRgb(0, 0, 0)), 2.444, 1e-3);
  EXPECT_NEAR(contraste(qRgb(255, 255, 0), qRgb(0, 0, 0)), 19.556, 1e-3);
}

struct caso {
  const char* nome;
  int a, b;
  bool namao;   // in seat 1's hand, else on the table area
  bool aberta;  // face up
};

class Marca : public mesateste, public ::testing::WithParamInterface<caso> {};

// The ring two pixels wide inside the tile's edge is yellow all round; every pixel that touches
// it, inside or out, and every pixel of the surroundings that touches the tile's edge, differ
// from them by at least 3:1.
TEST_P(Marca, RingAllRoundAndClearOfWhatSurroundsIt) {
  const caso c = GetParam();
  cria(edicao::zumbar, 2);
  mostra();
  // Every tile dealt, so that none lies scattered on the table area.
  arruma({"6-6 6-1 1-3 2-5 0-4 0-1 0-2 0-3 0-5 0-6 1-1 1-2 1-4 1-5",
          "0-0 1-6 2-2 2-3 2-4 2-6 3-3 3-4 3-5 3-6 4-4 4-5 4-6 5-5 5-6"});
  for (tpedradomino* t : d->pedra) t->Mute = true;
  d->jogapedra(pedra(6, 6), -1);
  d->jogapedra(pedra(6, 1), 6);
  tpedradomino* t = pedra(c.a, c.b);
  ASSERT_EQ(t->dono, c.namao ? 1 : 0);
  if (!c.aberta) t->setaberta(false);
  t->setFocus();
  ASSERT_TRUE(t->hasFocus());
  QCoreApplication::processEvents();

  const QImage im = d->grab().toImage();
  const QRect r(t->mapTo(d, QPoint(0, 0)), t->size());
  ASSERT_TRUE(QRect(QPoint(0, 0), im.size()).contains(r.adjusted(-1, -1, 1, 1)));
  const auto borda = [&](QPoint p) { return apoio::borda(r, p); };
  const QRgb amarelo = qRgb(255, 255, 0);
  int anel = 0, vizinhos = 0, fora = 0;
  double pior = 100;
  for (int y = r.top() - 1; y <= r.bottom() + 1; ++y)
    for (int x = r.left() - 1; x <= r.right() + 1; ++x) {
      const QPoint p(x, y);
      const int b = borda(p);
      const QRgb cor = im.pixel(p) & 0xffffff;
      if (b == 1 || b == 2) {
        ASSERT_EQ(cor, amarelo & 0xffffff) << x - r.left() << "," << y - r.top();
        ++anel;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(x + dx, y + dy);
            if (borda(q) == 1 || borda(q) == 2) continue;
            const double k = contraste(cor, im.pixel(q));
            EXPECT_GE(k, 3.0) << "ring pixel " << x - r.left() << "," << y - r.top();
            pior = std::min(pior, k);
            ++vizinhos;
          }
      }
      if (b == -1) {
        // The surroundings against the edge pixel they touch.
        const QPoint dentro(std::clamp(x, r.left(), r.right()), std::clamp(y, r.top(), r.bottom()));
        const double k = contraste(cor, im.pixel(dentro));
        EXPECT_GE(k, 3.0) << "around the tile at " << x - r.left() << "," << y - r.top();
        pior = std::min(pior, k);
        ++fora;
      }
    }
  EXPECT_EQ(anel, (r.width() - 2) * (r.height() - 2) - (r.width() - 6) * (r.height() - 6));
  EXPECT_GT(vizinhos, 0);
  EXPECT_EQ(fora, 2 * (r.width() + 2) + 2 * r.height());
  RecordProperty("lowest_contrast", std::to_string(pior));

  // The mark goes with the focus.
  (c.namao ? pedra(1, 3) : t == pedra(6, 6) ? pedra(6, 1) : pedra(6, 6))->setFocus();
  QCoreApplication::processEvents();
  const std::optional<QPoint> p = apoio::amarelo(d->grab().toImage(), r);
  ASSERT_FALSE(p) << p->x() - r.left() << "," << p->y() - r.top();
}

INSTANTIATE_TEST_SUITE_P(Pedras, Marca,
                         ::testing::Values(caso{"hand_face_up", 2, 5, true, true},
                                           caso{"hand_face_down", 0, 4, true, false},
                                           caso{"table_upright_face_up", 6, 6, false, true},
                                           caso{"table_lying_face_up", 6, 1, false, true},
                                           caso{"table_lying_face_down", 6, 1, false, false}),
                         [](const ::testing::TestParamInfo<caso>& i) { return i.param.nome; });

}  // namespace
