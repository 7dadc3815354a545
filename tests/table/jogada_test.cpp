// Putting a tile on the table: the worked cases, refusals, the wait for the sound, and whole
// rounds of random legal moves with the table's invariants checked after every tile.

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "apoio.h"
#include "apoiomesa.h"
#include "mplib.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"
#include "regras.h"

namespace {

using apoiomesa::mesateste;
using apoiomesa::nome;

// What a refused move must leave as it was.
struct foto {
  int npedras[5];
  int njogadas, namesa, ponta1, ponta2, ncasas1, ncasas2, dono;
  QWidget* pai;
  QRect lugar;
  bool operator==(const foto&) const = default;
};

class Jogada : public mesateste {
 protected:
  foto tira(const tpedradomino* t) const {
    foto f{};
    for (int s = 1; s <= 4; ++s) f.npedras[s] = d->jogador[s]->npedras;
    f.njogadas = d->regra().njogadas();
    f.namesa = d->namesa;
    f.ponta1 = d->ponta1;
    f.ponta2 = d->ponta2;
    f.ncasas1 = pedrames::ncasas1;
    f.ncasas2 = pedrames::ncasas2;
    f.dono = t ? t->dono : 0;
    f.pai = t ? t->parentWidget() : nullptr;
    f.lugar = t ? t->geometry() : QRect();
    return f;
  }
  // Every refused request leaves the table as it was, clears the turn and queues no sound.
  void recusa(tpedradomino* t, int r) {
    SCOPED_TRACE((t ? nome(t) : std::string("no tile")) + " asked on " + std::to_string(r));
    const foto antes = tira(t);
    mplib::limpadiario();
    d->suavez = true;
    d->jogapedra(t, r);
    EXPECT_TRUE(tira(t) == antes);
    EXPECT_FALSE(d->suavez);
    EXPECT_TRUE(mplib::diario().empty());
  }
};

TEST_F(Jogada, OnlyTheDoubleSixOpensAndItStandsInTheMiddleOfTheTopEdge) {
  apoio::pastaclipes clipes({"dom2.wav"});
  cria(edicao::zumbar, 2);
  arruma({"6-6 1-2 0-3 4-6", "3-6 2-2 5-5"});
  for (tpedradomino* t : {pedra(1, 2), pedra(0, 3), pedra(4, 6), pedra(3, 6), pedra(5, 5)})
    for (int r : {-1, 6, 0, 3, 5}) recusa(t, r);
  recusa(nullptr, -1);
  recusa(pedra(0, 0), -1);  // undealt
  // The double six asked on an end that is not open after it is laid.
  recusa(pedra(6, 6), 3);

  mplib::limpadiario();
  d->jogapedra(pedra(6, 6), -1);
  tpedradomino* t = pedra(6, 6);
  EXPECT_EQ(t->geometry(), QRect(233, 3, 24, 58));
  EXPECT_EQ(t->parentWidget(), d->areamesa());
  EXPECT_EQ(t->dono, 0);
  EXPECT_TRUE(t->aberta());
  EXPECT_FALSE(t->tabstop());
  EXPECT_EQ(d->ponta1, 6);
  EXPECT_EQ(d->ponta2, 6);
  EXPECT_EQ(d->namesa, 1);
  EXPECT_EQ(pedrames::ncasas1, 0);
  EXPECT_EQ(pedrames::ncasas2, 0);
  EXPECT_EQ(d->jogador[1]->npedras, 3);
  EXPECT_EQ(mplib::enfileirados(), std::vector<std::string>{"dom2.wav"});
  ASSERT_EQ(d->regra().njogadas(), 1);
  EXPECT_EQ(d->regra().jogada(0), (regras::valores{6, 6}));
  EXPECT_EQ(d->confere(), "");
}

TEST_F(Jogada, WorkedCasesOfBothSides) {
  cria(edicao::zumbar, 2);
  arruma({"6-6 4-6 1-4 3-6 4-4", "5-6 2-6 0-6 2-2"});
  d->jogapedra(pedra(6, 6), -1);

  // (4,6) on ends 6 and 6 goes to the ponta1 side, slot 0, lying, drawn 4-6.
  tpedradomino* t = pedra(4, 6);
  d->jogapedra(t, -1);
  EXPECT_EQ(t->geometry(), QRect(173, 20, 58, 24));
  EXPECT_EQ(nome(t), "4-6");
  EXPECT_EQ(d->ponta1, 4);
  EXPECT_EQ(d->ponta2, 6);
  EXPECT_EQ(pedrames::ncasas1, 1);
  EXPECT_EQ(d->confere(), "");

  // With ends 4 and 6 a tile carrying both goes to ponta1 unless 6 is asked; 5 is refused.
  recusa(pedra(3, 6), 5);
  recusa(pedra(3, 6), 4);
  tpedradomino* u = pedra(3, 6);
  d->jogapedra(u, 6);
  EXPECT_EQ(u->geometry(), QRect(259, 20, 58, 24));
  EXPECT_EQ(nome(u), "6-3");  // slot 0 of casas2 has the matching value on the left
  EXPECT_EQ(d->ponta2, 3);
  // The tiles played and the last tile keep the order the tile had before it was drawn.
  EXPECT_EQ(d->regra().jogada(2), (regras::valores{3, 6}));
  EXPECT_EQ(d->ultima1, 3);
  EXPECT_EQ(d->ultima2, 6);

  // A double on a side takes the slot's orientation and leaves its end alone.
  tpedradomino* c = pedra(4, 4);
  d->jogapedra(c, -1);
  EXPECT_EQ(c->geometry(), QRect(113, 20, 58, 24));
  EXPECT_EQ(d->ponta1, 4);
  EXPECT_EQ(d->confere(), "");
  EXPECT_EQ(d->jogador[1]->npedras, 1);
  EXPECT_EQ(d->regra().njogadas(), 4);
}

TEST_F(Jogada, FourthTileOfThePonta2SideStandsUprightMatchingOnTop) {
  cria(edicao::zumbar, 2);
  arruma({"6-6 1-6 2-4", "5-6 2-5 3-4"});
  d->jogapedra(pedra(6, 6), -1);
  d->jogapedra(pedra(1, 6), -1);
  EXPECT_EQ(d->ponta1, 1);
  for (auto [a, b] : {std::pair{5, 6}, {2, 5}, {2, 4}}) d->jogapedra(pedra(a, b), -1);
  EXPECT_EQ(pedrames::ncasas1, 1);
  EXPECT_EQ(pedrames::ncasas2, 3);
  EXPECT_EQ(d->ponta2, 4);
  tpedradomino* t = pedra(3, 4);
  d->jogapedra(t, 4);
  EXPECT_EQ(t->geometry(), QRect(439, 20, 24, 58));
  EXPECT_EQ(nome(t), "4-3");
  EXPECT_EQ(d->ponta2, 3);
  EXPECT_EQ(d->confere(), "");
}

// The rules' round is the table's: asking the table a question while a tile is on its way
// (here who opens, during the knock's wait) must not deal the rules a new round from the half
// moved hands.
TEST_F(Jogada, AQuestionDuringTheWaitLeavesTheRulesAlone) {
  apoio::pastaclipes clipes({"dom2.wav"}, 150);
  mplib::reinicia();
  mplib::usatocador(mplib::tocadorsemsom());
  cria(edicao::zumbar, 2);
  arruma({"1-1 6-6", "5-6"});
  int durante = -2;
  QTimer::singleShot(30, [&] { durante = d->quemsai(); });
  d->jogapedra(pedra(6, 6), -1);
  EXPECT_EQ(durante, 0) << "the double six is already the rules' table tile";
  EXPECT_EQ(d->namesa, 1);
  EXPECT_EQ(d->regra().namesa(), 1);
  EXPECT_EQ(d->confere(), "");
  d->jogapedra(pedra(5, 6), -1);
  EXPECT_EQ(d->ponta1, 5);
  EXPECT_EQ(d->confere(), "");
  mplib::esperacalado();
}

TEST_F(Jogada, TheSoundIsHeardBeforeTheTileMoves) {
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    SCOPED_TRACE(e == edicao::zumbar ? "zumbar" : "zumbarino");
    apoio::pastaclipes clipes({"a.wav", "b.wav", "dom2.wav"}, 150);
    mplib::reinicia();
    mplib::usatocador(mplib::tocadorsemsom());
    cria(e, 2);
    arruma({"6-6 1-1", "5-6"});
    d->suavez = true;
    mplib::falar("a.wav");
    mplib::falar("b.wav");
    int donodurante = -2;
    QTimer::singleShot(50, [&] { donodurante = pedra(6, 6)->dono; });
    d->jogapedra(pedra(6, 6), -1);
    EXPECT_EQ(donodurante, 1);
    EXPECT_EQ(pedra(6, 6)->dono, 0);
    EXPECT_EQ(mplib::iniciados(), (std::vector<std::string>{"a.wav", "b.wav", "dom2.wav"}));
    EXPECT_EQ(d->suavez, e == edicao::zumbarino);
    mplib::esperacalado();
  }
}

TEST_F(Jogada, RefusedMovesLeaveTheTurnFlagInTheEarlierEdition) {
  cria(edicao::zumbarino, 2);
  arruma({"6-6 1-1", "5-6"});
  d->suavez = true;
  d->jogapedra(pedra(1, 1), -1);
  EXPECT_TRUE(d->suavez);
  d->jogapedra(pedra(6, 6), -1);
  EXPECT_TRUE(d->suavez);
  EXPECT_EQ(d->namesa, 1);
}

// Whole rounds of random legal moves from every seat: after each tile the invariants hold, no
// tile covers another, the rules record every tile as it was played and the ends match the chain.
TEST_F(Jogada, RandomRoundsKeepTheTableSound) {
  std::mt19937 g(4242);
  int maislongo = 0;
  for (int jogadores : {2, 3, 4}) {
    cria(edicao::zumbar, jogadores);
    for (int rodada = 0; rodada < 40; ++rodada) {
      SCOPED_TRACE(std::to_string(jogadores) + " players, round " + std::to_string(rodada));
      d->embaralha();
      d->distribui();
      ASSERT_EQ(d->confere(), "");
      std::vector<std::pair<int, int>> jogadas;
      while (true) {
        const int antes = d->namesa;
        if (!apoiomesa::jogaaleatorio(*d, g)) break;
        ASSERT_EQ(d->namesa, antes + 1);
        ASSERT_EQ(d->confere(), "");
        ASSERT_EQ(apoiomesa::sobrepostas(*d), "");
        const std::pair<int, int> valores{d->ultima1, d->ultima2};
        jogadas.push_back(valores);
        ASSERT_EQ(d->regra().njogadas(), static_cast<int>(jogadas.size()));
        ASSERT_EQ(d->regra().jogada(d->regra().njogadas() - 1),
                  (regras::valores{valores.first, valores.second}));
      }
      maislongo = std::max(maislongo, d->namesa);
      EXPECT_EQ(pedrames::ncasas1 + pedrames::ncasas2 + 1, d->namesa);
    }
  }
  // Long chains turn the corners of both paths.
  EXPECT_GE(maislongo, 20);
}

TEST_F(Jogada, ATileBeyondTheEdgeMakesTheTableScroll) {
  cria(edicao::zumbar, 2);
  mostra();
  EXPECT_EQ(d->mesa->horizontalScrollBar()->maximum(), 0);
  arruma({"6-6 2-6", "1-6"});
  d->jogapedra(pedra(6, 6), -1);
  d->jogapedra(pedra(2, 6), -1);
  // Slots 0 to 17 of the ponta2 side are taken; the next tile lies at 437..494.
  pedrames::ncasas2 = 18;
  d->jogapedra(pedra(1, 6), -1);
  EXPECT_EQ(pedra(1, 6)->geometry(), QRect(437, 200, 58, 24));
  QCoreApplication::processEvents();
  EXPECT_GT(d->mesa->horizontalScrollBar()->maximum(), 0);
  EXPECT_GE(d->areamesa()->width(), 495);
  // Walking the table brings a tile past the edge into view.
  for (tpedradomino* p : d->pedra) p->Mute = true;
  EXPECT_EQ(d->mesa->horizontalScrollBar()->value(), 0);
  d->setviewmao(false);
  ASSERT_TRUE(pedra(1, 6)->hasFocus());
  EXPECT_GT(d->mesa->horizontalScrollBar()->value(), 0);
}

}  // namespace

namespace {

// Playing the focused hand tile must not hand the focus to the next tile of the hand, which
// would read itself aloud in the middle of the move; the seat panel takes it, silently.
TEST_F(Jogada, ThePlayedFocusedTileHandsTheFocusToItsSeatInSilence) {
  cria(edicao::zumbar, 2);
  mostra();
  arruma({"6-6 1-2 3-4", "0-0 5-5"});
  tpedradomino* seis = pedra(6, 6);
  seis->setFocus();
  ASSERT_TRUE(seis->hasFocus());
  mplib::limpadiario();
  d->jogapedra(seis, -1);
  ASSERT_EQ(seis->dono, 0);
  for (const auto& r : mplib::diario()) EXPECT_NE(r.t, mplib::registro::embutido) << r.nome;
  EXPECT_EQ(QApplication::focusWidget(), d->jogador[1]);
}

}  // namespace
