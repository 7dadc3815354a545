// The windows at QT_SCALE_FACTOR=2 on a 1366 x 768 screen (tela.cpp sets it up), which leaves
// 683 x 384 pixels of the windows' own size: each window lies on the screen whole, the game
// window scrolls to keep the focus in view and the name list scrolls to every name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "lista.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "tela.h"

namespace {

// The room a list's row leaves beside its text, and a character more to spare, as the
// text is laid out a little wider at a larger scale than measured.
int margens(const QWidget* l) {
  return 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1) +
         l->fontMetrics().averageCharWidth();
}

class Escala2 : public TelaDupla {
 protected:
  // The whole of c shows in the viewport of the scroll area r.
  static bool mostra(const QScrollArea* r, const QWidget* c) {
    const QRect g(c->mapTo(r->viewport(), QPoint(0, 0)), c->size());
    return r->viewport()->rect().contains(g);
  }
};

TEST_F(Escala2, EveryWindowLiesWholeOnTheScreen) {
  janelas js;
  auto& [f1, j, f2, f3] = js;
  for (QWidget* w : js.todas()) {
    SCOPED_TRACE(qPrintable(w->objectName()));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    natela(w);
    anota(w);
    w->hide();
  }
  // The small windows keep their size; the game window gives up height to the screen and
  // shows all of its width beside the scroll bar.
  EXPECT_EQ(f1.size(), QSize(286, 161));
  EXPECT_EQ(f2.size(), QSize(536, 157));
  EXPECT_EQ(f3.size(), QSize(427, 145));
  EXPECT_LT(j.height(), 453);
  EXPECT_EQ(j.rolagem->viewport()->width(), 632);
  EXPECT_EQ(j.quadro->size(), QSize(632, 432));
  // The status line stays along the bottom edge, under the scrolling table.
  EXPECT_TRUE(j.rect().contains(j.linhafala->geometry()));
  EXPECT_EQ(j.linhafala->geometry().bottom(), j.height() - 3);
  EXPECT_LE(j.rolagem->geometry().bottom(), j.linhafala->geometry().top() - 1);
}

// Walking the hand, the table and the mute switch by keys brings each into view.
TEST_F(Escala2, GameWindowScrollsToTheFocus) {
  Tfrmjogo j(edicao::zumbar);
  j.Tag = 1;
  for (tpedradomino* t : j.dom->pedra) t->Mute = true;
  ASSERT_TRUE(roteiro::mesadedois(j, "bambu", "dardo"));
  natela(&j);
  j.dom->arrumamaos({"6-6 0-1 0-2 0-3 0-4 0-5 0-6 1-1 1-2 1-3 1-4 1-5 1-6 2-2",
                     "0-0 2-3 2-4 2-5 2-6 3-3 3-4 3-5 3-6 4-4 4-5 4-6 5-5 5-6"});
  j.dom->saida();
  ASSERT_TRUE(roteiro::ate([] { return mplib::calado() && !mplib::embutidotocando(); }));
  // The top of the window first, as a new match shows it.
  j.rolagem->verticalScrollBar()->setValue(0);
  ASSERT_FALSE(mostra(j.rolagem, j.dom->jogador[1]));

  j.dom->setviewmao(true);  // as a match starts: the hand prompt and its focus
  EXPECT_TRUE(mostra(j.rolagem, j.dom->jogador[1]));
  const int n = j.dom->jogador[1]->npedras;
  ASSERT_GT(n, 10);
  for (int k = 0; k < n; ++k) {
    roteiro::tecla(&j, Qt::Key_Tab);
    auto* t = qobject_cast<tpedradomino*>(QApplication::focusWidget());
    ASSERT_TRUE(t) << k;
    EXPECT_EQ(t->dono, 1);
    EXPECT_TRUE(mostra(j.rolagem, t)) << k;
    EXPECT_TRUE(mostra(j.rolagem, j.dom->jogador[1])) << k;
  }

  roteiro::tecla(&j, Qt::Key_M, Qt::AltModifier);
  ASSERT_TRUE(roteiro::ate([&] { return j.cmdmudo->hasFocus(); }));
  EXPECT_TRUE(mostra(j.rolagem, j.cmdmudo));
  roteiro::tecla(&j, Qt::Key_M, Qt::AltModifier);

  j.dom->jogador[1]->focamao();
  ASSERT_TRUE(mostra(j.rolagem, j.dom->jogador[1]));
  roteiro::tecla(&j, Qt::Key_F3);  // the table: the double six takes the focus
  auto* t = qobject_cast<tpedradomino*>(QApplication::focusWidget());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->dono, 0);
  EXPECT_TRUE(mostra(j.rolagem, t));
  j.hide();
}

TEST_F(Escala2, NameListScrollsToEveryName) {
  TForm1 f(edicao::zumbar, semencerrar());
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate(roteiro::perguntasoou));
  roteiro::tecla(&f, Qt::Key_Return);
  ASSERT_TRUE(f.lstjog->isVisible());
  // Keys typed before the question began do not answer it: walk the names once it is heard.
  ASSERT_TRUE(roteiro::ate([] { return mplib::calado(); }));
  EXPECT_TRUE(f.rect().contains(f.lstjog->geometry()));
  EXPECT_TRUE(f.lstjog->verticalScrollBar()->isVisible());
  ASSERT_EQ(f.lstjog->count(), 13);
  for (int i = 0; i < 13; ++i) {
    if (i) roteiro::tecla(&f, Qt::Key_Down);
    ASSERT_EQ(f.lstjog->currentRow(), i);
    // The row lies between the top and the bottom of the list, and the name fits its width.
    const QRect linha = f.lstjog->visualItemRect(f.lstjog->currentItem());
    const QRect vista = f.lstjog->viewport()->rect();
    const std::string nome = f.lstjog->currentItem()->text().toStdString();
    EXPECT_GE(linha.top(), vista.top()) << nome;
    EXPECT_LE(linha.bottom(), vista.bottom()) << nome;
    EXPECT_LE(f.lstjog->fontMetrics().horizontalAdvance(f.lstjog->currentItem()->text()),
              vista.width() - margens(f.lstjog))
        << nome;
  }
}

}  // namespace
