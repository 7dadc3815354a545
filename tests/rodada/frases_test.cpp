// What the round flow says and scores, position by position: the opening, the moves, the end of
// a round, the points and the reports, heard through the journal of the sound queue.

#include <gtest/gtest.h>

#include <QTimer>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoiorodada.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

using rodadateste::frase;
using rodadateste::pedrade;

namespace {

// Both editions say the same things; they differ in the turn flag.
class frases : public rodadateste::mesaedicao {
 protected:
  // Seats named in order, hands dealt as written, the journal cleared for the opening.
  void monta(const std::vector<std::string>& nomes, const std::vector<std::string>& maos) {
    d = rodadateste::mesaativa(GetParam(), nomes);
    d->OnTerminateRodada = [this](tdomino*) { ++rodadas; };
    d->OnTerminatejogo = [this](tdomino*) { ++partidas; };
    d->arrumamaos(maos);
    mplib::esperacalado();
    mplib::limpadiario();
  }

  // The human's move as the window makes it: the focused tile, then the computers answer.
  void joga(const std::string& pedra, int ponta = -1) {
    rodadateste::jogaquieto(*d, pedrade(*d, pedra), ponta);
    d->jogamaquinas();
  }

  bool zumbar() const { return GetParam() == edicao::zumbar; }

  int rodadas = 0;
  int partidas = 0;
};

TEST_P(frases, HumanoTemACarrocaDeSeis) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"6-6 0-0 1-1", "6-5 0-1", "2-3 0-2", "6-4 4-4"});
  d->saida();
  // The opener's sentence comes before the knock of its tile; every answer after its own knock.
  EXPECT_EQ(ouve(), (frase{"quemsai.wav", "bambu.wav",    "namesa.wav", "6.wav",      "e.wav",
                           "6.wav",       "dom2.wav",     "dom2.wav",   "dardo.wav",  "namesa.wav",
                           "5.wav",       "e.wav",        "6.wav",      "jabuti.wav", "boo.wav",
                           "dom2.wav",    "pipoca.wav",   "namesa.wav", "5.wav",      "e.wav",
                           "4.wav",       "namesaha.wav", "5.wav",      "e.wav",      "4.wav"}));
  EXPECT_EQ(d->ponta1, 5);
  EXPECT_EQ(d->ponta2, 4);
  EXPECT_EQ(d->jogador[1]->npedras, 2);
  EXPECT_EQ(d->namesa, 3);
  EXPECT_EQ(d->suavez, zumbar());
  EXPECT_EQ(d->confere(), "");
}

TEST_P(frases, UltimoAssentoAbreENinguemResponde) {
  monta({"bambu", "dardo", "jabuti"}, {"0-0 1-2", "1-1 2-3", "6-6 3-4"});
  d->saida();
  EXPECT_EQ(ouve(), (frase{"jabuti.wav", "namesa.wav", "6.wav", "e.wav", "6.wav", "dom2.wav",
                           "namesaha.wav", "6.wav", "e.wav", "6.wav"}));
  EXPECT_EQ(d->namesa, 1);
  EXPECT_EQ(d->jogador[2]->npedras, 2);
  EXPECT_EQ(d->suavez, zumbar());
}

TEST_P(frases, ComputadorBateAntesDosOutros) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"3-1 0-0", "6-6 1-2", "6-3 5-5", "6-4 4-4"});
  d->saida();
  EXPECT_EQ(ouve(), (frase{"dardo.wav",    "namesa.wav", "6.wav",      "e.wav", "6.wav", "dom2.wav",
                           "dom2.wav",     "jabuti.wav", "namesa.wav", "3.wav", "e.wav", "6.wav",
                           "dom2.wav",     "pipoca.wav", "namesa.wav", "3.wav", "e.wav", "4.wav",
                           "namesaha.wav", "3.wav",      "e.wav",      "4.wav"}));
  joga("3-1");
  // Seats 3 and 4 do not play after seat 2 has played out; the ends come before the score.
  EXPECT_EQ(ouve(),
            (frase{"dom2.wav",     "bambu.wav", "namesa.wav", "1.wav", "e.wav",     "4.wav",
                   "dom2.wav",     "dardo.wav", "namesa.wav", "2.wav", "e.wav",     "4.wav",
                   "namesaha.wav", "2.wav",     "e.wav",      "4.wav", "dardo.wav", "bateucom.wav",
                   "1.wav",        "e.wav",     "2.wav"}));
  EXPECT_EQ(d->jogador[2]->pontos(), 1);
  EXPECT_EQ(d->jogador[3]->npedras, 1);
  EXPECT_EQ(d->jogador[4]->npedras, 1);
  EXPECT_EQ(d->placar, QStringList{"dardo bateu."});
  EXPECT_EQ(rodadas, 1);
  EXPECT_EQ(partidas, 0);
  EXPECT_FALSE(d->fimdepartida);
}

struct batida {
  const char* caso;
  std::vector<std::string> maos;
  std::vector<std::string> lances;  // the human's tiles, one per move
  int pontosantes;
  frase ultimo;  // what the last move says
  int pontos;
  QStringList placar;
  int rodadas;
  int partidas;
};

class humanobate : public frases {};

TEST_P(humanobate, PontosDaBatida) {
  const batida casos[] = {
      // Both ends show 6 after the last tile: 2 points.
      {"pontasiguais",
       {"6-2 4-6", "6-6 2-4 0-0"},
       {"6-2", "4-6"},
       0,
       {"dom2.wav", "bambu.wav", "namesa.wav", "6.wav", "e.wav", "6.wav", "namesaha.wav", "6.wav",
        "e.wav", "6.wav", "bambu.wav", "bateucom.wav", "4.wav", "e.wav", "6.wav"},
       2,
       {"bambu bateu."},
       1,
       0},
      // Ends 2 and 6: 1 point; the last tile is said as the set holds it, (2, 6).
      {"pontasdiferentes",
       {"6-2", "6-6 0-0"},
       {"6-2"},
       0,
       {"dom2.wav", "bambu.wav", "namesa.wav", "2.wav", "e.wav", "6.wav", "namesaha.wav", "2.wav",
        "e.wav", "6.wav", "bambu.wav", "bateucom.wav", "2.wav", "e.wav", "6.wav"},
       1,
       {"bambu bateu."},
       1,
       0},
      // From 3 points a round worth 2 ends the match at 5.
      {"venceapartida",
       {"6-2 4-6", "6-6 2-4 0-0"},
       {"6-2", "4-6"},
       3,
       {"dom2.wav", "bambu.wav", "namesa.wav", "6.wav", "e.wav", "6.wav", "namesaha.wav", "6.wav",
        "e.wav", "6.wav", "bambu.wav", "bateucom.wav", "4.wav", "e.wav", "6.wav", "vencedor.wav",
        "bambu.wav", "palmas.wav"},
       5,
       {"bambu bateu.", "** bambu Venceu a partida. **"},
       0,
       1},
  };
  for (const batida& c : casos) {
    SCOPED_TRACE(c.caso);
    rodadas = partidas = 0;
    monta({"bambu", "dardo"}, c.maos);
    rodadateste::pontua(*d, {c.pontosantes, 0});
    d->saida();
    for (const std::string& p : c.lances) {
      ouve();
      joga(p);
      EXPECT_EQ(d->confere(), "");
    }
    EXPECT_EQ(ouve(), c.ultimo);
    EXPECT_EQ(d->jogador[1]->npedras, 0);
    EXPECT_EQ(d->jogador[1]->pontos(), c.pontos);
    EXPECT_EQ(d->jogador[2]->pontos(), 0);
    EXPECT_EQ(d->placar, c.placar);
    EXPECT_EQ(rodadas, c.rodadas);
    EXPECT_EQ(partidas, c.partidas);
    EXPECT_EQ(d->fimdepartida, c.partidas == 1);
  }
}

struct trancada {
  const char* caso;
  std::vector<std::string> nomes;
  std::vector<std::string> maos;
  std::string lance;  // the human's focused tile: it fits no end
  frase fim;
  std::vector<int> pontos;
  QStringList placar;
};

class rodadatrancada : public frases {};

TEST_P(rodadatrancada, MenorSomaGanhaEEmpateAnula) {
  const trancada casos[] = {
      {"humanoganha",
       {"bambu", "dardo"},
       {"0-0", "6-6 1-1"},
       "0-0",
       {"bambu.wav", "boo.wav", "dardo.wav", "boo.wav", "namesaha.wav", "6.wav", "e.wav", "6.wav",
        "bambu.wav", "gpontos.wav"},
       {1, 0},
       {"bambu Ganhou por pontos."}},
      {"computadorganha",
       {"bambu", "dardo"},
       {"5-5", "6-6 0-1"},
       "5-5",
       {"bambu.wav", "boo.wav", "dardo.wav", "boo.wav", "namesaha.wav", "6.wav", "e.wav", "6.wav",
        "dardo.wav", "gpontos.wav"},
       {0, 1},
       {"dardo Ganhou por pontos."}},
      {"empateanula",
       {"bambu", "dardo"},
       {"0-2", "6-6 1-1"},
       "0-2",
       {"bambu.wav", "boo.wav", "dardo.wav", "boo.wav", "namesaha.wav", "6.wav", "e.wav", "6.wav",
        "anula.wav"},
       {0, 0},
       {"ANULADA por empate."}},
      // Seats 2 and 3 share the lowest sum; the human's higher sum does not matter.
      {"empatedecomputadores",
       {"bambu", "dardo", "jabuti"},
       {"5-5", "0-2", "6-6 1-1"},
       "5-5",
       {"bambu.wav", "boo.wav", "dardo.wav", "boo.wav", "jabuti.wav", "boo.wav", "namesaha.wav",
        "6.wav", "e.wav", "6.wav", "anula.wav"},
       {0, 0, 0},
       {"ANULADA por empate."}},
  };
  for (const trancada& c : casos) {
    SCOPED_TRACE(c.caso);
    rodadas = partidas = 0;
    monta(c.nomes, c.maos);
    d->saida();
    ouve();
    // Enter on a tile that fits no end is the pass.
    joga(c.lance);
    EXPECT_EQ(ouve(), c.fim);
    for (int s = 1; s <= d->jogadores; ++s) EXPECT_EQ(d->jogador[s]->pontos(), c.pontos[s - 1]);
    EXPECT_EQ(d->jogador[1]->npedras, 1);
    EXPECT_EQ(d->placar, c.placar);
    EXPECT_EQ(rodadas, 1);
    EXPECT_EQ(partidas, 0);
  }
}

TEST_P(frases, PassarComUmaPontaQueAPedraNaoTem) {
  monta({"bambu", "dardo"}, {"6-2 4-6", "6-6 2-4 0-0"});
  d->saida();
  ouve();
  // 6-2 asked on an end 5 that is not open: a pass, and the computer plays.
  joga("6-2", 5);
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "boo.wav", "dardo.wav", "boo.wav", "namesaha.wav", "6.wav",
                           "e.wav", "6.wav"}));
  EXPECT_EQ(d->jogador[1]->npedras, 2);
  EXPECT_EQ(rodadas, 0);
}

TEST_P(frases, PedraDeComputadorEmFocoNaoEJogada) {
  monta({"bambu", "dardo"}, {"6-2 4-5", "6-6 6-4 0-0"});
  d->saida();
  ouve();
  joga("6-4");
  EXPECT_EQ(d->jogador[2]->npedras, 1);  // the computer's own move, not the human's
  EXPECT_EQ(d->jogador[1]->npedras, 2);
  const frase f = ouve();
  ASSERT_GE(f.size(), 2u);
  EXPECT_EQ(f[0], "bambu.wav");
  EXPECT_EQ(f[1], "boo.wav");
}

TEST_P(frases, SemPedraEmFocoEPasse) {
  monta({"bambu", "dardo"}, {"6-2 4-6", "6-6 0-0 1-1"});
  d->saida();
  ouve();
  rodadateste::jogaquieto(*d, nullptr, -1);
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "boo.wav"}));
  EXPECT_EQ(d->jogador[1]->npedras, 2);
}

TEST_P(frases, RelatoDasPontasAntesDaAberturaNadaDiz) {
  monta({"bambu", "dardo"}, {"6-2", "6-6"});
  d->falapontas();
  EXPECT_EQ(ouve(), frase{});
  d->saida();
  ouve();
  d->falapontas();
  EXPECT_EQ(ouve(), (frase{"namesaha.wav", "6.wav", "e.wav", "6.wav"}));
}

TEST_P(frases, RelatoDasPedrasComAsFormasDosNumeros) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"", "0-0", "0-1 0-2", "0-3 0-4 0-5"});
  d->falapedras();
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "tem.wav", "0a.wav", "pedras.wav", "dardo.wav", "tem.wav",
                           "1a.wav", "pedra.wav", "jabuti.wav", "tem.wav", "2a.wav", "pedras.wav",
                           "pipoca.wav", "tem.wav", "3n.wav", "pedras.wav"}));
  // Two players before anyone has played: the largest hands.
  std::string a, b;
  for (int k = 0; k < 28; ++k) {
    const std::string p =
        std::to_string(d->pedra[k]->valor1()) + "-" + std::to_string(d->pedra[k]->valor2()) + " ";
    (k < 14 ? a : b) += p;
  }
  monta({"bambu", "dardo"}, {a, b});
  d->falapedras();
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "tem.wav", "14n.wav", "pedras.wav", "dardo.wav", "tem.wav",
                           "14n.wav", "pedras.wav"}));
}

TEST_P(frases, RelatoDosPontosSempreNaFormaN) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"6-6", "", "", ""});
  const int pontos[] = {0, 1, 2, 5};
  rodadateste::pontua(*d, {pontos, pontos + 4});
  d->falapontos();
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "tem.wav", "0n.wav", "pontos.wav", "dardo.wav", "tem.wav",
                           "1n.wav", "ponto.wav", "jabuti.wav", "tem.wav", "2n.wav", "pontos.wav",
                           "pipoca.wav", "tem.wav", "5n.wav", "pontos.wav"}));
}

TEST_P(frases, AnuncioDosVencedores) {
  monta({"bambu", "dardo", "jabuti", "pipoca"}, {"6-6", "", "", ""});
  struct caso {
    std::vector<int> pontos;
    frase ouvida;
  };
  const caso casos[] = {
      {{0, 0, 4, 0}, {"vencedor.wav", "jabuti.wav", "palmas.wav"}},
      // Reached with a round worth 2 from 3, the others close behind.
      {{3, 5, 1, 2}, {"vencedor.wav", "dardo.wav", "palmas.wav"}},
      {{3, 3, 3, 4}, {"vencedor.wav", "pipoca.wav", "palmas.wav"}},
      // Nobody has won: nothing is said rather than a sentence with no name.
      {{0, 3, 0, 0}, {}},
  };
  for (const caso& c : casos) {
    rodadateste::pontua(*d, c.pontos);
    d->falavencedor();
    EXPECT_EQ(ouve(), c.ouvida);
  }
}

INSTANTIATE_TEST_SUITE_P(rodada, frases, ::testing::Values(edicao::zumbar, edicao::zumbarino));
INSTANTIATE_TEST_SUITE_P(rodada, humanobate, ::testing::Values(edicao::zumbar, edicao::zumbarino));
INSTANTIATE_TEST_SUITE_P(rodada, rodadatrancada,
                         ::testing::Values(edicao::zumbar, edicao::zumbarino));

}  // namespace
