#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "apoio.h"
#include "historico.h"
#include "janela.h"
#include "lista.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"
#include "roteiro.h"
#include "udom.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

namespace {

using roteiro::ouvidos;
using strings = std::vector<std::string>;

class Janelas : public ::testing::Test {
 protected:
  void SetUp() override { roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$")); }
  void TearDown() override { mplib::reinicia(); }
  apoio::pastaclipes clipes{5};
};

// Runs a modal window's exec() while acao drives it once it is active.
int executa(QDialog* d, const std::function<void()>& acao) {
  QTimer::singleShot(0, d, [d, acao] {
    if (roteiro::ativa(d)) acao();
  });
  return d->exec();
}

TEST_F(Janelas, NovoJogoRespostasEFalas) {
  struct caso {
    const char* nome;
    std::vector<int> teclas;
    int resultado;
    strings falas;  // after jogarout.wav
  };
  const std::vector<caso> casos = {
      {"Enter em SIM", {Qt::Key_Return}, 1, {"sim.wav"}},
      {"Espaco em SIM", {Qt::Key_Space}, 1, {"sim.wav"}},
      {"Tab e Enter em NAO", {Qt::Key_Tab, Qt::Key_Return}, 2, {"sim.wav", "nao.wav"}},
      {"seta e volta",
       {Qt::Key_Right, Qt::Key_Left, Qt::Key_Return},
       1,
       {"sim.wav", "nao.wav", "sim.wav"}},
      // The log is the third tab stop: it says nothing itself, and Tab goes on round to SIM.
      {"Shift+Tab passa pelo placar e chega em NAO",
       {Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Space},
       2,
       {"sim.wav", "nao.wav"}},
      {"Tab passa por NAO e pelo placar e volta a SIM",
       {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
       1,
       {"sim.wav", "nao.wav", "sim.wav"}},
      {"Esc responde NAO", {Qt::Key_Escape}, 2, {"sim.wav"}},
  };
  TForm2 f(edicao::zumbar);
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    mplib::limpadiario();
    int r = executa(&f, [&] {
      for (int k : c.teclas) {
        roteiro::ate([] { return mplib::calado(); });
        roteiro::tecla(&f, k);
      }
    });
    EXPECT_EQ(r, c.resultado);
    roteiro::ate([] { return mplib::calado(); });
    strings esperado = {"jogarout.wav"};
    esperado.insert(esperado.end(), c.falas.begin(), c.falas.end());
    EXPECT_EQ(ouvidos(), esperado);
    EXPECT_FALSE(f.isVisible());
  }
}

TEST_F(Janelas, NovoJogoEsperaOVencedorEFechaPelaCaixa) {
  clipes.poe("palmas.wav", 150);
  TForm2 f(edicao::zumbar);
  mplib::falar("palmas.wav");
  int r = executa(&f, [&] { f.close(); });
  EXPECT_EQ(r, 2);
  roteiro::ate([] { return mplib::calado(); });
  EXPECT_EQ(ouvidos(), (strings{"palmas.wav", "jogarout.wav", "sim.wav"}));
}

TEST_F(Janelas, NovoJogoMudoFuncionaCalado) {
  TForm2 f(edicao::zumbar);
  mplib::falar("palmas.wav");
  roteiro::ate([] { return mplib::calado(); });
  mplib::mudo = true;
  mplib::limpadiario();
  int r = executa(&f, [&] { roteiro::tecla(&f, Qt::Key_Tab), roteiro::tecla(&f, Qt::Key_Return); });
  EXPECT_EQ(r, 2);
  EXPECT_TRUE(mplib::enfileirados().empty());
  mplib::mudo = false;
}

TEST_F(Janelas, MoldurasDasDuasEdicoes) {
  struct caso {
    edicao e;
    const char* novojogo;
    const char* jogo;
  };
  for (const caso& c :
       {caso{edicao::zumbar, "Zumbarel - fim da partida", "Zumbarel - mesa de jogo"},
        caso{edicao::zumbarino, "Zumbarel (Novo Jogo)", "JOGO"}}) {
    TForm2 f2(c.e);
    Tfrmjogo j(c.e);
    TForm3 f3;
    EXPECT_EQ(f2.windowTitle(), QString::fromUtf8(c.novojogo));
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8(c.jogo));
    EXPECT_EQ(f3.windowTitle(), "PLACAR");
    EXPECT_EQ(f2.size(), QSize(536, 157));
    EXPECT_EQ(f3.size(), QSize(427, 145));
    EXPECT_EQ(j.size(), QSize(632, 453));
    EXPECT_EQ(f2.Label1->text(), "Deseja jogar novamente?");
    EXPECT_EQ(f2.Button1->text(), "SIM");
    EXPECT_EQ(f2.Button2->text(), QString::fromUtf8("NÃO"));
    EXPECT_EQ(j.cmdscore->text(), "&Placar");
    EXPECT_EQ(j.cmdmudo->text(), "&Mudo");
    EXPECT_EQ(j.cmdscore->parentWidget(), j.dom);
    EXPECT_EQ(j.lstqual->geometry(), QRect(200, 126, 30, 97));
    EXPECT_FALSE(j.lstqual->isVisibleTo(&j));
    // Fixed dialog frames: a title and a close box, no minimise or maximise box, no resizing;
    // as shown, since showing may add flags of its own.
    TForm1 f1(c.e, ambiente{});
    for (QWidget* w : std::initializer_list<QWidget*>{&f1, &j, &f2, &f3}) {
      SCOPED_TRACE(w->metaObject()->className());
      w->show();
      const Qt::WindowFlags f = w->windowFlags();
      EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
      EXPECT_TRUE(f & Qt::WindowTitleHint);
      EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
      EXPECT_TRUE(f & Qt::MSWindowsFixedSizeDialogHint);
      EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                        Qt::WindowContextHelpButtonHint));
      EXPECT_EQ(w->minimumSize(), w->maximumSize());
      w->hide();
    }
    // Where the screen holds the whole window, nothing scrolls and every control stands where
    // the window's own layout puts it.
    j.Tag = 1;
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    EXPECT_EQ(j.size(), QSize(632, 453));
    EXPECT_EQ(j.pos(), QPoint(0, 0));
    EXPECT_EQ(j.rolagem->geometry(), QRect(0, 0, 632, 432));
    EXPECT_EQ(j.rolagem->viewport()->geometry(), QRect(0, 0, 632, 432));
    EXPECT_EQ(j.linhafala->geometry(), QRect(4, 432, 624, 19));
    EXPECT_FALSE(j.rolagem->verticalScrollBar()->isVisible());
    EXPECT_FALSE(j.rolagem->horizontalScrollBar()->isVisible());
    EXPECT_EQ(j.dom->mapTo(&j, QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(j.lstqual->mapTo(&j, QPoint(0, 0)), QPoint(200, 126));
    j.hide();
    f2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f2));
    EXPECT_EQ(f2.pos(), QPoint(200, 108));
    EXPECT_EQ(f2.size(), QSize(536, 157));
    f2.hide();
  }
}

// A larger desktop font makes the one-line controls taller, so their text is not cut, and the
// windows grow with them; at the smaller fonts every box is the window's own layout.
TEST_F(Janelas, ControlesCrescemComAFonte) {
  const QFont antes = QApplication::font();
  for (double pontos : {8.0, 9.0, 14.0}) {
    SCOPED_TRACE(pontos);
    QFont fonte = antes;
    fonte.setPointSizeF(pontos);
    QApplication::setFont(fonte);
    const int linha = QFontMetrics(fonte).height();
    TForm2 f2(edicao::zumbar);
    TForm3 f3;
    Tfrmjogo j(edicao::zumbar);
    struct controle {
      QWidget* w;
      int folga;  // what the control needs beside its line of text
    };
    for (const controle& c :
         {controle{f2.Label1, 3}, controle{f2.Button1, 8}, controle{f2.Button2, 8},
          controle{f3.cmdok, 8}, controle{j.cmdscore, 8}, controle{j.cmdmudo, 2}}) {
      SCOPED_TRACE(c.w->objectName().toStdString());
      EXPECT_GE(c.w->height(), linha + c.folga);
      EXPECT_TRUE(c.w->parentWidget()->rect().contains(c.w->geometry()));
    }
    EXPECT_LT(f2.Memo1->geometry().bottom(), f2.Label1->geometry().top());
    EXPECT_LT(f2.Label1->geometry().bottom(), f2.Button1->geometry().top());
    EXPECT_LT(f3.Memo1->geometry().bottom(), f3.cmdok->geometry().top());
    EXPECT_LT(j.cmdscore->geometry().bottom(), j.cmdmudo->geometry().top());
    EXPECT_LT(j.cmdmudo->geometry().bottom(), j.dom->mesa->geometry().top());
    if (pontos <= 9) {
      EXPECT_EQ(f2.size(), QSize(536, 157));
      EXPECT_EQ(f2.Label1->geometry(), QRect(0, 105, 536, 17));
      EXPECT_EQ(f2.Button1->geometry(), QRect(10, 127, 75, 25));
      EXPECT_EQ(f2.Button2->geometry(), QRect(110, 127, 75, 25));
      EXPECT_EQ(f3.size(), QSize(427, 145));
      EXPECT_EQ(f3.cmdok->geometry(), QRect(176, 115, 75, 25));
      EXPECT_EQ(j.cmdscore->geometry(), QRect(10, 5, 75, 25));
      EXPECT_EQ(j.cmdmudo->geometry(), QRect(10, 35, 75, 17));
    }
  }
  QApplication::setFont(antes);
}

// The scoreboard that becomes active behind the play-again window (asked for just as the match
// ends) takes no keys while the question is up: the question takes the front back and the
// player's Enter answers it.
TEST_F(Janelas, PerguntaRetomaAFrenteDeUmaJanelaQueElaPrende) {
  QWidget jogo;
  jogo.resize(100, 100);
  jogo.show();
  TForm3 f3;
  f3.volta = &jogo;
  f3.setParent(&jogo, f3.windowFlags());
  f3.show();
  ASSERT_TRUE(roteiro::ativa(&f3));
  TForm2 f2(edicao::zumbar);
  bool retomou = false;
  const int r = executa(&f2, [&] {
    janela::ativa(&f3);
    retomou = roteiro::ate([&] { return f2.isActiveWindow(); });
    roteiro::tecla(&f2, Qt::Key_Return);
  });
  EXPECT_TRUE(retomou);
  EXPECT_EQ(r, 1);
  // Once the question is answered nothing holds the scoreboard: it can be brought back.
  janela::ativa(&f3);
  EXPECT_TRUE(roteiro::ate([&] { return f3.isActiveWindow(); }));
}

TEST_F(Janelas, PlacarSoSeEsconde) {
  QWidget jogo;
  jogo.resize(100, 100);
  jogo.show();
  TForm3 f;
  f.volta = &jogo;
  mostralog(f.Memo1, {"** Inicio do jogo **", "bambu bateu."});
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  roteiro::tecla(&f, Qt::Key_Escape);
  QTest::qWait(20);
  EXPECT_TRUE(f.isVisible()) << "Esc has no effect";
  roteiro::tecla(&f, Qt::Key_Return);
  EXPECT_TRUE(roteiro::ate([&] { return !f.isVisible(); }));
  EXPECT_TRUE(roteiro::ate([&] { return jogo.isActiveWindow(); }));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  f.close();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.Memo1->toPlainText(), "** Inicio do jogo **\nbambu bateu.");
  EXPECT_TRUE(mplib::enfileirados().empty());
}

// A round set up by hand: seat 2 opens with the double six, seat 3 answers 6-3 and seat 4
// 6-5, each its only tile with a six, so the human faces the ends 3 and 5.
class Jogo : public Janelas {
 protected:
  void SetUp() override {
    Janelas::SetUp();
    j.Form2 = &f2;
    j.Form3 = &f3;
    f3.volta = &j;
    j.Tag = 1;  // no match of its own on showing
    j.dom->jogadores = 4;
    const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
    for (int i = 1; i <= 4; ++i) j.dom->jogador[i]->nome = nomes[i];
    j.show();
    ASSERT_TRUE(roteiro::ativa(&j));
    j.dom->arrumamaos({"3-5 0-6 1-6 2-6 4-6 0-0 1-1", "6-6 0-1 0-2 0-3 0-4 0-5 1-2",
                       "3-6 1-3 1-4 1-5 2-2 2-3 2-4", "5-6 2-5 3-3 3-4 4-4 4-5 5-5"});
    j.dom->saida();
    roteiro::ate([] { return mplib::calado(); });
    ASSERT_TRUE(j.dom->suavez);
    ASSERT_EQ(std::minmax(j.dom->ponta1, j.dom->ponta2), std::minmax(3, 5));
  }
  tpedradomino* namao(int a, int b) {
    for (tpedradomino* t : j.dom->pedra)
      if (t->dono == 1 && std::minmax(t->valor1(), t->valor2()) == std::minmax(a, b)) return t;
    return nullptr;
  }
  void focaliza(tpedradomino* t) {
    t->setFocus();
    roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
    mplib::limpadiario();
  }
  TForm2 f2{edicao::zumbar};
  TForm3 f3;
  Tfrmjogo j{edicao::zumbar};
};

TEST_F(Jogo, EscolhaDaPontaSoComAsDuasPontasDiferentes) {
  tpedradomino* t = namao(3, 5);
  ASSERT_TRUE(t);
  focaliza(t);
  roteiro::tecla(&j, Qt::Key_Return);
  ASSERT_TRUE(j.lstqual->isVisible());
  EXPECT_EQ(j.lstqual->count(), 2);
  EXPECT_EQ(j.lstqual->item(0)->text(), QString::number(t->valor1()));
  EXPECT_EQ(j.lstqual->item(1)->text(), QString::number(t->valor2()));
  EXPECT_FALSE(j.dom->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), j.lstqual);
  roteiro::ate([] { return mplib::calado(); });
  EXPECT_EQ(ouvidos(), (strings{"qualpont.wav", std::to_string(t->valor1()) + ".wav"}));

  // While the list is up the window's keys are off, and nothing leaves the list but Enter.
  mplib::limpadiario();
  for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F5, Qt::Key_F6, Qt::Key_4, Qt::Key_0,
                Qt::Key_Escape, Qt::Key_Tab, Qt::Key_3})
    roteiro::tecla(&j, k);
  QTest::qWait(60);
  EXPECT_TRUE(mplib::enfileirados().empty()) << roteiro::junta(mplib::enfileirados());
  EXPECT_TRUE(j.lstqual->isVisible());
  EXPECT_EQ(j.lstqual->currentRow(), 0);

  roteiro::tecla(&j, Qt::Key_Down);
  roteiro::ate([] { return mplib::calado(); });
  const int escolhido = t->valor2();
  EXPECT_EQ(ouvidos(), (strings{std::to_string(escolhido) + ".wav"}));

  const auto& lado = j.dom->ponta1 == escolhido ? pedrames::casas1 : pedrames::casas2;
  const int npedras = j.dom->jogador[1]->npedras;
  roteiro::tecla(&j, Qt::Key_Return);
  EXPECT_FALSE(j.lstqual->isVisible());
  EXPECT_TRUE(j.dom->isEnabled());
  EXPECT_TRUE(j.KeyPreview);
  EXPECT_EQ(t->dono, 0);
  EXPECT_EQ(j.dom->jogador[1]->npedras, npedras - 1);
  // The tile lies on the path of the end that showed the value chosen.
  bool nolado = false;
  for (const auto& c : lado) nolado = nolado || (t->x() == c.left && t->y() == c.top);
  EXPECT_TRUE(nolado) << t->x() << "," << t->y();
}

TEST_F(Jogo, SemListaQuandoAPedraNaoCasaAsDuasPontas) {
  tpedradomino* t = namao(4, 6);  // fits neither 3 nor 5: a pass, no list
  focaliza(t);
  const int npedras = j.dom->jogador[1]->npedras;
  roteiro::tecla(&j, Qt::Key_Return);
  EXPECT_FALSE(j.lstqual->isVisible());
  EXPECT_EQ(j.dom->jogador[1]->npedras, npedras);
  EXPECT_TRUE(roteiro::emordem(mplib::enfileirados(), {"bambu.wav", "boo.wav"}))
      << roteiro::junta(mplib::enfileirados());
}

TEST_F(Jogo, EnterForaDaVezNaoFazNemDizNada) {
  tpedradomino* t = namao(3, 5);
  focaliza(t);
  j.dom->suavez = false;
  roteiro::tecla(&j, Qt::Key_Return);
  QTest::qWait(60);
  EXPECT_FALSE(j.lstqual->isVisible());
  EXPECT_EQ(t->dono, 1);
  EXPECT_TRUE(mplib::enfileirados().empty()) << roteiro::junta(mplib::enfileirados());
  j.dom->suavez = true;
}

TEST_F(Jogo, TeclasDeRelato) {
  focaliza(namao(0, 0));
  struct caso {
    int tecla;
    strings falas;
  };
  // Played: 6-6, 6-3, 6-5.
  const std::vector<caso> casos = {
      {Qt::Key_4, {"0a.wav"}},
      {Qt::Key_6, {"3n.wav"}},
      {Qt::Key_3, {"1a.wav"}},
      {Qt::Key_7, {}},
      {Qt::Key_F1, {"namesaha.wav"}},
      {Qt::Key_F5, {"bambu.wav", "tem.wav", "7n.wav", "pedras.wav"}},
      {Qt::Key_F6, {"bambu.wav", "tem.wav", "0n.wav", "pontos.wav"}},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.tecla);
    mplib::limpadiario();
    roteiro::tecla(&j, c.tecla);
    roteiro::ate([] { return mplib::calado(); });
    strings ouvido = mplib::enfileirados();
    ouvido.resize(std::min(ouvido.size(), c.falas.size() + (c.falas.empty() ? 1 : 0)));
    EXPECT_EQ(ouvido, c.falas) << roteiro::junta(mplib::enfileirados());
  }
}

TEST_F(Jogo, MudoEPlacarPeloTeclado) {
  tpedradomino* t = namao(0, 0);
  focaliza(t);
  roteiro::tecla(&j, Qt::Key_M, Qt::AltModifier);
  ASSERT_TRUE(roteiro::ate([&] { return j.cmdmudo->isChecked(); }));
  EXPECT_TRUE(mplib::mudo);
  EXPECT_EQ(QApplication::focusWidget(), j.cmdmudo);
  mplib::limpadiario();
  for (int k : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F6, Qt::Key_2}) roteiro::tecla(&j, k);
  const int npedras = j.dom->jogador[1]->npedras;
  roteiro::tecla(&j, Qt::Key_Return);  // the focus is on the check box: no move
  QTest::qWait(60);
  EXPECT_TRUE(mplib::enfileirados().empty()) << roteiro::junta(mplib::enfileirados());
  EXPECT_EQ(j.dom->jogador[1]->npedras, npedras);

  roteiro::tecla(&j, Qt::Key_M, Qt::AltModifier);
  ASSERT_TRUE(roteiro::ate([&] { return !j.cmdmudo->isChecked(); }));
  EXPECT_FALSE(mplib::mudo);

  focaliza(t);
  roteiro::tecla(&j, Qt::Key_P, Qt::AltModifier);
  ASSERT_TRUE(roteiro::ate([&] { return f3.isVisible(); }));
  EXPECT_EQ(j.focusWidget(), t) << "the scoreboard leaves the focus where it was";
  EXPECT_EQ(f3.Memo1->toPlainText(), j.dom->placar.join('\n'));
  j.dom->placar << "bambu bateu.";
  j.cmdscoreClick();
  EXPECT_EQ(f3.Memo1->toPlainText(), j.dom->placar.join('\n'));
  ASSERT_TRUE(roteiro::ativa(&f3));
  roteiro::tecla(&f3, Qt::Key_Space);
  EXPECT_TRUE(roteiro::ate([&] { return !f3.isVisible() && j.isActiveWindow(); }));
  EXPECT_EQ(j.Tag, 1);
}

// A two-player table on screen after its opening, a tile of the hand focused and everything said.
bool mesaemsilencio(Tfrmjogo& j) {
  j.Tag = 1;
  for (tpedradomino* t : j.dom->pedra) t->Mute = true;
  if (!roteiro::mesadedois(j, "bambu", "dardo")) return false;
  j.dom->arrumamaos({"1-6 2-3", "6-6 0-0"});
  j.dom->saida();
  j.dom->jogador[1]->pedra(0)->setFocus();
  // The earlier edition is silent as soon as its queue is empty; its last clip may still play.
  return roteiro::ate(
      [] { return mplib::calado() && !mplib::falando() && !mplib::embutidotocando(); });
}

// F2 reads out the keys in both editions: queued behind what is being said, like every report,
// and silent while muted.
TEST_F(Janelas, AjudaPelaF2) {
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    SCOPED_TRACE(e == edicao::zumbar ? "zumbar" : "zumbarino");
    roteiro::preparasom(e, clipes.caminho("calaboca.$$$"));
    clipes.poe("palmas.wav", 150);
    Tfrmjogo j(e);
    ASSERT_TRUE(mesaemsilencio(j));

    mplib::limpadiario();
    mplib::falar("palmas.wav");
    roteiro::tecla(&j, Qt::Key_F2);
    EXPECT_EQ(mplib::nafila(), 1u) << "the help waits behind the clip being said";
    ASSERT_TRUE(roteiro::ate([] { return mplib::calado(); }));
    EXPECT_EQ(ouvidos(), (strings{"palmas.wav", "ajuda.wav"}));

    roteiro::tecla(&j, Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(roteiro::ate([&] { return mplib::mudo; }));
    mplib::limpadiario();
    roteiro::tecla(&j, Qt::Key_F2);
    QTest::qWait(60);
    EXPECT_TRUE(mplib::enfileirados().empty()) << roteiro::junta(mplib::enfileirados());
    mplib::mudo = false;
    j.hide();
  }
}

// The help lasts half a minute: whatever key comes next (a report, a move of the focus, a digit,
// a bare modifier as screen readers use to hush) stops it and is answered at once; F2 again says
// it from the start, once.
TEST_F(Janelas, AjudaParaComAProximaTecla) {
  struct caso {
    const char* nome;
    int tecla;
    Qt::KeyboardModifiers mod;
    const char* depois;  // the first clip of the key's own answer, if it has one
  };
  const caso casos[] = {
      {"F1", Qt::Key_F1, Qt::NoModifier, "namesaha.wav"},
      {"digit", Qt::Key_6, Qt::NoModifier, nullptr},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, nullptr},
      {"Control", Qt::Key_Control, Qt::NoModifier, nullptr},
      {"F2", Qt::Key_F2, Qt::NoModifier, "ajuda.wav"},
  };
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    for (const caso& c : casos) {
      SCOPED_TRACE(std::string(e == edicao::zumbar ? "zumbar, " : "zumbarino, ") + c.nome);
      roteiro::preparasom(e, clipes.caminho("calaboca.$$$"));
      clipes.poe("ajuda.wav", 20000);
      Tfrmjogo j(e);
      ASSERT_TRUE(mesaemsilencio(j));

      mplib::limpadiario();
      roteiro::tecla(&j, Qt::Key_F2);
      ASSERT_TRUE(roteiro::ate([] { return mplib::falando(); }));
      QTest::qWait(100);
      roteiro::tecla(&j, c.tecla, c.mod);
      const bool denovo = c.depois && std::string(c.depois) == "ajuda.wav";
      // The help said again is as long as the first: it is heard starting, then cut here.
      const auto pronto = [denovo] {
        if (!denovo) return mplib::calado() && !mplib::embutidotocando();
        const strings o = ouvidos();
        return std::count(o.begin(), o.end(), "ajuda.wav") == 2;
      };
      QElapsedTimer t;
      t.start();
      // Cut, not heard to its end: well within its 20 s however busy the machine.
      ASSERT_TRUE(roteiro::ate(pronto, 15000)) << roteiro::junta(ouvidos());
      EXPECT_LT(t.elapsed(), 10000) << "the help went on after the key";
      if (denovo) {
        EXPECT_EQ(mplib::nafila(), 0u) << "the help was queued twice";
        mplib::falaragora();
      }
      const strings ouvido = ouvidos();
      EXPECT_EQ(ouvido.front(), "ajuda.wav");
      if (c.depois) {
        ASSERT_GE(ouvido.size(), 2u) << roteiro::junta(ouvido);
        EXPECT_EQ(ouvido[1], c.depois) << roteiro::junta(ouvido);
      }
      if (!denovo) {
        EXPECT_EQ(std::count(ouvido.begin(), ouvido.end(), "ajuda.wav"), 1)
            << roteiro::junta(ouvido);
      }
      mplib::limpadiario();
      j.hide();
    }
  }
}

TEST_F(Janelas, FecharOJogoPelaCaixaDa2ECalaAteOFim) {
  clipes.poe("fimjogo.wav", 200);
  std::ofstream(clipes.caminho("calaboca.$$$")).put('\n');
  TForm2 f2(edicao::zumbar);
  TForm3 f3;
  Tfrmjogo j(edicao::zumbar);
  j.Form2 = &f2;
  j.Form3 = &f3;
  j.dom->jogadores = 2;
  j.dom->jogador[1]->nome = "bambu";
  j.dom->jogador[2]->nome = "dardo";
  j.Tag = 0;
  QElapsedTimer t;
  qint64 fechou = 0;
  int r = executa(&j, [&] {
    roteiro::ate([&] { return j.dom->suavez; });
    roteiro::ate([] { return mplib::calado(); });
    t.start();
    j.close();
    fechou = t.elapsed();
  });
  EXPECT_EQ(r, 2);
  EXPECT_GE(fechou, 190) << "the close waits for fimjogo.wav to end";
  EXPECT_FALSE(mplib::falando());
  EXPECT_EQ(ouvidos().back(), "fimjogo.wav");
  EXPECT_FALSE(std::filesystem::exists(clipes.caminho("calaboca.$$$")));
}

// Closed by its close box inside the move that ends the round: the move unwinds, but no next
// round is dealt and no play-again question comes up behind the closed window.
TEST_F(Janelas, FecharDentroDaJogadaQueAcabaARodada) {
  TForm2 f2(edicao::zumbar);
  TForm3 f3;
  Tfrmjogo j(edicao::zumbar);
  j.Form2 = &f2;
  j.Form3 = &f3;
  j.Tag = 1;
  j.dom->jogadores = 4;
  const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
  for (int i = 1; i <= 4; ++i) j.dom->jogador[i]->nome = nomes[i];
  for (tpedradomino* t : j.dom->pedra) t->Mute = true;
  bool perguntou = false;
  QObject::connect(&f2, &QDialog::finished, [&] { perguntou = true; });
  bool fechou = false;
  int r = executa(&j, [&] {
    // Seat 2 opens, seats 3 and 4 have no six, the human plays out with 1-6.
    j.dom->arrumamaos({"1-6", "6-6 0-0 0-1", "0-2 0-3", "0-4 0-5"});
    j.dom->saida();
    roteiro::ate([&] { return j.dom->suavez && mplib::calado(); });
    j.dom->jogador[1]->pedra(0)->setFocus();
    roteiro::ate([] { return !mplib::embutidotocando(); });
    // The close comes from inside the move's first wait for the voice.
    QTimer::singleShot(0, &j, [&] {
      fechou = true;
      j.close();
    });
    roteiro::tecla(&j, Qt::Key_Return);
  });
  EXPECT_TRUE(fechou);
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(perguntou);
  EXPECT_FALSE(j.isVisible());
  ASSERT_FALSE(j.dom->placar.isEmpty());
  EXPECT_EQ(j.dom->placar.back(), "bambu bateu.");
  EXPECT_EQ(j.dom->jogador[1]->npedras, 0) << "no new deal after the close";
}

}  // namespace
