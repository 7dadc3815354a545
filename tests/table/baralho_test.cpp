// The shuffle and the deal: where the tiles go, how long it lasts, and that the deal is fair.

#include <QApplication>
#include <QElapsedTimer>
#include <array>
#include <cmath>

#include "apoio.h"
#include "apoiomesa.h"
#include "mplib.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

using apoiomesa::mesateste;

class Baralho : public mesateste {
 protected:
  // How many scatter passes gave the positions the tiles hold now, replaying the draws of a
  // shuffle seeded with s (top before left, tile by tile); 0 when none up to the bound does.
  int passos(std::uint32_t s, int ate = 2000) const {
    std::mt19937 g(s);
    for (int p = 1; p <= ate; ++p) {
      bool igual = true;
      for (int k = 0; k < 28; ++k) {
        const int top = std::uniform_int_distribution<int>(0, 229)(g);
        const int left = std::uniform_int_distribution<int>(0, 429)(g);
        igual = igual && d->pedra[k]->pos() == QPoint(left, top);
      }
      if (igual) return p;
    }
    return 0;
  }
};

TEST_F(Baralho, WithoutClipsOneScatterPassFaceDownOnTheTable) {
  cria(edicao::zumbar, 2);
  d->pedra[3]->setvertical(false);
  d->pedra[4]->setaberta(true);
  d->suavez = true;
  pedrafocada = d->pedra[4];
  d->jogador[2]->npedras = 3;
  d->jogador[2]->show();
  pedrames::ncasas1 = 4;
  int avisos = 0;
  d->OnEmbaralhando = [&](tdomino* s) { avisos += s == d; };
  tdomino::sementefixa(77);
  d->embaralha();
  EXPECT_EQ(passos(77), 1);
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(d->suavez);
  EXPECT_EQ(pedrafocada, nullptr);
  EXPECT_EQ(pedrames::ncasas1, 0);
  for (const tpedradomino* t : d->pedra) {
    EXPECT_EQ(t->parentWidget(), d->areamesa());
    EXPECT_EQ(t->dono, -1);
    EXPECT_FALSE(t->aberta());
  }
  // A tile that lay horizontally is scattered lying.
  EXPECT_FALSE(d->pedra[3]->vertical());
  EXPECT_TRUE(d->pedra[5]->vertical());
  for (int s = 1; s <= 4; ++s) {
    EXPECT_TRUE(d->jogador[s]->isHidden());
    EXPECT_EQ(d->jogador[s]->npedras, 0);
  }
}

TEST_F(Baralho, ScatteringGoesOnWhileTheShufflingSoundPlays) {
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    SCOPED_TRACE(e == edicao::zumbar ? "zumbar" : "zumbarino");
    apoio::pastaclipes clipes({"mexe1.wav", "dom1.wav"}, 300);
    mplib::reinicia();
    mplib::usatocador(mplib::tocadorsemsom());
    cria(e, 2);
    d->suavez = true;
    tdomino::sementefixa(5);
    QElapsedTimer relogio;
    relogio.start();
    d->embaralha();
    const qint64 ms = relogio.elapsed();
    EXPECT_GE(ms, 550);
    EXPECT_GE(passos(5), 3);
    // The earlier edition has no turn flag to clear.
    EXPECT_EQ(d->suavez, e == edicao::zumbarino);
    EXPECT_EQ(mplib::iniciados(), (std::vector<std::string>{"mexe1.wav", "dom1.wav"}));
  }
}

struct mesa {
  int jogadores;
  int cada;
};

class Distribui : public mesateste, public ::testing::WithParamInterface<mesa> {};

TEST_P(Distribui, EachSeatGetsItsShareLaidOutInCreationOrder) {
  const mesa m = GetParam();
  cria(edicao::zumbar, m.jogadores);
  for (std::uint32_t semente : {1u, 2u, 3u, 99u}) {
    tdomino::sementefixa(semente);
    d->embaralha();
    d->distribui();
    EXPECT_EQ(d->confere(), "");
    EXPECT_EQ(d->namesa, 0);
    EXPECT_EQ(d->ponta1, -1);
    EXPECT_EQ(d->ponta2, -1);
    int dadas = 0;
    for (int s = 1; s <= 4; ++s) {
      const tpessdomino* j = d->jogador[s];
      if (s > m.jogadores) {
        EXPECT_TRUE(j->isHidden());
        EXPECT_EQ(j->npedras, 0);
        continue;
      }
      EXPECT_FALSE(j->isHidden());
      ASSERT_EQ(j->npedras, m.cada);
      dadas += j->npedras;
      int anterior = -1;
      for (int k = 0; k < j->npedras; ++k) {
        const int i = apoiomesa::indice(j->pedra(k)->valor1(), j->pedra(k)->valor2());
        EXPECT_GT(i, anterior) << "seat " << s << ": " << apoiomesa::mao(*d, s);
        anterior = i;
      }
    }
    EXPECT_EQ(dadas, m.jogadores * m.cada);
    const int o = d->quemsai();
    EXPECT_GE(o, 1);
    EXPECT_LE(o, m.jogadores);
    EXPECT_EQ(o, d->pedra[27]->dono);
    const tpedradomino* branco = d->pedra[0];
    if (m.jogadores == 3) {
      EXPECT_TRUE(branco->isHidden());
      EXPECT_EQ(branco->dono, -1);
      EXPECT_EQ(branco->parentWidget(), d->areamesa());
      EXPECT_FALSE(branco->tabstop());
    } else {
      EXPECT_FALSE(branco->isHidden());
      EXPECT_GE(branco->dono, 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jogadores, Distribui,
                         ::testing::Values(mesa{2, 14}, mesa{3, 9}, mesa{4, 7}),
                         [](const ::testing::TestParamInfo<mesa>& i) {
                           return std::to_string(i.param.jogadores) + "_jogadores";
                         });

TEST_F(Baralho, AfterThreePlayersTheDoubleBlankComesBack) {
  cria(edicao::zumbar, 3);
  d->embaralha();
  d->distribui();
  ASSERT_TRUE(d->pedra[0]->isHidden());
  d->jogadores = 2;
  d->embaralha();
  EXPECT_TRUE(d->pedra[0]->isHidden());
  d->distribui();
  EXPECT_FALSE(d->pedra[0]->isHidden());
  EXPECT_EQ(d->confere(), "");
}

TEST_F(Baralho, FixedSeedReplaysAndEverySeedingMovesOn) {
  cria(edicao::zumbar, 4);
  tdomino::sementefixa(42);
  d->embaralha();
  d->distribui();
  const std::string primeira = apoiomesa::mao(*d, 1);
  d->embaralha();
  d->distribui();
  EXPECT_NE(apoiomesa::mao(*d, 1), primeira);
  tdomino::sementefixa(42);
  d->embaralha();
  d->distribui();
  EXPECT_EQ(apoiomesa::mao(*d, 1), primeira);
}

TEST_F(Baralho, PlayerCountsTheDealCannotServeLeaveTheTableAlone) {
  apoio::pastaclipes clipes({"mexe2.wav", "dom3.wav"});
  for (int n : {0, 5, -1}) {
    cria(edicao::zumbar, n);
    d->embaralha();
    mplib::limpadiario();
    d->distribui();
    EXPECT_TRUE(mplib::enfileirados().empty());
    for (const tpedradomino* t : d->pedra) EXPECT_EQ(t->dono, -1);
  }
}

// Each tile that may be dealt goes to each seat equally often: the chi-square of every tile's
// counts over the seats stays within what chance gives. A draw that falls below the first
// dealable index and is moved onto it would give the tile (0,1) twice the chances with three
// players, and its chi-square would be far beyond the bound.
TEST_F(Baralho, EveryTileGoesToEverySeatAsOften) {
  for (int n : {2, 3, 4}) {
    SCOPED_TRACE(std::to_string(n) + " players");
    cria(edicao::zumbar, n);
    tdomino::sementefixa(1000u * n);
    const int rodadas = 1500;
    std::array<std::array<int, 5>, 28> contas{};
    for (int r = 0; r < rodadas; ++r) {
      d->embaralha();
      d->distribui();
      for (int k = 0; k < 28; ++k)
        if (d->pedra[k]->dono >= 1) ++contas[k][d->pedra[k]->dono];
    }
    const int primeira = n == 3 ? 1 : 0;
    EXPECT_EQ(contas[0][1] + contas[0][2] + contas[0][3] + contas[0][4], n == 3 ? 0 : rodadas);
    double pior = 0;
    int qual = -1;
    for (int k = primeira; k < 28; ++k) {
      const double esperado = static_cast<double>(rodadas) / n;
      double chi = 0;
      for (int s = 1; s <= n; ++s) chi += std::pow(contas[k][s] - esperado, 2) / esperado;
      if (chi > pior) {
        pior = chi;
        qual = k;
      }
    }
    // With 3 degrees of freedom at most, 25 is passed by chance about once in 30,000 tiles.
    EXPECT_LT(pior, 25.0) << "tile " << qual << " seat counts " << contas[qual][1] << " "
                          << contas[qual][2] << " " << contas[qual][3] << " " << contas[qual][4];
  }
}

// The shuffle hides the seats; the hand tile that had the focus must not pass it on to another
// hidden tile, which would read itself aloud in the middle of the shuffle.
TEST_F(Baralho, HidingTheSeatsHandsTheFocusToNobody) {
  cria(edicao::zumbar, 2);
  mostra();
  d->embaralha();
  d->distribui();
  for (tpedradomino* t : d->pedra) t->Mute = true;
  d->jogador[1]->pedra(2)->setFocus();
  ASSERT_TRUE(d->jogador[1]->pedra(2)->hasFocus());
  mplib::limpadiario();
  d->embaralha();
  for (const auto& r : mplib::diario()) EXPECT_NE(r.t, mplib::registro::embutido) << r.nome;
  EXPECT_EQ(qobject_cast<tpedradomino*>(QApplication::focusWidget()), nullptr);
}

}  // namespace
