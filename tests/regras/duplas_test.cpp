// Four in pairs: seats 1 and 3 against 2 and 4. The rounds are played as ever; a round won by
// either partner scores for the pair, and the pair reaching 4 points wins the match.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "regras.h"

namespace {

using regras::fim;
using regras::recusa;
using regras::rodada;

rodada arruma(const std::vector<std::string>& maos) {
  std::vector<std::vector<int>> m;
  for (const auto& t : maos) {
    m.emplace_back();
    std::istringstream in(t);
    std::string p;
    while (in >> p) m.back().push_back(regras::lepedra(p));
  }
  return rodada::arruma(static_cast<int>(maos.size()), m);
}

int p(const std::string& t) { return regras::lepedra(t); }

TEST(duplas, AssentosLadosEParceiros) {
  const regras::partida d(4, true);
  const regras::partida s(4);
  EXPECT_TRUE(d.duplas());
  EXPECT_FALSE(s.duplas());
  EXPECT_EQ(d.nequipes(), 2);
  EXPECT_EQ(s.nequipes(), 4);
  const int lado[] = {0, 1, 2, 1, 2};
  const int parceiro[] = {0, 3, 4, 1, 2};
  for (int a = 1; a <= 4; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(d.equipe(a), lado[a]);
    EXPECT_EQ(d.parceiro(a), parceiro[a]);
    EXPECT_EQ(s.equipe(a), a);
    EXPECT_EQ(s.parceiro(a), 0);
  }
  EXPECT_EQ(d.parceiro(0), 0);
  EXPECT_EQ(d.parceiro(5), 0);
  EXPECT_THROW(regras::partida(2, true), std::invalid_argument);
  EXPECT_THROW(regras::partida(3, true), std::invalid_argument);
  EXPECT_NE(d, s);
}

// Seat 2 opens, seat 3 and 4 answer, seat 1 lays 3-5, seat 2 passes and seat 3 plays its last
// tile: the round is seat 3's, the points are the pair's.
rodada parceirobate() {
  rodada r = arruma({"3-5 0-0", "6-6 1-2", "6-3 5-5", "6-4 4-4"});
  EXPECT_EQ(r.joga(2, p("6-6")), recusa::nenhuma);
  EXPECT_EQ(r.joga(3, p("6-3")), recusa::nenhuma);
  EXPECT_EQ(r.joga(4, p("6-4")), recusa::nenhuma);
  EXPECT_EQ(r.joga(1, p("3-5")), recusa::nenhuma);
  EXPECT_EQ(r.passa(2), recusa::nenhuma);
  EXPECT_EQ(r.joga(3, p("5-5")), recusa::nenhuma);
  return r;
}

TEST(duplas, ARodadaDoTerceiroAssentoContaParaOPrimeiro) {
  const rodada r = parceirobate();
  ASSERT_EQ(r.estado(), fim::bateu);
  ASSERT_EQ(r.vencedor(), 3);
  ASSERT_EQ(r.ganho(), 1);

  regras::partida d(4, true);
  ASSERT_TRUE(d.marca(r));
  EXPECT_EQ(d.pontos(1), 1);
  EXPECT_EQ(d.pontos(2), 0);
  for (int a = 1; a <= 4; ++a) EXPECT_EQ(d.pontosdoassento(a), a % 2 == 1 ? 1 : 0) << a;

  // The same round without pairs: seat 3 alone.
  regras::partida s(4);
  ASSERT_TRUE(s.marca(r));
  EXPECT_EQ(s.pontos(3), 1);
  EXPECT_EQ(s.pontos(1), 0);
}

TEST(duplas, RodadaTrancadaPelaMenorSomaDeUmJogador) {
  struct caso {
    const char* nome;
    std::vector<std::string> maos;
    fim estado;
    int vencedor;
    int lado1, lado2;
  };
  const caso casos[] = {
      // After the opening nobody holds a six: seat 4's one pip is the fewest.
      {"quarto", {"5-5", "6-6 1-1", "3-3", "0-1"}, fim::fechada, 4, 0, 1},
      {"primeiro", {"0-0", "6-6 1-1", "3-3", "0-1"}, fim::fechada, 1, 1, 0},
      // Partners tied for the fewest: annulled, as any tie, though both are one side.
      {"empatedeparceiros", {"5-5", "6-6 0-2", "3-3", "1-1"}, fim::anulada, 0, 0, 0},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    rodada r = arruma(c.maos);
    ASSERT_EQ(r.joga(2, p("6-6")), recusa::nenhuma);
    ASSERT_TRUE(r.acabou());
    EXPECT_EQ(r.estado(), c.estado);
    EXPECT_EQ(r.vencedor(), c.vencedor);
    regras::partida d(4, true);
    ASSERT_TRUE(d.marca(r));
    EXPECT_EQ(d.pontos(1), c.lado1);
    EXPECT_EQ(d.pontos(2), c.lado2);
    EXPECT_EQ(d.anuladas(), c.estado == fim::anulada ? 1 : 0);
  }
}

// Results as a table window settles them, seat and points: the side reaches 4 together, by
// whichever partner, and nothing scores after.
TEST(duplas, ADuplaQueChegaAQuatroVence) {
  regras::partida d(4, true);
  struct resultado {
    int vencedor, ganho;
    int lado1, lado2;
    int vencedora;
  };
  const resultado seq[] = {
      {3, 1, 1, 0, 0}, {2, 2, 1, 2, 0}, {0, 0, 1, 2, 0},
      {1, 2, 3, 2, 0}, {4, 1, 3, 3, 0}, {3, 1, 4, 3, 1},
  };
  for (const resultado& r : seq) {
    SCOPED_TRACE(std::to_string(r.vencedor) + " +" + std::to_string(r.ganho));
    ASSERT_TRUE(d.marca(r.vencedor, r.ganho));
    EXPECT_EQ(d.pontos(1), r.lado1);
    EXPECT_EQ(d.pontos(2), r.lado2);
    EXPECT_EQ(d.vencedora(), r.vencedora);
    EXPECT_EQ(d.acabou(), r.vencedora != 0);
  }
  EXPECT_EQ(d.rodadas(), 6);
  EXPECT_EQ(d.anuladas(), 1);
  const regras::partida antes = d;
  EXPECT_FALSE(d.marca(2, 1)) << "nothing scores after the match";
  EXPECT_FALSE(d.marca(parceirobate()));
  EXPECT_EQ(d, antes);

  // Results that no round gives are refused and change nothing.
  regras::partida e(4, true);
  const regras::partida vazia = e;
  for (auto [v, g] : {std::pair{5, 1}, {-1, 1}, {1, 0}, {1, 3}}) EXPECT_FALSE(e.marca(v, g));
  EXPECT_EQ(e, vazia);
  EXPECT_FALSE(regras::partida().marca(1, 1)) << "no match";
}

// Whole matches in pairs on random seeds: each side's points are the sum of its partners'
// rounds, they only grow, and one side ends at 4 or more, the other below.
TEST(duplas, PartidasInteirasAoAcaso) {
  for (std::uint32_t semente : {3u, 77u, 20261219u}) {
    SCOPED_TRACE(semente);
    std::mt19937 g(semente);
    regras::sementes fonte(semente);
    for (int k = 0; k < 200; ++k) {
      regras::partida m(4, true);
      int rodadas = 0;
      int soma[3] = {0, 0, 0};
      while (!m.acabou()) {
        ASSERT_LT(++rodadas, 200);
        rodada r = m.novarodada(fonte);
        ASSERT_EQ(r.joga(r.vez(), regras::carroca6), recusa::nenhuma);
        while (!r.acabou()) {
          const int s = r.vez();
          std::vector<std::pair<int, int>> podem;
          for (int t : r.mao(s))
            for (int v : {r.ponta1(), r.ponta2()})
              if (r.lado(t, v) != 0) podem.push_back({t, v});
          if (podem.empty()) {
            ASSERT_EQ(r.passa(s), recusa::nenhuma);
          } else {
            const auto [t, v] =
                podem[std::uniform_int_distribution<std::size_t>(0, podem.size() - 1)(g)];
            ASSERT_EQ(r.joga(s, t, v), recusa::nenhuma);
          }
        }
        const int antes1 = m.pontos(1), antes2 = m.pontos(2);
        ASSERT_TRUE(m.marca(r));
        if (r.vencedor() != 0) soma[(r.vencedor() + 1) % 2 + 1] += r.ganho();
        EXPECT_GE(m.pontos(1), antes1);
        EXPECT_GE(m.pontos(2), antes2);
        EXPECT_EQ(m.pontos(1), soma[1]);
        EXPECT_EQ(m.pontos(2), soma[2]);
        for (int a = 1; a <= 4; ++a) EXPECT_EQ(m.pontosdoassento(a), m.pontos(m.equipe(a)));
      }
      const int v = m.vencedora();
      ASSERT_TRUE(v == 1 || v == 2);
      EXPECT_GE(m.pontos(v), regras::pontosdapartida);
      EXPECT_LT(m.pontos(3 - v), regras::pontosdapartida);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
