// Four in pairs, seats 1 and 3 against 2 and 4: the round won by either partner scores for the
// pair, the pair reaching 4 points wins the match, and the log and the reports name the pair.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <random>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoiorodada.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "texto.h"

using rodadateste::frase;
using rodadateste::pedrade;

namespace {

const std::vector<std::string> quatro = {"bambu", "dardo", "jabuti", "pipoca"};

class duplas : public rodadateste::mesaedicao {
 protected:
  // Four seats named in order, in pairs or not, hands dealt as written, the journal cleared.
  void monta(const std::vector<std::string>& maos, bool pares = true) {
    d = rodadateste::mesaativa(GetParam(), quatro);
    d->duplas = pares;
    d->OnTerminateRodada = [this](tdomino*) { ++rodadas; };
    d->OnTerminatejogo = [this](tdomino*) { ++partidas; };
    d->arrumamaos(maos);
    mplib::esperacalado();
    mplib::limpadiario();
  }
  void pontos(const std::vector<int>& p) { rodadateste::pontua(*d, p); }
  std::vector<int> pontos() const {
    std::vector<int> p;
    for (int s = 1; s <= 4; ++s) p.push_back(d->jogador[s]->pontos());
    return p;
  }
  void joga(const std::string& pedra, int ponta = -1) {
    rodadateste::jogaquieto(*d, pedrade(*d, pedra), ponta);
    d->jogamaquinas();
  }
  // What the round's end said: everything after the report of the ends.
  static frase fim(const frase& f) {
    for (std::size_t i = f.size(); i-- > 0;)
      if (f[i] == "namesaha.wav") return frase(f.begin() + static_cast<long>(i) + 4, f.end());
    return f;
  }

  int rodadas = 0;
  int partidas = 0;
};

// Seat 2 opens; seats 3 and 4 answer; the human lays 3-5 and seat 3, the human's partner, plays
// its last tile, 5-5, before seats 4 and 2 could.
const std::vector<std::string> parceirobate = {"3-5 0-0", "6-6 1-2", "6-3 5-5", "6-4 4-4"};

TEST_P(duplas, ARodadaDoParceiroContaParaADupla) {
  struct caso {
    const char* nome;
    std::vector<int> antes, depois;
    frase fim;
    QStringList placar;
    int rodadas, partidas;
  };
  const caso casos[] = {
      {"primeiroponto",
       {0, 0, 0, 0},
       {1, 0, 1, 0},
       {"jabuti.wav", "bateucom.wav", "5.wav", "e.wav", "5.wav", "dupla.wav", "bambu.wav", "e.wav",
        "jabuti.wav", "tem.wav", "1n.wav", "ponto.wav"},
       {"jabuti bateu. A dupla de bambu e jabuti tem 1 ponto."},
       1,
       0},
      // The pair at 3 reaches 4: the match is the pair's, both partners are winners.
      {"fimdapartida",
       {3, 2, 3, 2},
       {4, 2, 4, 2},
       {"jabuti.wav", "bateucom.wav", "5.wav", "e.wav", "5.wav", "dupla.wav", "bambu.wav", "e.wav",
        "jabuti.wav", "tem.wav", "4n.wav", "pontos.wav", "vencedup.wav", "bambu.wav", "e.wav",
        "jabuti.wav", "palmas.wav"},
       {"jabuti bateu. A dupla de bambu e jabuti tem 4 pontos.",
        "** A dupla de bambu e jabuti Venceu a partida. **"},
       0,
       1},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    rodadas = partidas = 0;
    monta(parceirobate);
    pontos(c.antes);
    d->saida();
    ouve();
    joga("3-5");
    EXPECT_EQ(d->jogador[3]->npedras, 0);
    EXPECT_EQ(fim(ouve()), c.fim);
    EXPECT_EQ(pontos(), c.depois);
    EXPECT_EQ(d->placar, c.placar);
    EXPECT_EQ(rodadas, c.rodadas);
    EXPECT_EQ(partidas, c.partidas);
    EXPECT_EQ(d->fimdepartida, c.partidas == 1);
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(d->jogador[s]->venceu(), c.partidas == 1 && s % 2 == 1);
  }
}

// What the voice says in pairs, as the status line and the history show it: one line for the
// round's winner, one for the pair's points, one for the winning pair, one a pair for F6.
TEST_P(duplas, AsFrasesDaDuplaEmTexto) {
  monta(parceirobate);
  pontos({3, 2, 3, 2});
  d->saida();
  ouve();
  joga("3-5");
  ouve();
  d->falapontos();
  ouve();
  const QStringList h = texto::historico();
  const QStringList fim = {QString::fromUtf8("jabuti bateu com cinco e cinco"),
                           QString::fromUtf8("a dupla de bambu e jabuti tem quatro pontos"),
                           QString::fromUtf8("a dupla vencedora é bambu e jabuti"),
                           QString::fromUtf8("a dupla de bambu e jabuti tem quatro pontos"),
                           QString::fromUtf8("a dupla de dardo e pipoca tem dois pontos")};
  ASSERT_GE(h.size(), fim.size());
  EXPECT_EQ(h.mid(h.size() - fim.size()), fim) << h.join('|').toStdString();
  texto::limpa();
}

// The same round without pairs is as it always was: seat 3 alone scores and wins.
TEST_P(duplas, SemDuplasOAssentoMarcaSozinho) {
  monta(parceirobate, false);
  pontos({3, 2, 3, 2});
  d->saida();
  ouve();
  joga("3-5");
  EXPECT_EQ(fim(ouve()), (frase{"jabuti.wav", "bateucom.wav", "5.wav", "e.wav", "5.wav",
                                "vencedor.wav", "jabuti.wav", "palmas.wav"}));
  EXPECT_EQ(pontos(), (std::vector<int>{3, 2, 4, 2}));
  EXPECT_EQ(d->placar, (QStringList{"jabuti bateu.", "** jabuti Venceu a partida. **"}));
  EXPECT_EQ(partidas, 1);
  d->falapontos();
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "tem.wav", "3n.wav", "pontos.wav", "dardo.wav", "tem.wav",
                           "2n.wav", "pontos.wav", "jabuti.wav", "tem.wav", "4n.wav", "pontos.wav",
                           "pipoca.wav", "tem.wav", "2n.wav", "pontos.wav"}));
}

// A blocked round: the seat with the lowest pips wins it, as ever, and its pair scores; a tie for
// the lowest annuls the round, even between partners.
TEST_P(duplas, RodadaTrancadaPelaMenorSoma) {
  struct caso {
    const char* nome;
    std::vector<std::string> maos;
    frase fim;
    std::vector<int> pontos;
    QStringList placar;
  };
  const caso casos[] = {
      {"quartoassento",
       {"5-5", "6-6 1-1", "3-3", "0-1"},
       {"pipoca.wav", "gpontos.wav", "dupla.wav", "dardo.wav", "e.wav", "pipoca.wav", "tem.wav",
        "1n.wav", "ponto.wav"},
       {0, 1, 0, 1},
       {"pipoca Ganhou por pontos. A dupla de dardo e pipoca tem 1 ponto."}},
      {"humano",
       {"0-0", "6-6 1-1", "3-3", "0-1"},
       {"bambu.wav", "gpontos.wav", "dupla.wav", "bambu.wav", "e.wav", "jabuti.wav", "tem.wav",
        "1n.wav", "ponto.wav"},
       {1, 0, 1, 0},
       {"bambu Ganhou por pontos. A dupla de bambu e jabuti tem 1 ponto."}},
      {"empatedeparceiros",
       {"5-5", "6-6 0-2", "3-3", "1-1"},
       {"anula.wav"},
       {0, 0, 0, 0},
       {"ANULADA por empate."}},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    rodadas = partidas = 0;
    monta(c.maos);
    d->saida();
    ouve();
    joga(c.maos[0]);  // fits no end: the human passes
    EXPECT_EQ(fim(ouve()), c.fim);
    EXPECT_EQ(pontos(), c.pontos);
    EXPECT_EQ(d->placar, c.placar);
    EXPECT_EQ(rodadas, 1);
    EXPECT_EQ(partidas, 0);
  }
}

TEST_P(duplas, PontosEVencedoresPorDupla) {
  monta({"6-6", "", "", ""});
  pontos({2, 1, 2, 1});
  d->falapontos();
  EXPECT_EQ(ouve(), (frase{"dupla.wav", "bambu.wav", "e.wav", "jabuti.wav", "tem.wav", "2n.wav",
                           "pontos.wav", "dupla.wav", "dardo.wav", "e.wav", "pipoca.wav", "tem.wav",
                           "1n.wav", "ponto.wav"}));
  pontos({3, 5, 3, 5});
  d->falavencedor();
  EXPECT_EQ(ouve(), (frase{"vencedup.wav", "dardo.wav", "e.wav", "pipoca.wav", "palmas.wav"}));
  // The tiles in hand are still every seat's own.
  d->falapedras();
  EXPECT_EQ(ouve(), (frase{"bambu.wav", "tem.wav", "1a.wav", "pedra.wav", "dardo.wav", "tem.wav",
                           "0a.wav", "pedras.wav", "jabuti.wav", "tem.wav", "0a.wav", "pedras.wav",
                           "pipoca.wav", "tem.wav", "0a.wav", "pedras.wav"}));
}

// Whole matches in pairs, the human moved by its own strategy: the partners' points are always
// equal, every scored round says its pair, and the match ends with one pair at 4 or more.
TEST_P(duplas, PartidasInteirasEmDuplas) {
  // No clip files: nothing waits.
  clipes.reset();
  clipes = std::make_unique<apoio::pastaclipes>(std::vector<std::string>{});
  for (int p = 0; p < 12; ++p) {
    SCOPED_TRACE("partida " + std::to_string(p));
    tdomino::sementefixa(500u + static_cast<unsigned>(p));
    d = rodadateste::mesaativa(GetParam(), quatro);
    d->duplas = true;
    int rodadas = 1;
    bool acabou = false;
    std::string falha;
    const auto iguais = [&](tdomino* t) {
      for (int s = 1; s <= 2; ++s)
        if (t->jogador[s]->pontos() != t->jogador[s + 2]->pontos() && falha.empty())
          falha = "partners " + std::to_string(s) + " and " + std::to_string(s + 2) + " differ";
    };
    d->OnTerminateRodada = [&](tdomino* t) {
      iguais(t);
      ++rodadas;
      t->novarodada();
    };
    d->OnTerminatejogo = [&](tdomino* t) {
      iguais(t);
      acabou = true;
    };
    d->novapartida();
    int lances = 0;
    while (!acabou && lances < 5000) {
      tpessdomino* h = d->jogador[1];
      tpedradomino* t = h->escolhepedra(d->ponta1, d->ponta2);
      rodadateste::jogaquieto(*d, t ? t : h->pedra(0), t ? h->pontaescolhida : -1);
      d->jogamaquinas();
      ASSERT_EQ(falha, "");
      ASSERT_EQ(d->confere(), "");
      ++lances;
    }
    ASSERT_TRUE(acabou);
    const int vence = d->jogador[1]->venceu() ? 1 : 2;
    EXPECT_TRUE(d->jogador[vence]->venceu());
    EXPECT_TRUE(d->jogador[vence + 2]->venceu());
    EXPECT_FALSE(d->jogador[3 - vence]->venceu());
    EXPECT_FALSE(d->jogador[5 - vence]->venceu());
    EXPECT_GE(d->jogador[vence]->pontos(), 4);
    EXPECT_LT(d->jogador[3 - vence]->pontos(), 4);

    const QStringList& l = d->placar;
    ASSERT_EQ(l.size(), rodadas + 3);
    EXPECT_EQ(l[0], "** Inicio do jogo **");
    EXPECT_EQ(l[1], "Duplas: bambu e jabuti contra dardo e pipoca.");
    EXPECT_EQ(l.back(), vence == 1 ? "** A dupla de bambu e jabuti Venceu a partida. **"
                                   : "** A dupla de dardo e pipoca Venceu a partida. **");
    // Each line carries the pair's score so far, which only grows, by 1 or 2.
    const QRegularExpression linha(
        "^(\\w+) (bateu|Ganhou por pontos)\\. A dupla de (\\w+) e (\\w+) tem (\\d) pontos?\\.$");
    int antes[2] = {0, 0};
    for (int i = 2; i + 1 < l.size(); ++i) {
      if (l[i] == "ANULADA por empate.") continue;
      const auto m = linha.match(l[i]);
      ASSERT_TRUE(m.hasMatch()) << l[i].toStdString();
      const QString quem = m.captured(1);
      EXPECT_TRUE(quem == m.captured(3) || quem == m.captured(4)) << l[i].toStdString();
      const int lado = m.captured(3) == "bambu" ? 0 : 1;
      const int agora = m.captured(5).toInt();
      EXPECT_TRUE(agora == antes[lado] + 1 ||
                  (agora == antes[lado] + 2 && m.captured(2) == "bateu"))
          << l[i].toStdString();
      antes[lado] = agora;
    }
    EXPECT_EQ(antes[vence - 1], d->jogador[vence]->pontos());
    EXPECT_EQ(antes[2 - vence], d->jogador[3 - vence]->pontos());
  }
}

INSTANTIATE_TEST_SUITE_P(rodada, duplas, ::testing::Values(edicao::zumbar, edicao::zumbarino));

}  // namespace
