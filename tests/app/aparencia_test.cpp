// What low vision sees of the focus and the selection, from the pixels the windows show: the
// buttons' yellow ring between black edges, the selected row's white text on its dark blue.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QString>
#include <QTest>
#include <algorithm>
#include <map>
#include <string>

#include "apoio.h"
#include "lista.h"
#include "mplib.h"
#include "pixels.h"
#include "roteiro.h"
#include "uscore.h"
#include "usec.h"

namespace {

using apoio::contraste;
using apoio::luminancia;
using apoio::natela;

class Aparencia : public ::testing::Test {
 protected:
  void SetUp() override { roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$")); }
  void TearDown() override { mplib::reinicia(); }
  apoio::pastaclipes clipes{5};
};

// The focused button: the outermost pixel black all round, the next two yellow, the next black,
// so the yellow stands 19.6:1 on both sides; the unfocused button has no yellow at all.
TEST_F(Aparencia, FocusedButtonShowsTheTilesYellowRing) {
  TForm2 f2;
  TForm3 f3;
  struct caso {
    const char* nome;
    QWidget* janela;
    QPushButton* botao;
    QPushButton* outro;
  };
  for (const caso& c : {caso{"SIM", &f2, f2.Button1, f2.Button2},
                        caso{"NÃO", &f2, f2.Button2, f2.Button1}, caso{"Ok", &f3, f3.cmdok, nullptr}}) {
    SCOPED_TRACE(c.nome);
    if (!c.janela->isVisible()) {
      c.janela->show();
      ASSERT_TRUE(roteiro::ativa(c.janela));
    }
    c.botao->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(roteiro::ate([&] { return c.botao->hasFocus(); }));
    QCoreApplication::processEvents();
    const QImage im = natela(c.botao);
    const int w = im.width(), h = im.height();
    const QRgb preto = qRgb(0, 0, 0), amarelo = qRgb(255, 255, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int d = apoio::borda(im.rect(), {x, y});
        if (d > 3) continue;
        const QRgb esperado = d == 1 || d == 2 ? amarelo : preto;
        ASSERT_EQ(im.pixel(x, y) & 0xffffff, esperado & 0xffffff) << x << "," << y;
      }
    // The face inside and the window around it stand clear of the black.
    const QRgb face = im.pixel(w / 2, 5);
    EXPECT_GE(contraste(face, qRgb(0, 0, 0)), 4.5);
    RecordProperty(std::string(c.nome) + "_ring_on_black", std::to_string(contraste(amarelo, preto)));
    if (c.outro) {
      const QImage o = natela(c.outro);
      const std::optional<QPoint> p = apoio::amarelo(o, o.rect());
      ASSERT_FALSE(p) << "unfocused " << p->x() << "," << p->y();
    }
  }
  f2.hide();
  f3.hide();
}

// The selected row, with the focus in the list and without: the colour that fills most of the
// row behind the text stands at least 4.5:1 under the text's white, and the text reaches white.
TEST_F(Aparencia, SelectedRowIsWhiteOnADarkBlue) {
  QWidget janela;
  janela.resize(200, 120);
  auto* l = new tlista(&janela);
  l->setGeometry(10, 10, 150, 90);
  for (const char* n : {"bambu", "dardo", "vagalume"}) l->addItem(QString::fromUtf8(n));
  auto* outro = new QPushButton(QStringLiteral("x"), &janela);
  outro->setGeometry(170, 10, 20, 20);
  janela.show();
  ASSERT_TRUE(roteiro::ativa(&janela));
  l->seleciona(1);
  for (bool foco : {true, false}) {
    SCOPED_TRACE(foco ? "focused" : "focus elsewhere");
    (foco ? static_cast<QWidget*>(l) : outro)->setFocus();
    QCoreApplication::processEvents();
    const QImage im = natela(l->viewport());
    const QRect linha = l->visualItemRect(l->currentItem());
    const qreal r = l->devicePixelRatioF();
    std::map<QRgb, int> cores;
    QRgb clara = 0;
    for (int y = int(linha.top() * r) + 1; y < int((linha.bottom() + 1) * r) - 1; ++y)
      for (int x = int(linha.left() * r) + 2; x < int((linha.right() + 1) * r) - 2; ++x) {
        const QRgb c = im.pixel(x, y) & 0xffffff;
        ++cores[c];
        if (luminancia(c) > luminancia(clara)) clara = c;
      }
    ASSERT_FALSE(cores.empty());
    const QRgb fundo =
        std::max_element(cores.begin(), cores.end(), [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    const double k = contraste(fundo, qRgb(255, 255, 255));
    EXPECT_GE(k, 4.5) << std::hex << fundo;
    // The text's lightest pixels, as the smoothing of the small letters leaves them.
    const double texto = contraste(fundo, clara);
    EXPECT_GE(texto, 4.5) << std::hex << fundo << " " << clara;
    // Blue, and apart from the white rows around it.
    EXPECT_GT(qBlue(fundo), qRed(fundo) + 64) << std::hex << fundo;
    RecordProperty(foco ? "selected_focused" : "selected_unfocused",
                   QString::asprintf("#%06x under white %.2f, under its text %.2f", fundo, k, texto)
                       .toStdString());
  }
}

}  // namespace
