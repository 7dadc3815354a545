// The windows at QT_SCALE_FACTOR=2 on a 1024 x 768 screen, which leaves 512 x 384 pixels of the
// windows' own size, narrower than the history and the play-again window: each window lies on
// the screen whole, and every control it shows lies inside it.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include "apoio.h"
#include "historico.h"
#include "mplib.h"
#include "roteiro.h"
#include "udom.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

namespace {

class TelaPequena : public ::testing::Test {
 protected:
  void SetUp() override {
    roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
    QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_DOUBLE_EQ(s->devicePixelRatio(), 2.0);
    ASSERT_EQ(s->geometry().size(), QSize(512, 384));
  }
  void TearDown() override { mplib::reinicia(); }
  apoio::pastaclipes clipes{5};
};

std::string medida(const QRect& g) {
  return std::to_string(g.width()) + "x" + std::to_string(g.height()) + " at " +
         std::to_string(g.x()) + "," + std::to_string(g.y());
}

TEST_F(TelaPequena, CadaJanelaCabeInteiraComSeusControles) {
  ambiente a;
  a.encerra = [] {};
  TForm1 f1(edicao::zumbar, std::move(a));
  Tfrmjogo j(edicao::zumbar);
  j.Tag = 1;
  TForm2 f2(edicao::zumbar);
  TForm3 f3;
  mostralog(f2.Memo1, QStringList(40, QStringLiteral("dardo Ganhou por pontos.")));
  for (QWidget* w : std::initializer_list<QWidget*>{&f1, &j, &f2, &f3, historico::janela()}) {
    SCOPED_TRACE(qPrintable(w->objectName()));
    if (w == historico::janela())
      historico::janela()->abre(nullptr);
    else
      w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QRect livre = w->screen()->availableGeometry();
    EXPECT_TRUE(livre.contains(w->frameGeometry())) << medida(w->frameGeometry());
    RecordProperty(w->objectName().toStdString(), medida(w->geometry()));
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
