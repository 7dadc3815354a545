#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "apoio.h"
#include "lista.h"
#include "mplib.h"
#include "musica.h"
#include "roteiro.h"
#include "udom.h"

namespace {

// The room a list's row leaves beside its text, and a character more to spare, as the
// text is laid out a little wider at a larger scale than measured.
int margens(const QWidget* l) {
  return 2 * (l->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, l) + 1) +
         l->fontMetrics().averageCharWidth();
}

using strings = std::vector<std::string>;

class Selecao : public ::testing::Test {
 protected:
  void SetUp() override { roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$")); }
  void TearDown() override { mplib::reinicia(); }
  ambiente semnada() {
    ambiente a;
    a.encerra = [this] { ++encerrou; };
    return a;
  }
  strings lista(const tlista* l) {
    strings r;
    for (int i = 0; i < l->count(); ++i) r.push_back(l->item(i)->text().toStdString());
    return r;
  }
  // The first activation asks the number of players, and it has been heard.
  static bool perguntou(TForm1& f) {
    return roteiro::ate(
        [&] { return f.label1->text() == "Quantos jogadores?" && mplib::calado(); });
  }
  apoio::pastaclipes clipes{5};
  int encerrou = 0;
};

TEST_F(Selecao, QuatroJogadoresNomesSaemEVoltamEmOrdem) {
  TForm1 f(edicao::zumbar, semnada());
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(perguntou(f));
  EXPECT_EQ(f.label1->text().toStdString(), "Quantos jogadores?");
  EXPECT_EQ(roteiro::ouvidos(), (strings{"inic1.wav", "2n.wav"}));
  const strings elenco = lista(f.lstjog);
  ASSERT_EQ(elenco.size(), 13u);
  EXPECT_TRUE(std::is_sorted(elenco.begin(), elenco.end()));

  mplib::limpadiario();
  roteiro::tecla(&f, Qt::Key_Down);
  roteiro::tecla(&f, Qt::Key_Down);  // "4"
  roteiro::tecla(&f, Qt::Key_Return);
  EXPECT_EQ(f.escolhidos.jogadores, 4);
  EXPECT_EQ(f.desvio, 1);
  EXPECT_EQ(f.label1->text().toStdString(), "Escolha seu jogador");
  struct passo {
    int descidas;
    const char* nome;
    const char* rotulo;
    const char* clipe;
  };
  const std::vector<passo> passos = {
      {2, "espora", "Agora escolha seu primeiro oponente", "opo2.wav"},
      {0, "bambu", "Agora escolha seu segundo oponente", "opo3.wav"},
      {12, "vagalume", "Agora escolha seu terceiro oponente", "opo4.wav"},
  };
  for (const passo& p : passos) {
    SCOPED_TRACE(p.nome);
    // The player walks the names once the question has been heard: keys typed before it began
    // do not answer it.
    roteiro::ate([] { return mplib::calado(); });
    for (int i = 0; i < p.descidas; ++i) roteiro::tecla(&f, Qt::Key_Down);
    roteiro::ate([] { return mplib::calado(); });
    mplib::limpadiario();
    roteiro::tecla(&f, Qt::Key_Return);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_EQ(f.label1->text().toStdString(), p.rotulo);
    const std::string primeiro = f.lstjog->item(0)->text().toStdString() + ".wav";
    EXPECT_EQ(roteiro::ouvidos(), (strings{p.clipe, primeiro}));
    const strings resto = lista(f.lstjog);
    EXPECT_EQ(std::count(resto.begin(), resto.end(), p.nome), 0);
    EXPECT_EQ(f.lstjog->currentRow(), 0);
  }
  EXPECT_EQ(f.escolhidos.nome[1], "espora");
  EXPECT_EQ(f.escolhidos.nome[2], "bambu");
  EXPECT_EQ(f.escolhidos.nome[3], "vagalume");
  EXPECT_EQ(f.lstjog->count(), 10);

  f.reinicia();
  EXPECT_EQ(lista(f.lstjog), elenco);
  EXPECT_TRUE(f.lstnum->isVisible());
  EXPECT_FALSE(f.lstjog->isVisible());
  EXPECT_EQ(f.contador, 0);
  EXPECT_EQ(f.escolhidos.jogadores, 0);
}

TEST_F(Selecao, DoisJogadoresUmOponente) {
  TForm1 f(edicao::zumbar, semnada());
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(perguntou(f));
  roteiro::tecla(&f, Qt::Key_Return);
  EXPECT_EQ(f.desvio, 0);
  roteiro::ate([] { return mplib::calado(); });
  mplib::limpadiario();
  roteiro::tecla(&f, Qt::Key_Return);
  roteiro::ate([] { return mplib::calado(); });
  EXPECT_EQ(f.label1->text().toStdString(), "Agora escolha seu oponente");
  EXPECT_EQ(roteiro::ouvidos(), (strings{"opo1.wav", "dardo.wav"}));
}

// The fourth answer, four in pairs: the human's name, then the partner, who sits in seat 3, then
// the two opponents in seats 2 and 4; each question shown and said, in both editions.
TEST_F(Selecao, QuatroEmDuplasParceiroEDoisOponentes) {
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    SCOPED_TRACE(e == edicao::zumbar ? "zumbar" : "zumbarino");
    roteiro::preparasom(e, clipes.caminho("calaboca.$$$"));
    TForm1 f(e, semnada());
    f.show();
    ASSERT_TRUE(roteiro::ativa(&f));
    ASSERT_TRUE(perguntou(f));
    ASSERT_EQ(f.lstnum->count(), 4);
    EXPECT_EQ(f.lstnum->item(3)->text().toStdString(), "4 em duplas");
    mplib::limpadiario();
    for (int i = 0; i < 3; ++i) roteiro::tecla(&f, Qt::Key_Down);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_EQ(roteiro::ouvidos(), (strings{"3n.wav", "4n.wav", "duplas.wav"}));
    // The end of the list stays there.
    roteiro::tecla(&f, Qt::Key_Down);
    EXPECT_EQ(f.lstnum->currentRow(), 3);
    mplib::limpadiario();
    roteiro::tecla(&f, Qt::Key_Return);
    EXPECT_TRUE(f.escolhidos.duplas);
    EXPECT_EQ(f.escolhidos.jogadores, 4);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_EQ(f.label1->text().toStdString(), "Escolha seu jogador");
    EXPECT_EQ(roteiro::ouvidos(), (strings{"inic2.wav", "bambu.wav"}));
    struct passo {
      int descidas;
      const char* rotulo;  // asked after this name
      const char* clipe;
    };
    const passo passos[] = {
        {1, "Agora escolha seu parceiro", "opo5.wav"},           // dardo, the human
        {0, "Agora escolha seu primeiro oponente", "opo2.wav"},  // bambu, the partner
        {2, "Agora escolha seu segundo oponente", "opo3.wav"},   // gaviao
    };
    for (const passo& p : passos) {
      SCOPED_TRACE(p.rotulo);
      for (int i = 0; i < p.descidas; ++i) roteiro::tecla(&f, Qt::Key_Down);
      roteiro::ate([] { return mplib::calado(); });
      mplib::limpadiario();
      roteiro::tecla(&f, Qt::Key_Return);
      roteiro::ate([] { return mplib::calado(); });
      EXPECT_EQ(f.label1->text().toStdString(), p.rotulo);
      EXPECT_EQ(f.lstnum->accessibleName().toStdString(), p.rotulo);
      const std::string primeiro = f.lstjog->item(0)->text().toStdString() + ".wav";
      EXPECT_EQ(roteiro::ouvidos(), (strings{p.clipe, primeiro}));
    }
    roteiro::tecla(&f, Qt::Key_Down);  // faisca, the second opponent: the last name
    roteiro::ate([] { return mplib::calado(); });
    roteiro::tecla(&f, Qt::Key_Return);
    EXPECT_EQ(f.contador, 4);
    EXPECT_EQ(f.escolhidos.nome[1], "dardo");
    EXPECT_EQ(f.escolhidos.nome[3], "bambu");
    EXPECT_EQ(f.escolhidos.nome[2], "gaviao");
    EXPECT_EQ(f.escolhidos.nome[4], "faisca");
    EXPECT_EQ(f.lstjog->count(), 9);

    // Asked again, the count question is as it always was, and no longer in pairs.
    f.reinicia();
    EXPECT_FALSE(f.escolhidos.duplas);
    EXPECT_EQ(f.lstjog->count(), 13);
    EXPECT_EQ(f.lstnum->currentRow(), 0);
    roteiro::ate([] { return mplib::calado(); });
    roteiro::tecla(&f, Qt::Key_Down);
    roteiro::tecla(&f, Qt::Key_Down);
    roteiro::tecla(&f, Qt::Key_Return);
    EXPECT_FALSE(f.escolhidos.duplas);
    EXPECT_EQ(f.escolhidos.jogadores, 4);
    roteiro::ate([] { return mplib::calado(); });
    mplib::limpadiario();
    roteiro::tecla(&f, Qt::Key_Return);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_EQ(f.label1->text().toStdString(), "Agora escolha seu primeiro oponente");
    EXPECT_EQ(roteiro::ouvidos(), (strings{"opo2.wav", "dardo.wav"}));
    f.hide();
    mplib::reinicia();
  }
}

TEST_F(Selecao, MoverNasListasCortaOQueSeDiz) {
  clipes.poe("inic1.wav", 300);
  TForm1 f(edicao::zumbar, semnada());
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate([] { return mplib::falando(); }));
  roteiro::tecla(&f, Qt::Key_Down);
  roteiro::ate([] { return mplib::calado(); });
  // inic1.wav was cut and 2n.wav, still waiting, dropped.
  EXPECT_EQ(roteiro::ouvidos(), (strings{"inic1.wav", "3n.wav"}));
}

TEST_F(Selecao, MenuQueNaoSeEscreveAvisaEOInicioSegue) {
  const std::string ini = clipes.caminho("dosvox.ini");
  std::filesystem::create_directory(ini);
  ambiente a = semnada();
  a.dosvoxini = ini;
  strings avisos;
  a.avisa = [&](const std::string& t) { avisos.push_back(t); };
  TForm1 f(edicao::zumbar, std::move(a));
  EXPECT_EQ(avisos, (strings{"Unable to write to " + ini}));
  EXPECT_TRUE(std::filesystem::exists(clipes.caminho("calaboca.$$$")));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  EXPECT_TRUE(roteiro::ate([&] { return f.label1->text() == "Quantos jogadores?"; }));
}

TEST_F(Selecao, MenuEscritoNaCriacaoSoNoZumbar) {
  const std::string ini = clipes.caminho("dosvox.ini");
  for (edicao e : {edicao::zumbarino, edicao::zumbar}) {
    std::ofstream(ini, std::ios::trunc) << "[progjogos]\r\njogo25=a\r\n";
    ambiente a = semnada();
    a.dosvoxini = ini;
    TForm1 f(e, std::move(a));
    std::ifstream l(ini);
    std::string t((std::istreambuf_iterator<char>(l)), std::istreambuf_iterator<char>());
    EXPECT_EQ(t.find("jogo26=") != std::string::npos, e == edicao::zumbar);
  }
}

TEST_F(Selecao, FecharPelaCaixaDizFimAteOFimELiberaOLeitor) {
  clipes.poe("fimjogo.wav", 150);
  TForm1 f(edicao::zumbar, semnada());
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(perguntou(f));
  ASSERT_TRUE(std::filesystem::exists(clipes.caminho("calaboca.$$$")));
  QElapsedTimer t;
  t.start();
  f.close();
  EXPECT_GE(t.elapsed(), 140);
  EXPECT_EQ(roteiro::ouvidos().back(), "fimjogo.wav");
  EXPECT_FALSE(mplib::falando());
  EXPECT_FALSE(std::filesystem::exists(clipes.caminho("calaboca.$$$")));
  EXPECT_EQ(encerrou, 1);
}

TEST_F(Selecao, MusicaQueNaoAbreEDitaUmaVezEOReinicioSegue) {
  roteiro::preparasom(edicao::zumbarino, clipes.caminho("calaboca.$$$"));
  ambiente a = semnada();
  a.mmp2 = musica::tocadorsdl();
  a.arquivomusica = "nao-existe.mid";
  TForm1 f(edicao::zumbarino, std::move(a));
  EXPECT_EQ(f.windowTitle().toStdString(), "Zumbarel");
  testing::internal::CaptureStderr();
  f.reinicia();
  f.reinicia();
  const std::string erro = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(erro.begin(), erro.end(), '\n'), 1) << erro;
  EXPECT_NE(erro.find("nao-existe.mid"), std::string::npos) << erro;
  EXPECT_EQ(f.label1->text().toStdString(), "Quantos jogadores?");
  EXPECT_EQ(mplib::enfileirados(), (strings{"inic1.wav", "2n.wav", "inic1.wav", "2n.wav"}));
  EXPECT_FALSE(std::filesystem::exists(clipes.caminho("calaboca.$$$")));
}

// The windows take the desktop's font and size, whatever it is; the lists' rows follow it,
// the number list shows its three rows whole, and the name list keeps inside the window where
// its scroll bar reaches every name.
TEST_F(Selecao, FonteDaAreaDeTrabalhoELinhasQueASeguem) {
  const QFont antes = QApplication::font();
  struct caso {
    double pontos;
  };
  for (caso c : {caso{8}, caso{9}, caso{14}}) {
    SCOPED_TRACE(c.pontos);
    QFont fonte = antes;
    fonte.setPointSizeF(c.pontos);
    QApplication::setFont(fonte);
    TForm1 f(edicao::zumbar, semnada());
    EXPECT_EQ(f.font().pointSizeF(), c.pontos);
    EXPECT_EQ(f.lstjog->font().pointSizeF(), c.pontos);
    EXPECT_EQ(f.label1->font().pointSizeF(), c.pontos * 10 / 8);
    EXPECT_TRUE(f.label1->font().bold());
    // Every prompt shows whole inside the window, on one line at the smallest font.
    for (const char* t : TForm1::textos) {
      SCOPED_TRACE(t);
      f.label1->setText(QString::fromUtf8(t));
      f.ajustarotulo();
      const QFontMetrics m(f.label1->font());
      const QRect r = m.boundingRect(QRect(0, 0, f.label1->width(), 1000),
                                     Qt::TextWordWrap | Qt::AlignLeft, f.label1->text());
      EXPECT_LE(f.label1->geometry().right(), f.width() - 1);
      EXPECT_LE(r.width(), f.label1->width());
      EXPECT_LE(r.height(), f.label1->height());
      if (c.pontos == 8) {
        EXPECT_LT(r.height(), 2 * m.lineSpacing());
      }
    }
    const int linha = std::max(13, QFontMetrics(fonte).height());
    EXPECT_EQ(f.lstjog->linha(), linha);
    // The count list shows its four answers whole, "4 em duplas" the widest, from its old place
    // to the window's edge or further left, above the status line.
    ASSERT_EQ(f.lstnum->count(), 4);
    EXPECT_EQ(f.lstnum->geometry().top(), 51);
    EXPECT_EQ(f.lstnum->geometry().right(), f.width() - 1);
    EXPECT_LE(f.lstnum->geometry().left(), 208);
    EXPECT_EQ(f.lstnum->height(), 4 * linha + 2 * f.lstnum->frameWidth());
    f.show();
    ASSERT_TRUE(roteiro::ativa(&f));
    ASSERT_TRUE(perguntou(f));
    for (int i = 0; i < 4; ++i) {
      const QRect r = f.lstnum->visualItemRect(f.lstnum->item(i));
      EXPECT_EQ(r.height(), linha);
      EXPECT_LE(r.bottom(), f.lstnum->viewport()->height() - 1) << i;
      EXPECT_LE(f.lstnum->fontMetrics().horizontalAdvance(f.lstnum->item(i)->text()),
                f.lstnum->viewport()->width() - margens(f.lstnum))
          << i;
    }
    EXPECT_FALSE(f.lstnum->verticalScrollBar()->isVisible());
    EXPECT_FALSE(f.lstnum->horizontalScrollBar()->isVisible());
    EXPECT_LT(f.lstnum->geometry().bottom(), f.findChild<QWidget*>("linhafala")->geometry().top());
    roteiro::tecla(&f, Qt::Key_Return);
    ASSERT_TRUE(f.lstjog->isVisible());
    EXPECT_TRUE(f.rect().contains(f.lstjog->geometry()));
    EXPECT_EQ(f.lstjog->geometry().right(), f.width() - 1);
    // It keeps its top, at least the width it showed inside the window, and its height where
    // the status line under it leaves room.
    EXPECT_EQ(f.lstjog->geometry().top(), 51);
    EXPECT_LE(f.lstjog->geometry().left(), 208);
    const auto* linhafala = f.findChild<QWidget*>("linhafala");
    ASSERT_TRUE(linhafala);
    EXPECT_TRUE(f.rect().contains(linhafala->geometry()));
    EXPECT_GE(linhafala->height(), QFontMetrics(fonte).height());
    EXPECT_LT(f.lstjog->geometry().bottom(), linhafala->geometry().top());
    if (c.pontos <= 9) {
      EXPECT_EQ(f.lstjog->height(), 92);
      EXPECT_EQ(linhafala->geometry(), QRect(10, 145, 266, 14));
    }
    EXPECT_TRUE(f.lstjog->verticalScrollBar()->isVisible());
    for (int i = 0; i < f.lstjog->count(); ++i) {
      if (i) roteiro::tecla(&f, Qt::Key_Down);
      const QRect r = f.lstjog->visualItemRect(f.lstjog->currentItem());
      EXPECT_EQ(r.height(), linha);
      EXPECT_GE(r.top(), 0) << i;
      EXPECT_LE(r.bottom(), f.lstjog->viewport()->height() - 1) << i;
      EXPECT_LE(f.lstjog->fontMetrics().horizontalAdvance(f.lstjog->currentItem()->text()),
                f.lstjog->viewport()->width() - margens(f.lstjog))
          << i;
    }
    EXPECT_EQ(f.lstjog->currentItem()->text(), "vagalume");
    f.hide();
  }
  QApplication::setFont(antes);
}

TEST(Musica, OTemaDoJogoTocaPeloSdl) {
  const std::string tema = std::string(ZUMBAR_VOZ "/") + musica::tema;
  if (!std::filesystem::exists(tema)) GTEST_SKIP() << "the recordings are not built: " << tema;
  auto m = musica::tocadorsdl();
  std::string erro;
  ASSERT_TRUE(m->toca(tema, erro)) << erro;
  EXPECT_TRUE(m->tocando());
  QTest::qWait(100);
  EXPECT_TRUE(m->tocando());
  ASSERT_TRUE(m->toca(tema, erro)) << erro;  // again from the start
  m->para();
  EXPECT_FALSE(m->tocando());
}

}  // namespace

namespace {

// A key whose time says it was typed at ts (Qt's clock of key events), sent as the keyboard
// does: to the window, before any control.
void digitadaem(QWidget* w, Qt::Key k, unsigned long long ts, const QString& texto = {}) {
  QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier, texto);
  ev.setTimestamp(ts);
  QCoreApplication::sendEvent(w->windowHandle(), &ev);
}

// Remembers the time of the last key press the window received.
class relogioteclas : public QObject {
 public:
  unsigned long long ultima = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ultima = static_cast<QKeyEvent*>(e)->timestamp();
    return false;
  }
};

TEST_F(Selecao, KeysTypedBeforeAQuestionBeganDoNotAnswerIt) {
  clipes.poe("2n.wav", 300);
  clipes.poe("inic2.wav", 200);
  TForm1 f(edicao::zumbar, semnada());
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(perguntou(f));
  relogioteclas relogio;
  f.windowHandle()->installEventFilter(&relogio);

  // Enter takes "2"; "inic2.wav" waits behind the number's clip, so the Enter that follows
  // at once would take the first name unheard.
  roteiro::tecla(&f, Qt::Key_Down);
  roteiro::tecla(&f, Qt::Key_Up);
  mplib::limpadiario();
  roteiro::tecla(&f, Qt::Key_Return);
  ASSERT_TRUE(f.lstjog->isVisible());
  roteiro::tecla(&f, Qt::Key_Return);
  roteiro::tecla(&f, Qt::Key_Down);
  EXPECT_EQ(f.contador, 0) << "a name was taken before its question began";
  EXPECT_EQ(f.lstjog->currentRow(), 0);

  // Once the question sounds, a key typed before it began still does not count; a new one does.
  const unsigned long long antes = relogio.ultima;
  ASSERT_TRUE(roteiro::ate([] { return roteiro::emordem(mplib::iniciados(), {"inic2.wav"}); }));
  digitadaem(&f, Qt::Key_Return, antes, QStringLiteral("\r"));
  EXPECT_EQ(f.contador, 0);
  roteiro::tecla(&f, Qt::Key_Return);
  EXPECT_EQ(f.contador, 1);
}

}  // namespace
