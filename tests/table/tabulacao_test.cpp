// Tab order as the player meets it: keys pressed in a window, the focus followed.

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <sstream>

#include "apoiomesa.h"
#include "mplib.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

using apoiomesa::mesateste;
using apoiomesa::nome;

class Tabulacao : public mesateste, public ::testing::WithParamInterface<edicao> {
 protected:
  std::string focada() const {
    QWidget* f = QApplication::focusWidget();
    if (f == d->jogador[1]) return "seat 1";
    if (auto* t = qobject_cast<tpedradomino*>(f)) return nome(t);
    return f ? "something else" : "nothing";
  }
  // The tiles focused by pressing the key n times.
  std::vector<std::string> aperta(int n, bool volta = false) {
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) {
      QTest::keyClick(janela->windowHandle(), Qt::Key_Tab,
                      volta ? Qt::ShiftModifier : Qt::NoModifier);
      r.push_back(focada());
    }
    return r;
  }
  // The chain order from the screen: the ponta1 path from its last slot back to slot 0, the
  // double six, the ponta2 path from slot 0 out.
  std::vector<std::string> cadeiadatela(const tpedradomino* seis) const {
    std::vector<std::string> cadeia;
    for (int i = pedrames::ncasas1 - 1; i >= 0; --i)
      for (tpedradomino* t : d->pedra)
        if (t->dono == 0 && t->pos() == QPoint(pedrames::casas1[i].left, pedrames::casas1[i].top))
          cadeia.push_back(nome(t));
    cadeia.push_back(nome(seis));
    for (int i = 0; i < pedrames::ncasas2; ++i)
      for (tpedradomino* t : d->pedra)
        if (t->dono == 0 && t->pos() == QPoint(pedrames::casas2[i].left, pedrames::casas2[i].top))
          cadeia.push_back(nome(t));
    return cadeia;
  }
  void prepara() {
    cria(GetParam(), 4);
    mostra();
    d->embaralha();
    d->distribui();
    // The later edition's read-out holds the thread for a second per tile; the click will do.
    for (tpedradomino* t : d->pedra) t->Mute = true;
  }
};

std::vector<std::string> separa(const std::string& s) {
  std::vector<std::string> r;
  std::string p;
  for (std::istringstream in(s); in >> p;) r.push_back(p);
  return r;
}

TEST_P(Tabulacao, TabWalksTheHandLeftToRightInDealOrder) {
  prepara();
  d->setviewmao(true);
  EXPECT_EQ(focada(), "seat 1");
  const std::vector<std::string> mao = separa(apoiomesa::mao(*d, 1));
  ASSERT_EQ(mao.size(), 7u);
  std::vector<std::string> volta = mao;
  volta.push_back(mao[0]);
  EXPECT_EQ(aperta(8), volta);
  // Shift+Tab walks back and wraps round the other way.
  EXPECT_EQ(aperta(2, true), (std::vector<std::string>{mao[6], mao[5]}));

  // From the seat panel Shift+Tab goes to the last tile.
  d->jogador[1]->focamao();
  EXPECT_EQ(aperta(1, true), std::vector<std::string>{mao[6]});

  // Left to right on the screen, too.
  for (int k = 1; k < 7; ++k)
    EXPECT_LT(d->jogador[1]->pedra(k - 1)->x(), d->jogador[1]->pedra(k)->x());
}

TEST_P(Tabulacao, PlayedTilesLeaveTheHandWalk) {
  prepara();
  const std::vector<std::string> mao = separa(apoiomesa::mao(*d, 1));
  // Take the third tile out of the hand as if it were played.
  tpedradomino* t = d->jogador[1]->pedra(2);
  t->mudapai(d->areamesa());
  t->dono = 0;
  t->settabstop(false);
  d->jogador[1]->npedras -= 1;
  d->setviewmao(true);
  EXPECT_EQ(aperta(7),
            (std::vector<std::string>{mao[0], mao[1], mao[3], mao[4], mao[5], mao[6], mao[0]}));
}

TEST_P(Tabulacao, TabWalksTheTableFromThePonta1EndThroughTheDoubleSixToThePonta2End) {
  prepara();
  std::mt19937 g(99);
  // Play until both sides hold tiles and the chain is long.
  tpedradomino* seis = d->pedra[27];
  while (d->namesa < 12 && apoiomesa::jogaaleatorio(*d, g)) {
  }
  ASSERT_GE(d->namesa, 6);
  const std::vector<std::string> cadeia = cadeiadatela(seis);
  ASSERT_EQ(static_cast<int>(cadeia.size()), d->namesa);
  ASSERT_GE(pedrames::ncasas1, 1);
  ASSERT_GE(pedrames::ncasas2, 1);

  d->Tag = 1;
  d->setviewmao(false);
  // The focus starts on the table tile of lowest index; walk round once from there.
  const std::string inicio = focada();
  const auto onde = std::find(cadeia.begin(), cadeia.end(), inicio);
  ASSERT_NE(onde, cadeia.end()) << inicio;
  std::vector<std::string> esperado;
  const std::size_t n = cadeia.size();
  for (std::size_t i = 1; i <= n; ++i)
    esperado.push_back(cadeia[(static_cast<std::size_t>(onde - cadeia.begin()) + i) % n]);
  EXPECT_EQ(aperta(static_cast<int>(n)), esperado);
  std::vector<std::string> atras;
  for (std::size_t i = 1; i <= 2; ++i)
    atras.push_back(cadeia[(static_cast<std::size_t>(onde - cadeia.begin()) + n - i) % n]);
  EXPECT_EQ(aperta(2, true), atras);

  // Back to the hand: Tab walks the hand again.
  d->setviewmao(true);
  const std::vector<std::string> mao = separa(apoiomesa::mao(*d, 1));
  if (!mao.empty()) {
    EXPECT_EQ(aperta(1), std::vector<std::string>{mao[0]});
  }
}

// The table view stays on while the round goes on: each tile laid joins the walk where it lies
// in the chain, on either side, and the walk still runs from one open end to the other.
TEST_P(Tabulacao, TilesLaidWhileTheTableIsWalkedJoinTheWalkInChainOrder) {
  prepara();
  std::mt19937 g(7);
  tpedradomino* seis = d->pedra[27];
  ASSERT_TRUE(apoiomesa::jogaaleatorio(*d, g));  // the double six alone
  d->Tag = 1;
  d->setviewmao(false);
  ASSERT_EQ(focada(), nome(seis));
  while (d->namesa < 10 && apoiomesa::jogaaleatorio(*d, g)) {
  }
  ASSERT_GE(pedrames::ncasas1, 1);
  ASSERT_GE(pedrames::ncasas2, 1);
  const std::vector<std::string> cadeia = cadeiadatela(seis);
  ASSERT_EQ(static_cast<int>(cadeia.size()), d->namesa);
  // From the double six, where the view started, round the whole chain and back to it.
  const auto onde = std::find(cadeia.begin(), cadeia.end(), nome(seis)) - cadeia.begin();
  std::vector<std::string> esperado;
  const std::size_t n = cadeia.size();
  for (std::size_t i = 1; i <= n; ++i)
    esperado.push_back(cadeia[(static_cast<std::size_t>(onde) + i) % n]);
  EXPECT_EQ(aperta(static_cast<int>(n)), esperado);
  // The hand holds no tab stop meanwhile.
  for (tpedradomino* t : d->pedra) {
    if (t->dono == 1) {
      EXPECT_FALSE(t->tabstop()) << nome(t);
    }
  }
}

TEST_P(Tabulacao, WithNothingToWalkTabMovesNothing) {
  cria(GetParam(), 2);
  mostra();
  d->setviewmao(false);
  EXPECT_EQ(aperta(2), (std::vector<std::string>{"nothing", "nothing"}));
}

INSTANTIATE_TEST_SUITE_P(Edicoes, Tabulacao, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const ::testing::TestParamInfo<edicao>& i) {
                           return i.param == edicao::zumbar ? "zumbar" : "zumbarino";
                         });

}  // namespace
