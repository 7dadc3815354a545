// The windows at QT_SCALE_FACTOR=2 on a 1024 x 768 screen, which leaves 512 x 384 pixels of the
// windows' own size, narrower than the history and the play-again window: each window lies on
// the screen whole, and every control it shows lies inside it.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "tela.h"

namespace {

using TelaPequena = TelaDupla;

TEST_F(TelaPequena, CadaJanelaCabeInteiraComSeusControles) {
  janelas js;
  TForm2& f2 = js.f2;
  mostralog(f2.Memo1, QStringList(40, QStringLiteral("dardo Ganhou por pontos.")));
  for (QWidget* w : js.todas()) {
    SCOPED_TRACE(qPrintable(w->objectName()));
    if (w == historico::janela())
      historico::janela()->abre(nullptr);
    else
      w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    natela(w);
    anota(w);
    // Every control shown lies inside the window, so nothing of it, a scroll bar least of all,
    // is left beyond the screen's edge.
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!c->isVisible() || c->isWindow()) continue;
      EXPECT_TRUE(w->rect().contains(c->geometry()))
          << qPrintable(c->objectName()) << " " << medida(c->geometry()) << " in "
          << medida(w->rect());
    }
    // The texts with their own scroll bars span the window, and so keep the bars in view.
    if (w == historico::janela()) {
      EXPECT_EQ(historico::janela()->memo->geometry(), w->rect());
    }
    if (w == &f2) {
      EXPECT_EQ(f2.Memo1->width(), f2.width());
      EXPECT_TRUE(f2.Memo1->verticalScrollBar()->isVisible());
      EXPECT_EQ(f2.Label1->width(), f2.width());
    }
    w->hide();
  }
}

}  // namespace
