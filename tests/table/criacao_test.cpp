// The table as created, its placement tables, the switch between hand and table, and the check
// of its invariants.

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>

#include "apoio.h"
#include "apoiomesa.h"
#include "mplib.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

using apoiomesa::mesateste;

class Criacao : public mesateste {};

TEST_F(Criacao, SizesPlacesAndColour) {
  cria();
  EXPECT_EQ(d->geometry(), QRect(0, 0, 630, 430));
  EXPECT_EQ(d->mesa->parentWidget(), d);
  // The area is centred in the table: 70 + 490 + 70 = 630 across and 70 + 290 + 70 = 430 down,
  // which leaves a band 70 wide on every side.
  EXPECT_EQ(d->mesa->geometry(), QRect(70, 70, 490, 290));
  EXPECT_FALSE(d->mesa->isHidden());
  const QImage fundo = d->areamesa()->grab().toImage();
  const QRgb sombra = QApplication::palette().color(QPalette::Dark).rgb();
  // The two samples lie near opposite corners of the 490 by 290 area. The new tiles and seats are
  // children of the table itself, not of this area, so none of them can cover a sample.
  EXPECT_EQ(fundo.pixel(10, 10), sombra);
  EXPECT_EQ(fundo.pixel(480, 280), sombra);
  EXPECT_EQ(d->ponta1, -1);
  EXPECT_EQ(d->ponta2, -1);
  EXPECT_EQ(d->namesa, 0);
  EXPECT_EQ(d->Tag, 0);
  EXPECT_TRUE(d->viewmao());
  EXPECT_TRUE(d->placar.isEmpty());
  EXPECT_EQ(pedrafocada, nullptr);
}

TEST_F(Criacao, TwentyEightTilesInCreationOrder) {
  cria();
  ASSERT_EQ(d->totalpedras, 28);
  int k = 0;
  // Starting b at a gives each pair once, 7 + 6 + ... + 1 = 28 in all. k runs on through both
  // loops, so (0,0) is 0, (0,6) is 6, (1,1) is 7 and (6,6) is 27.
  for (int a = 0; a <= 6; ++a)
    for (int b = a; b <= 6; ++b, ++k) {
      const tpedradomino* t = d->pedra[k];
      EXPECT_EQ(t->valor1(), a);
      EXPECT_EQ(t->valor2(), b);
      // The values go in larger first, so this also pins that the index does not depend on their
      // order.
      EXPECT_EQ(apoiomesa::indice(b, a), k);
      EXPECT_EQ(t->parentWidget(), d);
      EXPECT_EQ(t->dono, -1);
      EXPECT_FALSE(t->aberta());
      EXPECT_TRUE(t->vertical());
      EXPECT_EQ(t->geometry(), QRect(10, 10, 24, 58));
      EXPECT_FALSE(t->tabstop());
    }
}

TEST_F(Criacao, FourHiddenSeats) {
  cria();
  for (int s = 1; s <= 4; ++s) {
    const tpessdomino* j = d->jogador[s];
    EXPECT_EQ(j->parentWidget(), d);
    EXPECT_EQ(j->numero(), s);
    EXPECT_TRUE(j->isHidden());
    EXPECT_EQ(j->focusPolicy(), Qt::NoFocus);
  }
  // Top 360 is 70 + 290, so the human's seat begins right below the table area.
  EXPECT_EQ(d->jogador[1]->geometry(), QRect(100, 360, 486, 60));
}

TEST_F(Criacao, TilesRelayTheirClicks) {
  cria();
  for (tpedradomino* t : d->pedra) {
    ASSERT_TRUE(t->OnClick);
    ASSERT_TRUE(t->OnNewclick);
    tpedradomino* visto = nullptr;
    // Replacing the outer handler and then calling OnClick by hand shows that the handler already
    // installed there passes on the same tile.
    t->OnNewclick = [&visto](tpedradomino* s) { visto = s; };
    t->OnClick(t);
    EXPECT_EQ(visto, t);
  }
}

TEST(Casas, BothPathsAsLaidDown) {
  // Both counters start off zero, so the zeros checked below can only come from montacasas.
  pedrames::ncasas1 = 5;
  pedrames::ncasas2 = 7;
  pedrames::montacasas();
  EXPECT_EQ(pedrames::ncasas1, 0);
  EXPECT_EQ(pedrames::ncasas2, 0);
  struct caso {
    int lado, slot, left, top, ordem;
    bool vertical;
  };
  // The rows sample the starts, corners and ends of the straight runs, where tiles advance by 60:
  // side 1 goes from 173 at slot 0 to 53 at slot 2, then turns down at slot 3. An ordem of 1 puts
  // the matching value left or on top, 2 right or at the bottom.
  const caso casos[] = {
      {1, 0, 173, 20, 2, false},   {1, 2, 53, 20, 2, false},   {1, 3, 27, 20, 1, true},
      {1, 6, 27, 200, 1, true},    {1, 7, 27, 260, 1, false},  {1, 13, 387, 260, 1, false},
      {1, 14, 447, 224, 2, true},  {1, 20, 87, 224, 2, false}, {1, 21, 61, 188, 2, true},
      {1, 27, 387, 188, 1, false}, {2, 0, 259, 20, 1, false},  {2, 3, 439, 20, 1, true},
      {2, 4, 403, 80, 2, false},   {2, 9, 103, 80, 2, false},  {2, 10, 77, 80, 1, true},
      {2, 16, 377, 140, 1, false}, {2, 17, 437, 140, 1, true}, {2, 18, 437, 200, 2, false},
      {2, 24, 77, 200, 2, false},  {2, 25, 77, 226, 1, true},  {2, 27, 163, 262, 1, false}};
  for (const caso& c : casos) {
    const pedrames::casa& s = (c.lado == 1 ? pedrames::casas1 : pedrames::casas2)[c.slot];
    EXPECT_EQ(s.left, c.left) << c.lado << ":" << c.slot;
    EXPECT_EQ(s.top, c.top) << c.lado << ":" << c.slot;
    EXPECT_EQ(s.ordem, c.ordem) << c.lado << ":" << c.slot;
    EXPECT_EQ(s.vertical, c.vertical) << c.lado << ":" << c.slot;
  }
}

QRect lugar(const pedrames::casa& c) {
  return QRect(c.left, c.top, c.vertical ? 24 : 58, c.vertical ? 58 : 24);
}

// 27 tiles follow the opening; however they split between the sides, none covers another.
TEST(Casas, TheChainNeverCoversItself) {
  pedrames::montacasas();
  // The opening covers x 233 to 256. Slot 0 of casas1 ends at 230 and slot 0 of casas2 starts at
  // 259, so two pixels stay free on either side.
  const QRect abertura(233, 3, 24, 58);
  // Only splits adding up to 27 are tried, because the full paths do cross: slot 27 of casas1 at
  // (387,188) overlaps slot 18 of casas2 at (437,200), but filling both would take 28 + 19 tiles.
  for (int n1 = 0; n1 <= 27; ++n1) {
    const int n2 = 27 - n1;
    std::vector<QRect> r{abertura};
    for (int i = 0; i < n1; ++i) r.push_back(lugar(pedrames::casas1[i]));
    for (int i = 0; i < n2; ++i) r.push_back(lugar(pedrames::casas2[i]));
    for (std::size_t i = 0; i < r.size(); ++i)
      for (std::size_t j = i + 1; j < r.size(); ++j)
        EXPECT_FALSE(r[i].intersects(r[j]))
            << n1 << " on the ponta1 side: places " << i << " and " << j;
  }
}

class Vista : public mesateste {};

TEST_F(Vista, TableViewBeforeTheFirstMatchSaysNothingAndFocusesNothing) {
  apoio::pastaclipes clipes({"pedrames.wav", "pedrasao.wav"});
  cria();
  mostra();
  d->setviewmao(false);
  EXPECT_FALSE(d->viewmao());
  // Both clips exist here, so the silence comes from Tag still being 0; the next test sets it to 1
  // and gets the prompt.
  EXPECT_TRUE(mplib::enfileirados().empty());
  for (const tpedradomino* t : d->pedra) EXPECT_FALSE(t->tabstop());
  EXPECT_EQ(dynamic_cast<tpedradomino*>(QApplication::focusWidget()), nullptr);
}

TEST_F(Vista, SwitchingSetsTheTabStopsAndTheFocus) {
  apoio::pastaclipes clipes({"pedrames.wav", "pedrasao.wav"});
  cria(edicao::zumbar, 2);
  mostra();
  arruma({"6-6 1-2 0-3", "4-6 2-2"});
  for (tpedradomino* t : d->pedra) t->Mute = true;
  d->Tag = 1;
  d->setviewmao(false);
  // No tile on the table yet.
  EXPECT_EQ(mplib::enfileirados(), std::vector<std::string>{"pedrames.wav"});
  for (const tpedradomino* t : d->pedra) EXPECT_FALSE(t->tabstop());

  d->jogapedra(pedra(6, 6), -1);
  d->jogapedra(pedra(4, 6), -1);
  // Without clearing the log, the prompt from the first switch would still be in it and the exact
  // comparison below would fail.
  mplib::limpadiario();
  d->setviewmao(false);
  EXPECT_EQ(mplib::enfileirados(), std::vector<std::string>{"pedrames.wav"});
  for (const tpedradomino* t : d->pedra) EXPECT_EQ(t->tabstop(), t->dono == 0);
  // The lowest index among the tiles on the table, not an end of the chain.
  EXPECT_EQ(QApplication::focusWidget(), pedra(4, 6));

  mplib::limpadiario();
  d->setviewmao(true);
  EXPECT_EQ(mplib::enfileirados(), std::vector<std::string>{"pedrasao.wav"});
  for (const tpedradomino* t : d->pedra) EXPECT_EQ(t->tabstop(), t->dono == 1);
  EXPECT_EQ(QApplication::focusWidget(), d->jogador[1]);

  // After the match the hand prompt is not given: the first hand tile takes the focus.
  d->fimdepartida = true;
  mplib::limpadiario();
  d->setviewmao(true);
  EXPECT_TRUE(mplib::enfileirados().empty());
  // 0-3 has index 3 and 1-2 has index 8, so creation order decides here too, although the hand was
  // set up with 1-2 first.
  EXPECT_EQ(QApplication::focusWidget(), pedra(0, 3));
}

TEST_F(Vista, ClosingTheHandTurnsOnlyTheHumansTiles) {
  cria(edicao::zumbar, 2);
  arruma({"6-6 1-2 0-3", "4-6 2-2"});
  d->jogapedra(pedra(6, 6), -1);
  // Seat 2's 4-6 is opened beforehand so that closing the wrong hand would show; its 2-2 stays
  // face down as the contrast.
  d->jogador[2]->pedra(0)->setaberta(true);
  d->fechamao();
  EXPECT_FALSE(pedra(1, 2)->aberta());
  EXPECT_FALSE(pedra(0, 3)->aberta());
  // A closed tile keeps its tab stop, so the hand can still be walked face down.
  EXPECT_TRUE(pedra(1, 2)->tabstop());
  EXPECT_TRUE(pedra(4, 6)->aberta());
  EXPECT_FALSE(pedra(2, 2)->aberta());
  EXPECT_TRUE(pedra(6, 6)->aberta());
}

TEST_F(Vista, TheCheckNamesWhatIsWrong) {
  cria(edicao::zumbar, 2);
  arruma({"6-6 1-2 0-3", "4-6 2-2"});
  EXPECT_EQ(d->confere(), "");
  // Each fault is undone before the next is made, so every complaint answers to one fault alone.
  // Here the count says three while the seat holds two tiles.
  d->jogador[2]->npedras = 3;
  EXPECT_NE(d->confere().find("seat 2"), std::string::npos) << d->confere();
  d->jogador[2]->npedras = 2;
  // With an empty table both ends must be -1.
  d->ponta1 = 4;
  EXPECT_NE(d->confere().find("no tile on the table"), std::string::npos) << d->confere();
  d->ponta1 = -1;
  // The owner changes but the tile stays in seat 1's hand, so owner and place disagree.
  pedra(0, 3)->dono = 2;
  EXPECT_NE(d->confere(), "");
  pedra(0, 3)->dono = 1;
  d->namesa = 1;
  EXPECT_NE(d->confere().find("namesa"), std::string::npos) << d->confere();
}

}  // namespace
