// A storm of keys and clicks: while a match plays in the game window, a seeded random stream of
// keys and clicks on tiles arrives every few milliseconds, most of it inside the waits for the
// voice. Nothing may crash, no move may start inside another, the table must be whole after
// every tile laid, and the match must still end with a winner.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "apoio.h"
#include "apoiorobustez.h"
#include "lista.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

namespace {

class semjanelas : public mplib::buscajanela {
 public:
  bool existe(const std::string&) override { return false; }
  void pedefechar(const std::string&) override {}
};

struct contagem {
  int eventos = 0;
  int dentro = 0;       // delivered while a tile's move was waiting for its sound
  int enterdentro = 0;  // of those, Enter
  int cliquesdentro = 0;
};

// The storm. Its timer only posts each key or click, which is delivered from the event loop a
// moment later: a key that starts a move then has its timer free to fire again inside the move's
// waits, as a real keyboard would (a timer never fires inside its own handler).
class tempestade : public QObject {
 public:
  tempestade(Tfrmjogo* j, const robustez::vigia& v, std::uint32_t semente)
      : j_(j), v_(v), g_(semente) {
    relogio_.setInterval(3);
    connect(&relogio_, &QTimer::timeout, this, [this] {
      const int acao = sorteia(0, 99);
      QMetaObject::invokeMethod(
          this, [this, acao] { entrega(acao); }, Qt::QueuedConnection);
    });
  }

  void comeca() { relogio_.start(); }
  void para() {
    relogio_.stop();
    ativa_ = false;
  }

  contagem c;

 private:
  int sorteia(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(g_); }

  // A report key queues up to sixteen clips and the storm sends hundreds of keys a second, far
  // more speech than can be said: the game would wait for it for ever. Report keys wait until
  // the queue is nearly through, as a person does who hears the answer.
  static bool cabe() { return mplib::nafila() < 4; }

  // A key click handles the pending events after each key, so a storm key can be delivered
  // inside the click of another, and that one inside a third: under load this nests without end
  // and overflows the stack (Windows gives the main thread far less of it). A key nested that
  // deep is simply not sent; keys still come inside a move's waits, as from a keyboard.
  void entrega(int acao) {
    if (!ativa_ || profundidade_ >= 4) return;
    ++profundidade_;
    entregaagora(acao);
    --profundidade_;
  }

  void entregaagora(int acao) {
    QWidget* a = QApplication::activeWindow();
    if (!a || !a->windowHandle()) return;
    const bool dentro = v_.emjogada();
    ++c.eventos;
    if (dentro) ++c.dentro;
    const auto tecla = [a](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
      QTest::keyClick(a->windowHandle(), static_cast<Qt::Key>(k), m);
    };
    if (acao < 20) {
      if (dentro) ++c.enterdentro;
      tecla(Qt::Key_Return);
    } else if (acao < 35) {
      tecla(Qt::Key_Tab);
    } else if (acao < 45) {
      tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (acao < 60) {
      const int f = sorteia(0, 11);
      if ((f == 0 || f == 1 || f == 4 || f == 5) && !cabe()) return;
      tecla(Qt::Key_F1 + f);
    } else if (acao < 70) {
      const int d = sorteia(0, 9);
      if (d <= 6 && !cabe()) return;
      tecla(Qt::Key_0 + d);
    } else if (acao < 75) {
      tecla(Qt::Key_Escape);
    } else if (acao < 80) {
      tecla(Qt::Key_M, Qt::AltModifier);
    } else if (acao < 83) {
      tecla(Qt::Key_P, Qt::AltModifier);
    } else {
      // A click on any of the 28 tiles that is on screen, through its window, so a window
      // held behind a modal one does not get it.
      tpedradomino* t = j_->dom->pedra[static_cast<std::size_t>(sorteia(0, 27))];
      if (!t->isVisible() || !t->window()->windowHandle()) return;
      if (dentro) ++c.cliquesdentro;
      QTest::mouseClick(t->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        t->mapTo(t->window(), t->rect().center()));
    }
  }

  Tfrmjogo* j_;
  const robustez::vigia& v_;
  std::mt19937 g_;
  QTimer relogio_;
  bool ativa_ = true;
  int profundidade_ = 0;  // storm keys being sent, one inside another
};

// Seat 1's player, who keeps the match going under the storm: on its turn it takes the tile its
// own strategy picks (or passes), and it answers the end choice and the play-again window.
class jogador : public QObject {
 public:
  jogador(Tfrmjogo* j, TForm2* f2, const robustez::vigia& v) : j_(j), f2_(f2), v_(v) {}
  void comeca() { agenda(); }
  bool fim = false;
  int jogadas = 0;
  int placaresfechados = 0;

 private:
  void agenda() {
    QTimer::singleShot(20, this, [this] { passo(); });
  }

  void passo() {
    if (fim) return;
    agenda();  // before acting: the move below holds the stack until the computers are done
    QWidget* a = QApplication::activeWindow();
    if (!a || !mplib::calado() || v_.emjogada()) return;
    if (a == f2_) return QTest::keyClick(a->windowHandle(), Qt::Key_Return);
    // The storm's Alt+P brings the scoreboard to the front; to go on playing, a person puts it
    // away with its Ok button. The click goes through its window, as a person's does: sent to
    // the button itself it would pass the play-again window's modality, which a real click
    // cannot, and hand the front to the game window behind the question.
    if (a == j_->Form3 && a->isVisible()) {
      ++placaresfechados;
      QPushButton* ok = j_->Form3->cmdok;
      return QTest::mouseClick(a->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               ok->mapTo(a, ok->rect().center()));
    }
    if (a != j_ || movendo_) return;
    tdomino* dom = j_->dom;
    if (j_->lstqual->isVisible()) return mover();
    tpessdomino* h = dom->jogador[1];
    if (dom->fimdepartida || dom->namesa == 0 || h->npedras == 0 || !dom->isEnabled()) return;
    if (j_->ed() == edicao::zumbar && !dom->suavez) return;
    tpedradomino* t = h->escolhepedra(dom->ponta1, dom->ponta2);
    if (!t) t = h->pedra(0);
    t->setFocus(Qt::TabFocusReason);
    mover();
  }

  void mover() {
    movendo_ = true;
    ++jogadas;
    QTest::keyClick(j_->windowHandle(), Qt::Key_Return);
    movendo_ = false;
  }

  Tfrmjogo* j_;
  TForm2* f2_;
  const robustez::vigia& v_;
  bool movendo_ = false;
};

struct caso {
  edicao e;
  int jogadores;
  std::uint32_t semente;
};

void PrintTo(const caso& c, std::ostream* os) {
  *os << (c.e == edicao::zumbar ? "zumbar" : "zumbarino") << ", " << c.jogadores
      << " players, deal " << c.semente;
}

class tempestadeteste : public ::testing::TestWithParam<caso> {};

TEST_P(tempestadeteste, NoMoveInsideAMoveAndTheMatchEnds) {
  const caso c = GetParam();
  // Every clip, a few milliseconds long: each takes a tick of the queue, so the waits last.
  apoio::pastaclipes pasta(5);
  mplib::reinicia();
  mplib::defineedicao(c.e);
  mplib::usatocador(mplib::tocadorsemsom());
  mplib::embutidossemsom(true);
  mplib::defineleitor(std::make_unique<semjanelas>(), pasta.caminho("calaboca.$$$"));
  tdomino::sementefixa(c.semente);

  Tfrmjogo j(c.e);
  TForm2 f2(c.e);
  TForm3 f3;
  j.Form2 = &f2;
  j.Form3 = &f3;
  // As the program does: the scoreboard is the game window's own, so it takes keys while the
  // game window runs modally.
  f3.volta = &j;
  f3.setParent(&j, f3.windowFlags());
  tdomino* dom = j.dom;
  // Only the click on taking the focus: the values' sounds would hold the thread for a second.
  for (tpedradomino* t : dom->pedra) t->Mute = true;
  const std::vector<std::string> nomes = {"dardo", "jabuti", "pipoca", "tucano"};
  dom->jogadores = c.jogadores;
  for (int s = 1; s <= c.jogadores; ++s) dom->jogador[s]->nome = nomes[s - 1];

  robustez::vigia v(dom);
  QStringList placar;
  int maiorpontos = 0;
  int fins = 0;
  const auto fimdejogo = dom->OnTerminatejogo;
  dom->OnTerminatejogo = [&](tdomino* d) {
    ++fins;
    placar = d->placar;
    for (int s = 1; s <= d->jogadores; ++s)
      maiorpontos = std::max(maiorpontos, d->jogador[s]->pontos());
    fimdejogo(d);
  };

  tempestade t(&j, v, c.semente * 7919u);
  jogador p(&j, &f2, v);
  QTimer guarda;
  guarda.setSingleShot(true);
  QObject::connect(&guarda, &QTimer::timeout, [&] {
    QWidget* a = QApplication::activeWindow();
    const QWidget* foco = QApplication::focusWidget();
    std::fprintf(stderr,
                 "the storm's match did not end; tiles laid %d, active %s, silent %d, focus %s, "
                 "end list %d, table enabled %d, keys %d, seat 1 holds %d, match over %d\n",
                 v.jogadas, a ? qPrintable(a->objectName()) : "none", mplib::calado() ? 1 : 0,
                 foco ? foco->metaObject()->className() : "none", j.lstqual->isVisible() ? 1 : 0,
                 j.dom->isEnabled() ? 1 : 0, j.KeyPreview ? 1 : 0, j.dom->jogador[1]->npedras,
                 j.dom->fimdepartida ? 1 : 0);
    std::fflush(stderr);
    std::_Exit(3);
  });
  guarda.start(240000);
  QTimer::singleShot(0, &j, [&] {
    t.comeca();
    p.comeca();
  });
  j.Tag = 0;
  const int r = j.exec();
  guarda.stop();
  t.para();
  p.fim = true;
  QApplication::processEvents();

  EXPECT_TRUE(r == 1 || r == 2) << r;
  EXPECT_EQ(fins, 1);
  for (const auto& f : v.falhas) ADD_FAILURE() << f;
  EXPECT_EQ(robustez::logincompleto(placar), "") << placar.join('|').toStdString();
  EXPECT_GE(maiorpontos, 4);
  // The storm did reach the waits, Enter and clicks included.
  EXPECT_GE(t.c.dentro, 50) << t.c.eventos << " events";
  EXPECT_GE(t.c.enterdentro, 5);
  EXPECT_GE(t.c.cliquesdentro, 5);
  RecordProperty("events", t.c.eventos);
  RecordProperty("inside_waits", t.c.dentro);
  RecordProperty("enter_inside_waits", t.c.enterdentro);
  RecordProperty("clicks_inside_waits", t.c.cliquesdentro);
  RecordProperty("tiles_laid", v.jogadas);
  RecordProperty("scoreboards_put_away", p.placaresfechados);
  tdomino::sementefixa(std::nullopt);
  mplib::reinicia();
}

std::string titulo(const ::testing::TestParamInfo<caso>& i) {
  return std::string(i.param.e == edicao::zumbar ? "Zumbar" : "Zumbarino") +
         std::to_string(i.param.jogadores) + "Players";
}

INSTANTIATE_TEST_SUITE_P(Tempestade, tempestadeteste,
                         ::testing::Values(caso{edicao::zumbar, 3, 11},
                                           caso{edicao::zumbarino, 3, 12},
                                           caso{edicao::zumbar, 2, 13},
                                           caso{edicao::zumbarino, 4, 14}),
                         titulo);

}  // namespace
