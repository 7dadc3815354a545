// Whose turn it is: the turn flag of the later edition, moves asked for inside the waits of
// another move, and the mouse path.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoiorodada.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

using rodadateste::focaquieto;
using rodadateste::frase;
using rodadateste::pedrade;

namespace {

class vez : public rodadateste::mesaedicao {
 protected:
  void monta(const std::vector<std::string>& nomes, const std::vector<std::string>& maos) {
    d = rodadateste::mesaativa(GetParam(), nomes);
    d->arrumamaos(maos);
    d->saida();
    mplib::esperacalado();
    mplib::limpadiario();
  }

  int conta(const frase& f, const std::string& clipe) {
    return static_cast<int>(std::count(f.begin(), f.end(), clipe));
  }

  // Runs acao at the first event processed from now on: inside the next wait for the voice.
  void dentrodaespera(std::function<void()> acao) { QTimer::singleShot(0, d.get(), acao); }

  bool zumbar() const { return GetParam() == edicao::zumbar; }
};

TEST_P(vez, BandeiraDaVez) {
  monta({"bambu", "dardo"}, {"6-2 4-6 0-0", "6-6 2-4 1-1 3-3"});
  EXPECT_EQ(d->suavez, zumbar());
  rodadateste::jogaquieto(*d, pedrade(*d, "6-2"), -1);
  EXPECT_FALSE(d->suavez);
  d->jogamaquinas();
  EXPECT_EQ(d->suavez, zumbar());
  // The later edition keeps a move out while it is not the human's turn; the earlier one takes
  // it at any moment.
  d->suavez = false;
  ouve();
  rodadateste::jogaquieto(*d, pedrade(*d, "4-6"), -1);
  if (zumbar()) {
    EXPECT_EQ(d->jogador[1]->npedras, 2);
    EXPECT_EQ(ouve(), frase{});
  } else {
    EXPECT_EQ(d->jogador[1]->npedras, 1);
    EXPECT_EQ(ouve(), (frase{"dom2.wav", "bambu.wav", "namesa.wav", "6.wav", "e.wav", "6.wav"}));
  }
  EXPECT_EQ(d->confere(), "");
}

TEST_P(vez, JogadaDentroDaEsperaDeOutraJogadaERecusada) {
  monta({"bambu", "dardo"}, {"6-2 4-6 0-0", "6-6 2-4 1-1 3-3"});
  // A second Enter while the first tile's knock is still to be heard.
  dentrodaespera([this] {
    rodadateste::jogaquieto(*d, pedrade(*d, "4-6"), -1);
    d->jogamaquinas();
  });
  rodadateste::jogaquieto(*d, pedrade(*d, "6-2"), -1);
  d->jogamaquinas();
  const frase f = ouve();
  EXPECT_EQ(conta(f, "bambu.wav"), 1);
  EXPECT_EQ(conta(f, "dardo.wav"), 1);
  EXPECT_EQ(d->jogador[1]->npedras, 2);
  EXPECT_EQ(pedrade(*d, "4-6")->dono, 1);
  EXPECT_EQ(d->ponta1, 4);  // 6-2 on the 6, then the computer's 2-4 on the 2
  EXPECT_EQ(d->ponta2, 6);
  EXPECT_EQ(d->confere(), "");
}

TEST_P(vez, JogadaDuranteOFimDaRodadaERecusada) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"3-1 0-0", "6-6 1-2", "6-3 5-5", "6-4 4-4"});
  int rodadas = 0;
  bool vezaofim = true;
  d->OnTerminateRodada = [&](tdomino* t) {
    ++rodadas;
    vezaofim = t->suavez;
    // The human presses Enter again while the score is being announced, before the next shuffle.
    dentrodaespera([this] {
      rodadateste::jogaquieto(*d, pedrade(*d, "0-0"), -1);
      d->jogamaquinas();
    });
    t->novarodada();
  };
  rodadateste::jogaquieto(*d, pedrade(*d, "3-1"), -1);
  d->jogamaquinas();
  mplib::esperacalado();
  EXPECT_EQ(rodadas, 1);
  if (zumbar()) {
    EXPECT_FALSE(vezaofim);
  }
  // Only the round that really ended has been scored, and the next round is a whole new deal.
  EXPECT_EQ(d->placar, QStringList{"dardo bateu."});
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(d->jogador[s]->pontos(), s == 2 ? 1 : 0);
  EXPECT_GE(d->namesa, 1);
  int namao = 0;
  for (int s = 1; s <= 4; ++s) namao += d->jogador[s]->npedras;
  EXPECT_EQ(namao + d->namesa, 28);
  EXPECT_EQ(d->confere(), "");
  EXPECT_EQ(d->suavez, zumbar());
}

// Once the match is won nothing more is played on its table: a key or a click that arrives while
// the play-again window is answered or the window closes (the earlier edition keeps no turn
// flag) would otherwise play on, end a round that does not count and end the match again.
TEST_P(vez, NadaSeJogaDepoisDoFimDaPartida) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"3-1 0-0", "6-6 1-2", "6-3 5-5", "6-4 4-4"});
  rodadateste::pontua(*d, {0, 3, 0, 0});
  int fins = 0;
  d->OnTerminatejogo = [&](tdomino*) { ++fins; };
  d->OnTerminateRodada = [](tdomino* t) { t->novarodada(); };
  rodadateste::jogaquieto(*d, pedrade(*d, "3-1"), -1);
  d->jogamaquinas();
  mplib::esperacalado();
  ASSERT_EQ(fins, 1);
  ASSERT_TRUE(d->fimdepartida);
  const QStringList placar = d->placar;
  int namao = 0;
  for (int s = 1; s <= 4; ++s) namao += d->jogador[s]->npedras;
  const int namesa = d->namesa;
  ouve();
  d->suavez = true;  // even a turn flag left set lets nothing through
  for (int i = 0; i < 3; ++i) {
    rodadateste::jogaquieto(*d, pedrade(*d, "0-0"), -1);
    d->jogamaquinas();
    d->clicapedra(d->areamesa()->findChild<tpedradomino*>());
  }
  mplib::esperacalado();
  EXPECT_EQ(fins, 1);
  EXPECT_EQ(d->placar, placar) << d->placar.join('|').toStdString();
  int depois = 0;
  for (int s = 1; s <= 4; ++s) depois += d->jogador[s]->npedras;
  EXPECT_EQ(depois, namao);
  EXPECT_EQ(d->namesa, namesa);
  EXPECT_TRUE(ouve().empty());
}

TEST_P(vez, CliqueNaMesa) {
  // Ends 6 and 6 after the opening; the human holds 6-3 and 6-5, the computer only passes.
  monta({"bambu", "dardo"}, {"6-3 6-5 0-1 3-4", "6-6 0-0 2-2"});
  for (tpedradomino* t : d->pedra) t->Mute = true;
  tpedradomino* seis = pedrade(*d, "6-6");
  // No hand tile focused yet in this round: nothing.
  pedrafocada = nullptr;
  d->clicapedra(seis);
  EXPECT_EQ(d->jogador[1]->npedras, 4);
  // A computer's tile: nothing, and the focus stays.
  focaquieto(pedrade(*d, "0-1"));
  d->clicapedra(pedrade(*d, "0-0"));
  EXPECT_EQ(QApplication::focusWidget(), pedrade(*d, "0-1"));
  // A hand tile: it takes the focus, nothing is played.
  d->clicapedra(pedrade(*d, "6-3"));
  EXPECT_EQ(QApplication::focusWidget(), pedrade(*d, "6-3"));
  EXPECT_EQ(pedrafocada, pedrade(*d, "6-3"));
  EXPECT_EQ(d->jogador[1]->npedras, 4);
  // A table tile that carries ponta1: the chosen tile goes there and the computer answers.
  ouve();
  d->clicapedra(seis);
  EXPECT_EQ(d->jogador[1]->npedras, 3);
  EXPECT_EQ(d->ponta1, 3);
  EXPECT_EQ(d->ponta2, 6);
  const frase f = ouve();
  EXPECT_EQ(conta(f, "dardo.wav"), 1);
  // The double six carries 6, now only ponta2: the tile goes on that end.
  pedrafocada = pedrade(*d, "6-5");
  d->clicapedra(seis);
  EXPECT_EQ(d->ponta1, 3);
  EXPECT_EQ(d->ponta2, 5);
  // A table tile that carries neither end: nothing.
  pedrafocada = pedrade(*d, "0-1");
  d->clicapedra(seis);
  EXPECT_EQ(d->jogador[1]->npedras, 2);
  EXPECT_EQ(d->confere(), "");
}

TEST_P(vez, CliqueDentroDaEsperaDeOutraJogadaERecusado) {
  monta({"bambu", "dardo"}, {"6-3 6-5 0-1 3-4", "6-6 0-0 2-2"});
  dentrodaespera([this] {
    pedrafocada = pedrade(*d, "6-5");
    d->clicapedra(pedrade(*d, "6-6"));
  });
  rodadateste::jogaquieto(*d, pedrade(*d, "6-3"), -1);
  d->jogamaquinas();
  EXPECT_EQ(d->jogador[1]->npedras, 3);
  EXPECT_EQ(pedrade(*d, "6-5")->dono, 1);
  EXPECT_EQ(conta(ouve(), "bambu.wav"), 1);
  EXPECT_EQ(d->confere(), "");
}

TEST_P(vez, CliqueDoRatoChegaAMesa) {
  monta({"bambu", "dardo"}, {"6-3 6-5 0-1 3-4", "6-6 0-0 2-2"});
  for (tpedradomino* t : d->pedra) t->Mute = true;
  // The mouse as the player uses it: the tile of the hand, then the double six on the table.
  QTest::mouseClick(pedrade(*d, "6-5"), Qt::LeftButton);
  EXPECT_EQ(pedrafocada, pedrade(*d, "6-5"));
  QTest::mouseClick(pedrade(*d, "6-6"), Qt::LeftButton);
  EXPECT_EQ(pedrade(*d, "6-5")->dono, 0);
  EXPECT_EQ(d->ponta1, 5);
  EXPECT_EQ(d->jogador[1]->npedras, 3);
  EXPECT_EQ(d->confere(), "");
}

TEST_P(vez, CliqueForaDaVez) {
  monta({"bambu", "dardo"}, {"6-3 6-5 0-1", "6-6 0-0 2-2"});
  for (tpedradomino* t : d->pedra) t->Mute = true;
  pedrafocada = pedrade(*d, "6-3");
  d->suavez = false;
  d->clicapedra(pedrade(*d, "6-6"));
  // The earlier edition has no turn flag: the click plays whenever it comes.
  EXPECT_EQ(d->jogador[1]->npedras, zumbar() ? 3 : 2);
  EXPECT_EQ(d->confere(), "");
}

INSTANTIATE_TEST_SUITE_P(rodada, vez, ::testing::Values(edicao::zumbar, edicao::zumbarino));

}  // namespace
