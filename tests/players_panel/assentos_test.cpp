// The seat panel: its place, tooltip, hand layout and the bridge to the move choice.

#include <gtest/gtest.h>

#include <QRect>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "apoio.h"
#include "mplib.h"
#include "pedras.h"
#include "pessdomino.h"
#include "regras.h"

namespace {

// A table-sized owner with a seat and loose tiles, named by their values as in "3-5".
class Assento : public ::testing::Test {
 protected:
  void SetUp() override {
    mplib::reinicia();
    mplib::usatocador(mplib::tocadorsemsom());
    mesa = std::make_unique<QWidget>();
    mesa->resize(630, 430);
  }
  void TearDown() override {
    mesa.reset();
    pedrafocada = nullptr;
    mplib::reinicia();
  }
  tpessdomino* assento(int n) {
    auto* s = new tpessdomino(mesa.get());
    s->setnumero(n);
    s->hide();
    return s;
  }
  tpedradomino* pedra(int a, int b) {
    auto* t = new tpedradomino(mesa.get());
    t->setvalor1(a);
    t->setvalor2(b);
    return t;
  }
  std::vector<tpedradomino*> recebe(tpessdomino* s, int n) {
    std::vector<tpedradomino*> r;
    for (int k = 0; k < n; ++k) {
      r.push_back(pedra(k % 7, 6));
      s->recebepedra(r.back());
    }
    return r;
  }
  std::unique_ptr<QWidget> mesa;
};

TEST_F(Assento, NumberPlacesThePanel) {
  struct caso {
    int numero;
    QRect lugar;
  };
  const caso casos[] = {{1, {100, 360, 486, 60}},
                        {2, {100, 10, 486, 60}},
                        {3, {10, 70, 60, 266}},
                        {4, {560, 70, 60, 266}}};
  for (const caso& c : casos) {
    tpessdomino* s = assento(c.numero);
    EXPECT_EQ(s->numero(), c.numero);
    EXPECT_EQ(s->geometry(), c.lugar) << "seat " << c.numero;
  }
  tpessdomino* s = assento(2);
  const QRect antes = s->geometry();
  for (int n : {0, 5, -1}) {
    s->setnumero(n);
    EXPECT_EQ(s->numero(), n);
    EXPECT_EQ(s->geometry(), antes);
  }
}

// The seat shows the points the rules count: a round of 2 from 3 reaches 5, and the side that
// reached 4 has won.
TEST_F(Assento, PointsRewriteTheTooltipAndTheWin) {
  struct caso {
    int vencedor, ganho;  // the round scored before looking; seat 0 annulled
    int pontos;
    const char* dica;
    bool venceu;
  };
  const caso casos[] = {{0, 0, 0, "bambu\n0 pontos.", false}, {1, 1, 1, "bambu\n1 ponto.", false},
                        {2, 1, 1, "bambu\n1 ponto.", false},  {1, 1, 2, "bambu\n2 pontos.", false},
                        {1, 1, 3, "bambu\n3 pontos.", false}, {1, 2, 5, "bambu\n5 pontos.", true}};
  regras::partida m(2);
  tpessdomino* s = assento(1);
  tpessdomino* outro = assento(2);
  s->nome = "bambu";
  s->setregras(&m, nullptr);
  outro->setregras(&m, nullptr);
  s->mostrapontos();
  EXPECT_EQ(s->toolTip().toStdString(), "bambu\n0 pontos.");
  for (const caso& c : casos) {
    ASSERT_TRUE(m.marca(c.vencedor, c.ganho));
    s->mostrapontos();
    EXPECT_EQ(s->pontos(), c.pontos);
    EXPECT_EQ(s->toolTip().toStdString(), c.dica);
    // Two lines as Qt draws a tooltip: one line feed, no carriage return.
    EXPECT_EQ(s->toolTip().count(QChar(10)), 1);
    EXPECT_FALSE(s->toolTip().contains(QChar(13)));
    EXPECT_EQ(s->venceu(), c.venceu) << c.pontos << " points";
    EXPECT_FALSE(outro->venceu());
  }
  EXPECT_EQ(outro->pontos(), 1);

  // Exactly 4 wins too; in pairs partners read one score and win together.
  regras::partida d(4, true);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(d.marca(3, 1));
  std::vector<tpessdomino*> quatro{nullptr};
  for (int n = 1; n <= 4; ++n) {
    quatro.push_back(assento(n));
    quatro.back()->setregras(&d, nullptr);
  }
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(quatro[n]->pontos(), n % 2 == 1 ? 4 : 0) << "seat " << n;
    EXPECT_EQ(quatro[n]->venceu(), n % 2 == 1) << "seat " << n;
  }
  // A seat given no match has no points.
  EXPECT_EQ(assento(3)->pontos(), 0);
}

TEST_F(Assento, HandsAreLaidOutBySeat) {
  struct caso {
    int numero;
    bool aberta, vertical, tabstop;
    QPoint setima;
  };
  const caso casos[] = {{1, true, true, true, {214, 1}},
                        {2, false, true, false, {214, 1}},
                        {3, false, false, false, {1, 179}},
                        {4, false, false, false, {1, 179}}};
  for (const caso& c : casos) {
    SCOPED_TRACE("seat " + std::to_string(c.numero));
    tpessdomino* s = assento(c.numero);
    EXPECT_TRUE(s->isHidden());
    std::vector<tpedradomino*> mao = recebe(s, 9);
    EXPECT_FALSE(s->isHidden());
    EXPECT_EQ(s->npedras, 9);
    for (int k = 0; k < 9; ++k) {
      tpedradomino* t = mao[k];
      EXPECT_EQ(t->parentWidget(), s);
      EXPECT_EQ(s->pedra(k), t);
      EXPECT_EQ(t->dono, c.numero);
      EXPECT_EQ(t->aberta(), c.aberta);
      EXPECT_EQ(t->vertical(), c.vertical);
      EXPECT_EQ(t->tabstop(), c.tabstop);
      const QPoint esperado = c.vertical ? QPoint(10 + 34 * k, 1) : QPoint(1, 5 + 29 * k);
      EXPECT_EQ(t->pos(), esperado) << "tile " << k + 1;
    }
    EXPECT_EQ(mao[6]->pos(), c.setima);
    EXPECT_EQ(s->pedra(9), nullptr);
    EXPECT_EQ(s->pedra(-1), nullptr);
  }
}

TEST_F(Assento, LargestHandsFitTheirPanels) {
  tpessdomino* s1 = assento(1);
  std::vector<tpedradomino*> mao = recebe(s1, 14);
  EXPECT_EQ(mao[13]->geometry(), QRect(452, 1, 24, 58));
  EXPECT_TRUE(s1->rect().contains(mao[13]->geometry()));
  tpessdomino* s3 = assento(3);
  mao = recebe(s3, 9);
  EXPECT_EQ(mao[8]->geometry(), QRect(1, 237, 58, 24));
  EXPECT_TRUE(s3->rect().contains(mao[8]->geometry()));
}

TEST_F(Assento, PlayedTilesLeaveGapsAndTheHandOrderCloses) {
  tpessdomino* s = assento(1);
  std::vector<tpedradomino*> mao = recebe(s, 5);
  mao[2]->setParent(mesa.get());
  s->npedras -= 1;
  EXPECT_EQ(s->pedra(0), mao[0]);
  EXPECT_EQ(s->pedra(1), mao[1]);
  EXPECT_EQ(s->pedra(2), mao[3]);
  EXPECT_EQ(s->pedra(3), mao[4]);
  EXPECT_EQ(mao[3]->pos(), QPoint(112, 1));
  EXPECT_EQ(mao[4]->pos(), QPoint(146, 1));
  // A tile received after the gap goes after the last one dealt, not into the gap.
  tpedradomino* nova = pedra(1, 1);
  s->recebepedra(nova);
  EXPECT_EQ(nova->pos(), QPoint(146, 1));
  EXPECT_EQ(s->pedra(4), nova);
}

TEST_F(Assento, SeatOutsideOneToFourCountsButLaysNothingOut) {
  tpessdomino* s = assento(7);
  tpedradomino* t = pedra(2, 3);
  t->move(33, 44);
  s->recebepedra(t);
  EXPECT_EQ(s->npedras, 1);
  EXPECT_EQ(t->parentWidget(), s);
  EXPECT_EQ(t->dono, -1);
  EXPECT_EQ(t->pos(), QPoint(33, 44));
  EXPECT_FALSE(t->aberta());
}

TEST_F(Assento, HandPromptSpeaksAndFocusesThePanel) {
  apoio::pastaclipes clipes({"pedrasao.wav"});
  mplib::reinicia();
  mplib::usatocador(mplib::tocadorsemsom());
  mesa->show();
  mesa->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mesa.get()));
  tpessdomino* s = assento(1);
  tpedradomino* fora = pedra(0, 0);
  fora->show();
  fora->setFocus();
  ASSERT_TRUE(fora->hasFocus());

  s->focamao();
  EXPECT_TRUE(mplib::enfileirados().empty());
  EXPECT_TRUE(fora->hasFocus());

  recebe(s, 2);
  for (int k = 0; k < 2; ++k) s->pedra(k)->Mute = true;
  mplib::limpadiario();
  s->focamao();
  EXPECT_EQ(mplib::enfileirados(), std::vector<std::string>{"pedrasao.wav"});
  EXPECT_TRUE(s->hasFocus());
}

// The move choice reads the seat's hand and the tiles played from the rules' round, the tiles
// as they are held, and answers with the seat's own tile widget.
TEST_F(Assento, MoveChoiceSeesTheHandAsTheTilesHoldItNow) {
  using regras::lepedra;
  // Seat 1 opens and lays 1-6 as 6-1; seat 2 holds 3-5 turned 5-3, 1-2, 4-6 and 2-2.
  const std::uint32_t faces = 1u << lepedra("3-5") | 1u << lepedra("1-6");
  regras::rodada r =
      regras::rodada::arruma(2,
                             {{lepedra("6-6"), lepedra("1-6"), lepedra("0-0")},
                              {lepedra("3-5"), lepedra("1-2"), lepedra("4-6"), lepedra("2-2")}},
                             faces);
  ASSERT_EQ(r.joga(1, lepedra("6-6")), regras::recusa::nenhuma);
  ASSERT_EQ(r.passa(2), regras::recusa::nenhuma);
  ASSERT_EQ(r.joga(1, lepedra("1-6")), regras::recusa::nenhuma);
  tpessdomino* s = assento(2);
  s->nome = "dardo";
  s->setregras(nullptr, &r);
  // The widgets come in another order than the rules' hand: the choice must still name the tile.
  tpedradomino* b = pedra(1, 2);
  tpedradomino* c = pedra(4, 6);
  tpedradomino* a = pedra(5, 3);
  tpedradomino* dd = pedra(2, 2);
  for (tpedradomino* t : {b, c, a, dd}) s->recebepedra(t);

  const escolha::situacao v = s->situacao();
  ASSERT_EQ(v.mao.size(), 4u);
  EXPECT_EQ(v.mao[0], (regras::valores{5, 3}));
  EXPECT_EQ(v.mao[1], (regras::valores{1, 2}));
  EXPECT_EQ(v.mao[2], (regras::valores{4, 6}));
  ASSERT_EQ(v.jogadas.size(), 2u);
  EXPECT_EQ(v.jogadas[0], (regras::valores{6, 6}));
  EXPECT_EQ(v.jogadas[1], (regras::valores{6, 1}));
  EXPECT_EQ(v.nome, "dardo");
  escolha::situacao direta;
  escolha::le(direta, r, 2);
  EXPECT_EQ(v.mao, direta.mao);
  EXPECT_EQ(v.jogadas, direta.jogadas);

  EXPECT_EQ(s->contajogadas(6), 2);
  EXPECT_EQ(s->contajogadas(1), 1);
  EXPECT_EQ(s->contajogadas(3), 0);

  // The choice answers with the tile itself and leaves its end in the seat: on ends 1 and 6
  // the first tile that fits, 1-2 in the rules' hand, though it is not the first widget.
  escolha::situacao igual = s->situacao();
  const int i = escolha::escolhepedra(igual, r.ponta1(), r.ponta2());
  ASSERT_EQ(i, 1);
  EXPECT_EQ(s->escolhepedra(r.ponta1(), r.ponta2()), b);
  EXPECT_EQ(s->pontaescolhida, igual.pontaescolhida);
  // A strategy that takes the last tile that fits takes 4-6.
  s->nome = "vagalume";
  EXPECT_EQ(s->escolhepedra(r.ponta1(), r.ponta2()), c);

  s->pontaescolhida = 3;
  EXPECT_EQ(s->escolhepedra(0, 0), nullptr);
  EXPECT_EQ(s->pontaescolhida, -1);
  // A seat given no round has nothing to choose from.
  tpessdomino* sem = assento(3);
  sem->recebepedra(pedra(6, 5));
  EXPECT_EQ(sem->escolhepedra(6, 6), nullptr);
  EXPECT_TRUE(sem->situacao().mao.empty());
}

}  // namespace
