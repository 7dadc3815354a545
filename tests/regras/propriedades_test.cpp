// Properties over whole matches on random seeds, with random moves (and random wrong ones) and
// with the computers' own strategies: every tile in exactly one place, hands that share no
// tile, ends that match the chain, points that only grow, matches that end.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "escolha.h"
#include "regras.h"

namespace {

using regras::recusa;
using regras::rodada;

// Checked from the public view alone, not from the round's own confere().
testing::AssertionResult cadapedranumlugar(const rodada& r) {
  std::array<int, regras::totalpedras> lugares{};
  const auto falha = [&](const std::string& o_que) { return testing::AssertionFailure() << o_que; };
  for (int s = 1; s <= r.jogadores(); ++s) {
    const std::vector<int> m = r.mao(s);
    if (static_cast<int>(m.size()) != r.npedras(s)) return falha("a hand's count is off");
    for (int p : m) {
      ++lugares[static_cast<std::size_t>(p)];
      if (r.dono(p) != s) return falha(regras::escreve(p) + " in a hand it is not owned by");
    }
  }
  const std::vector<regras::elo> c = r.cadeia();
  for (const regras::elo& e : c) {
    ++lugares[static_cast<std::size_t>(e.pedra)];
    if (r.dono(e.pedra) != 0)
      return falha(regras::escreve(e.pedra) + " on the chain, not owned by it");
  }
  for (int p = 0; p < regras::totalpedras; ++p) {
    const bool fora = r.jogadores() == 3 && p == regras::carroca0;
    if (lugares[static_cast<std::size_t>(p)] != (fora ? 0 : 1))
      return falha(regras::escreve(p) + " is in " +
                   std::to_string(lugares[static_cast<std::size_t>(p)]) + " places");
    if (fora && r.dono(p) != -1) return falha("the double blank is in a three-player game");
  }
  if (static_cast<int>(c.size()) != r.namesa()) return falha("namesa is not the chain's length");
  if (c.empty()) {
    if (r.ponta1() != -1 || r.ponta2() != -1) return falha("ends on an empty table");
  } else {
    if (c.front().v1 != r.ponta1() || c.back().v2 != r.ponta2()) return falha("ends off the chain");
    for (std::size_t i = 0; i < c.size(); ++i) {
      const regras::valores v = regras::pedrade(c[i].pedra);
      if (!((v.v1 == c[i].v1 && v.v2 == c[i].v2) || (v.v1 == c[i].v2 && v.v2 == c[i].v1)))
        return falha("a link shows values its tile does not have");
      if (i + 1 < c.size() && c[i].v2 != c[i + 1].v1) return falha("the chain breaks");
    }
  }
  for (int v = 0; v <= 6; ++v) {
    int nacadeia = 0;
    for (const regras::elo& e : c) nacadeia += regras::carrega(e.pedra, v) ? 1 : 0;
    if (r.contajogadas(v) != nacadeia) return falha("the count of played " + std::to_string(v));
  }
  const std::string e = r.confere();
  if (!e.empty()) return falha("confere: " + e);
  return testing::AssertionSuccess();
}

// A wrong move of some kind, picked at random; it must be refused and change nothing.
void tentaerrada(rodada& r, std::mt19937& g) {
  const rodada antes = r;
  const int n = r.jogadores();
  const int s = r.vez();
  const int tipo = std::uniform_int_distribution<int>(0, 3)(g);
  recusa e = recusa::nenhuma;
  if (tipo == 0) {  // another seat
    const int outro = s % n + 1;
    if (r.npedras(outro) == 0) return;
    e = r.joga(outro, r.pedradamao(outro, 0));
    EXPECT_EQ(e, recusa::foradavez);
  } else if (tipo == 1) {  // a tile not in the hand
    int p = std::uniform_int_distribution<int>(0, regras::totalpedras - 1)(g);
    if (r.dono(p) == s) return;
    e = r.joga(s, p);
    EXPECT_EQ(e, recusa::naoestanamao);
  } else {  // a tile of the hand that fits nowhere, or an end that is not open
    for (int p : r.mao(s)) {
      if (r.lado(p) == 0) {
        e = r.joga(s, p);
        EXPECT_EQ(e, r.namesa() == 0 ? recusa::abertura : recusa::naoencaixa);
        break;
      }
      for (int v = 0; v <= 6; ++v) {
        if (v == r.ponta1() || v == r.ponta2() || r.namesa() == 0) continue;
        e = r.joga(s, p, v);
        EXPECT_EQ(e, recusa::pontafechada);
        break;
      }
      if (e != recusa::nenhuma) break;
    }
  }
  EXPECT_EQ(r, antes);
}

struct resumo {
  int partidas = 0;
  int rodadas = 0;
};

// Plays `partidas` matches of n players; `aoacaso` moves at random among the tiles that fit
// (passing only when none does), otherwise each seat by its name's strategy.
resumo joga(int n, std::uint32_t semente, int partidas, bool aoacaso) {
  std::mt19937 g(semente);
  regras::sementes fonte(semente);
  const std::vector<std::string> elenco = {"bambu",  "dardo",  "espora",  "faisca", "gaviao",
                                           "jabuti", "lontra", "marreco", "nevoa",  "pipoca",
                                           "quati",  "tucano", "vagalume"};
  resumo r;
  std::uint32_t faces = 0;
  for (int k = 0; k < partidas; ++k) {
    regras::partida m(n);
    m.setfaces(faces);
    std::array<escolha::situacao, 5> sit;
    for (int s = 1; s <= n; ++s)
      sit[static_cast<std::size_t>(s)].nome =
          elenco[std::uniform_int_distribution<std::size_t>(0, elenco.size() - 1)(g)];
    int rodadas = 0;
    while (!m.acabou()) {
      // Every match ends: a round scores a point or is annulled, and annulled rounds are rare.
      if (++rodadas > 200) {
        ADD_FAILURE() << "a match of " << n << " went past 200 rounds";
        return r;
      }
      rodada d = m.novarodada(fonte);
      EXPECT_TRUE(cadapedranumlugar(d));
      EXPECT_EQ(d.joga(d.vez(), regras::carroca6), recusa::nenhuma);
      int lances = 0;
      while (!d.acabou()) {
        // Each full turn of passes would be a blocked table, which ends at once.
        if (++lances > regras::totalpedras * n + n) {
          ADD_FAILURE() << "a round went on past " << lances << " moves";
          return r;
        }
        if (std::uniform_int_distribution<int>(0, 3)(g) == 0) tentaerrada(d, g);
        const int s = d.vez();
        EXPECT_GE(s, 1);
        std::vector<std::pair<int, int>> podem;  // tile and end value
        for (int p : d.mao(s))
          for (int v : {d.ponta1(), d.ponta2()})
            if (d.lado(p, v) != 0) podem.push_back({p, v});
        EXPECT_EQ(podem.empty(), !d.podejogar(s));
        const rodada antes = d;
        if (aoacaso) {
          if (podem.empty()) {
            EXPECT_EQ(d.passa(s), recusa::nenhuma);
          } else {
            const auto [p, v] =
                podem[std::uniform_int_distribution<std::size_t>(0, podem.size() - 1)(g)];
            EXPECT_EQ(d.joga(s, p, v), recusa::nenhuma);
          }
        } else {
          escolha::situacao& e = sit[static_cast<std::size_t>(s)];
          escolha::le(e, d, s);
          const int i = escolha::escolhepedra(e, d.ponta1(), d.ponta2());
          EXPECT_EQ(i < 0, podem.empty());
          if (i >= 0) {
            EXPECT_EQ(d.joga(s, d.pedradamao(s, i), e.pontaescolhida), recusa::nenhuma);
          } else {
            EXPECT_EQ(d.passa(s), recusa::nenhuma);
          }
        }
        EXPECT_NE(d, antes);
        EXPECT_TRUE(cadapedranumlugar(d));
        if (testing::Test::HasFailure()) return r;
      }
      // A round ends by an empty hand or by a table nobody can play on.
      if (d.estado() == regras::fim::bateu) {
        EXPECT_EQ(d.npedras(d.vencedor()), 0);
        EXPECT_EQ(d.ganho(), d.ponta1() == d.ponta2() ? 2 : 1);
      } else {
        for (int s = 1; s <= n; ++s) EXPECT_FALSE(d.podejogar(s));
      }
      std::array<int, 5> antes{};
      for (int s = 1; s <= n; ++s) antes[static_cast<std::size_t>(s)] = m.pontos(s);
      EXPECT_TRUE(m.marca(d));
      int ganhos = 0;
      for (int s = 1; s <= n; ++s) {
        const int delta = m.pontos(s) - antes[static_cast<std::size_t>(s)];
        EXPECT_GE(delta, 0) << "points only grow";
        ganhos += delta;
        if (delta > 0) {
          EXPECT_EQ(s, d.vencedor());
        }
      }
      EXPECT_EQ(ganhos, d.ganho());
      ++r.rodadas;
    }
    int acima = 0;
    for (int s = 1; s <= n; ++s) acima += m.pontos(s) >= regras::pontosdapartida ? 1 : 0;
    EXPECT_EQ(acima, 1);
    EXPECT_GE(m.pontos(m.vencedora()), regras::pontosdapartida);
    faces = m.faces();
    ++r.partidas;
  }
  return r;
}

TEST(propriedades, PartidasAoAcaso) {
  for (int n : {2, 3, 4}) {
    for (std::uint32_t semente : {1u, 99u, 20261219u}) {
      SCOPED_TRACE(std::to_string(n) + " players, seed " + std::to_string(semente));
      const resumo r = joga(n, semente, 100, true);
      EXPECT_EQ(r.partidas, 100);
      ASSERT_FALSE(HasFailure());
    }
  }
}

TEST(propriedades, PartidasComAsEstrategias) {
  for (int n : {2, 3, 4}) {
    for (std::uint32_t semente : {5u, 31337u}) {
      SCOPED_TRACE(std::to_string(n) + " players, seed " + std::to_string(semente));
      const resumo r = joga(n, semente, 100, false);
      EXPECT_EQ(r.partidas, 100);
      ASSERT_FALSE(HasFailure());
    }
  }
}

}  // namespace
