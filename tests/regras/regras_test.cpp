// The rules as game records: tiles, deal, opening, moves and their refusals, the end of a
// round and its points, the match.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "regras.h"

namespace {

using regras::fim;
using regras::recusa;
using regras::rodada;

std::vector<int> mao(const std::string& texto) {
  std::vector<int> m;
  std::istringstream in(texto);
  std::string t;
  while (in >> t) m.push_back(regras::lepedra(t));
  return m;
}

rodada arruma(const std::vector<std::string>& maos) {
  std::vector<std::vector<int>> m;
  for (const auto& t : maos) m.push_back(mao(t));
  return rodada::arruma(static_cast<int>(maos.size()), m);
}

int p(const std::string& t) { return regras::lepedra(t); }

std::string cadeia(const rodada& r) {
  std::string s;
  for (const regras::elo& e : r.cadeia()) {
    if (!s.empty()) s += ' ';
    s += std::to_string(e.v1) + "-" + std::to_string(e.v2);
  }
  return s;
}

TEST(pedras, IndicesValoresENotacao) {
  std::set<std::pair<int, int>> vistas;
  int anterior = -1;
  for (int k = 0; k < regras::totalpedras; ++k) {
    const regras::valores v = regras::pedrade(k);
    EXPECT_LE(v.v1, v.v2);
    EXPECT_TRUE(vistas.insert({v.v1, v.v2}).second) << k;
    EXPECT_EQ(regras::indicede(v.v1, v.v2), k);
    EXPECT_EQ(regras::indicede(v.v2, v.v1), k);
    EXPECT_EQ(regras::lepedra(regras::escreve(k)), k);
    // The table creates its tiles in this order: lower values first.
    EXPECT_GT(v.v1 * 7 + v.v2, anterior);
    anterior = v.v1 * 7 + v.v2;
  }
  EXPECT_EQ(regras::indicede(6, 6), regras::carroca6);
  EXPECT_EQ(regras::indicede(0, 0), regras::carroca0);
  EXPECT_EQ(regras::indicede(-1, 3), -1);
  EXPECT_EQ(regras::indicede(2, 7), -1);
  for (const char* errada : {"7-1", "1_2", "12", "", "1-2 "})
    EXPECT_THROW(regras::lepedra(errada), std::invalid_argument) << errada;
  EXPECT_THROW(regras::pedrade(28), std::out_of_range);
}

TEST(distribuicao, QuantasPedrasQuemFicaForaEQuemSai) {
  for (int n : {2, 3, 4}) {
    for (std::uint32_t semente : {0u, 1u, 7u, 4294967295u}) {
      SCOPED_TRACE(std::to_string(n) + " players, seed " + std::to_string(semente));
      const rodada r = rodada::distribui(n, semente);
      EXPECT_EQ(r.confere(), "");
      std::set<int> todas;
      for (int s = 1; s <= n; ++s) {
        EXPECT_EQ(r.npedras(s), n == 2 ? 14 : n == 3 ? 9 : 7);
        const std::vector<int> m = r.mao(s);
        // A hand is held in the tiles' own order, as the table lays them out.
        EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
        for (int t : m) EXPECT_TRUE(todas.insert(t).second) << regras::escreve(t);
      }
      EXPECT_EQ(static_cast<int>(todas.size()), n == 3 ? 27 : 28);
      EXPECT_EQ(r.dono(regras::carroca0), n == 3 ? -1 : r.dono(regras::carroca0));
      EXPECT_GE(r.quemsai(), 1);
      EXPECT_EQ(r.vez(), r.quemsai());
      EXPECT_EQ(r.dono(regras::carroca6), r.quemsai());
      EXPECT_EQ(r.ponta1(), -1);
      EXPECT_EQ(r.ponta2(), -1);
      EXPECT_EQ(rodada::distribui(n, semente), r) << "a seed is one deal";
    }
  }
  EXPECT_NE(rodada::distribui(4, 1), rodada::distribui(4, 2));
  EXPECT_THROW(rodada::distribui(1, 0), std::invalid_argument);
  EXPECT_THROW(rodada::distribui(5, 0), std::invalid_argument);
}

// The deal's generator must give std::mt19937's numbers, past the point where it hands over to
// the standard engine too, or the same seed would deal differently on the table.
TEST(distribuicao, OGeradorDaDistribuicaoEOMt19937) {
  for (std::uint32_t semente : {0u, 1u, 5489u, 123456789u, 4294967295u}) {
    std::mt19937 padrao(semente);
    for (int n = 1; n <= 700; ++n) {
      const std::uint32_t esperado = static_cast<std::uint32_t>(padrao());
      if (n % 7 != 0 && (n < 220 || n > 232) && n != 700) continue;
      ASSERT_EQ(regras::mt19937curto(semente, n), esperado) << "seed " << semente << ", n " << n;
    }
  }
}

TEST(distribuicao, SementesFixasAvancamDeUmEmUm) {
  regras::sementes f(41);
  EXPECT_EQ(f.proxima(), 41u);
  EXPECT_EQ(f.proxima(), 42u);
  regras::partida m(3);
  regras::sementes g(10);
  const rodada r = m.novarodada(g);
  EXPECT_EQ(m.espalhamento(), 10u);
  EXPECT_EQ(r, rodada::distribui(3, 11));
  EXPECT_EQ(g.proxima(), 12u);
}

// A baralho works deals out ahead, several seeds side by side; from the same source it must deal
// exactly what novarodada deals one seed at a time: every table size, faces carried from round
// to round, more rounds than one batch, and seeds running over 2^32 back to 0.
TEST(distribuicao, OBaralhoDaOQueAsSementesDao) {
  for (int n : {2, 3, 4}) {
    for (std::uint32_t inicio : {0u, 977u, 4294967290u}) {
      SCOPED_TRACE(std::to_string(n) + " players from seed " + std::to_string(inicio));
      regras::sementes umaauma(inicio);
      regras::baralho adiante(regras::sementes(inicio), n);
      regras::partida a(n);
      regras::partida b(n);
      for (int i = 0; i < 3 * regras::baralho::lote + 1; ++i) {
        const std::uint32_t faces = 0x9e3779b9u * static_cast<std::uint32_t>(i + 1);
        a.setfaces(faces);
        b.setfaces(faces);
        const rodada esperada = a.novarodada(umaauma);
        ASSERT_EQ(b.novarodada(adiante), esperada) << "round " << i;
        ASSERT_EQ(b.espalhamento(), a.espalhamento()) << "round " << i;
      }
    }
  }
  regras::baralho de3(regras::sementes(1), 3);
  regras::partida de4(4);
  EXPECT_THROW(de4.novarodada(de3), std::invalid_argument);
  EXPECT_THROW(regras::baralho(regras::sementes(1), 5), std::invalid_argument);
}

// A deal that reads more numbers than a batch worked out ahead goes on with the generator's own
// numbers: such deals are rare (about 1 in 1,400 with four players), so they are looked for,
// and each is put in every place of a batch.
TEST(distribuicao, OBaralhoComDistribuicoesLongas) {
  std::vector<std::pair<int, std::uint32_t>> longas;
  for (std::uint32_t s = 1; longas.size() < 3 && s < 200000; s += 2)
    if (regras::tiragens(s, 4) > regras::baralho::adiantados) longas.push_back({4, s});
  ASSERT_EQ(longas.size(), 3u);
  // With three players they are rarer still: one found beforehand.
  ASSERT_GT(regras::tiragens(209787, 3), regras::baralho::adiantados);
  longas.push_back({3, 209787});
  for (const auto& [n, semente] : longas) {
    const rodada esperada = rodada::distribui(n, semente, 0x5555u);
    for (int lugar = 0; lugar < regras::baralho::lote; ++lugar) {
      SCOPED_TRACE(std::to_string(n) + " players, seed " + std::to_string(semente) + ", place " +
                   std::to_string(lugar));
      // Each round takes two seeds, the deal's second: the source starts that far back.
      regras::baralho b(regras::sementes(semente - 1 - 2 * static_cast<std::uint32_t>(lugar)), n);
      std::uint32_t espalha = 0;
      for (int k = 0; k < lugar; ++k) b.proxima(0x5555u, espalha);
      EXPECT_EQ(b.proxima(0x5555u, espalha), esperada);
      EXPECT_EQ(espalha, semente - 1);
    }
  }
}

// From the clock nothing can be compared, but every deal is whole.
TEST(distribuicao, OBaralhoDoRelogio) {
  regras::baralho b(regras::sementes(), 4);
  std::uint32_t espalha = 0;
  for (int i = 0; i < 2 * regras::baralho::lote; ++i) {
    const rodada r = b.proxima(0, espalha);
    EXPECT_EQ(r.confere(), "");
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(r.npedras(s), 7);
    EXPECT_GE(r.quemsai(), 1);
  }
}

// A refused move says why and leaves the round exactly as it was.
TEST(jogada, RecusasDizemPorqueENaoMudamNada) {
  rodada inicio = arruma({"6-3 6-6 1-2", "6-1 3-3 2-5"});
  rodada aberta = inicio;
  ASSERT_EQ(aberta.joga(1, p("6-6")), recusa::nenhuma);
  rodada acabada = arruma({"6-6", "1-2"});
  ASSERT_EQ(acabada.joga(1, p("6-6")), recusa::nenhuma);
  ASSERT_TRUE(acabada.acabou());
  const struct {
    const char* nome;
    rodada r;
    int assento;
    int pedra;  // -1: a pass
    int ponta;
    recusa esperada;
  } casos[] = {
      {"no round", rodada{}, 1, p("6-6"), -1, recusa::semrodada},
      {"nobody holds the double six", arruma({"1-2", "3-4"}), 1, p("1-2"), -1, recusa::semrodada},
      {"the other seat opens", inicio, 2, p("6-1"), -1, recusa::foradavez},
      {"opening with another tile", inicio, 1, p("6-3"), -1, recusa::abertura},
      {"opening with a pass", inicio, 1, -1, -1, recusa::abertura},
      {"opening on an end other than six", inicio, 1, p("6-6"), 3, recusa::pontafechada},
      {"seat 0", aberta, 0, p("6-1"), -1, recusa::assento},
      {"seat 3 of two", aberta, 3, p("6-1"), -1, recusa::assento},
      {"out of turn", aberta, 1, p("6-3"), -1, recusa::foradavez},
      {"a pass out of turn", aberta, 1, -1, -1, recusa::foradavez},
      {"another seat's tile", aberta, 2, p("6-3"), -1, recusa::naoestanamao},
      {"a tile on the table", aberta, 2, p("6-6"), -1, recusa::naoestanamao},
      {"no such tile", aberta, 2, 28, -1, recusa::naoestanamao},
      {"fits neither end", aberta, 2, p("3-3"), -1, recusa::naoencaixa},
      {"fits, but not the end asked for", aberta, 2, p("6-1"), 1, recusa::pontafechada},
      {"after the last tile", acabada, 2, p("1-2"), -1, recusa::acabou},
      {"a pass after the last tile", acabada, 2, -1, -1, recusa::acabou},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    rodada r = c.r;
    const recusa obtida = c.pedra < 0 ? r.passa(c.assento) : r.joga(c.assento, c.pedra, c.ponta);
    EXPECT_EQ(obtida, c.esperada) << regras::motivo(obtida);
    EXPECT_EQ(r, c.r);
    if (c.pedra >= 0) {
      EXPECT_EQ(r.confere(c.assento, c.pedra, c.ponta), c.esperada);
    }
    EXPECT_STRNE(regras::motivo(obtida), "accepted");
  }
}

// 6-6, then 6-3 and 6-1 on either side, the double 3-3 and the last tile 1-2.
TEST(jogada, UmaRodadaAteABatida) {
  rodada r = arruma({"6-6 6-1 1-2", "6-3 3-3 2-5"});
  EXPECT_EQ(r.quemsai(), 1);
  ASSERT_EQ(r.joga(1, p("6-6")), recusa::nenhuma);
  EXPECT_EQ(r.vez(), 2);
  EXPECT_EQ(cadeia(r), "6-6");
  EXPECT_EQ(r.lado(p("6-3")), 1) << "both ends alike: the ponta1 side";
  EXPECT_EQ(r.lado(p("6-3"), 6), 1);
  ASSERT_EQ(r.joga(2, p("6-3")), recusa::nenhuma);
  EXPECT_EQ(r.ponta1(), 3);
  EXPECT_EQ(r.ponta2(), 6);
  ASSERT_EQ(r.joga(1, p("6-1")), recusa::nenhuma);
  EXPECT_EQ(cadeia(r), "3-6 6-6 6-1");
  EXPECT_EQ(r.nolado(1), 1);
  EXPECT_EQ(r.nolado(2), 1);
  // The first place on the ponta1 side shows its matching value second, on the ponta2 side
  // first; a tile keeps that face.
  EXPECT_EQ(r.face(p("6-3")), (regras::valores{3, 6}));
  EXPECT_EQ(r.face(p("6-1")), (regras::valores{6, 1}));
  ASSERT_EQ(r.joga(2, p("3-3")), recusa::nenhuma);
  EXPECT_FALSE(r.acabou());
  EXPECT_EQ(r.contajogadas(6), 3);
  EXPECT_EQ(r.contajogadas(3), 2);
  EXPECT_EQ(r.somamao(2), 7);
  ASSERT_EQ(r.joga(1, p("1-2")), recusa::nenhuma);
  EXPECT_EQ(cadeia(r), "3-3 3-6 6-6 6-1 1-2");
  EXPECT_EQ(r.estado(), fim::bateu);
  EXPECT_EQ(r.vencedor(), 1);
  EXPECT_EQ(r.ganho(), 1);
  EXPECT_EQ(r.vez(), 0);
  EXPECT_EQ(r.ultimavalores(), (regras::valores{1, 2}));
  EXPECT_EQ(r.confere(), "");
  // The next round's hands show the faces the tiles were left with.
  const rodada seguinte = rodada::arruma(2, {{p("6-1"), p("6-3")}, {p("6-6")}}, r.faces());
  EXPECT_EQ(seguinte.face(p("6-1")), (regras::valores{6, 1}));
  EXPECT_EQ(seguinte.face(p("6-3")), (regras::valores{3, 6}));
}

TEST(fimderodada, PontosDaBatidaDaRodadaFechadaEDoEmpate) {
  const struct {
    const char* nome;
    std::vector<std::string> maos;
    std::vector<std::pair<int, std::string>> lances;  // seat and tile, "" a pass, "x-y@v" an end
    fim estado;
    int vencedor;
    int ganho;
  } casos[] = {
      {"last tile, ends differ",
       {"6-6 6-1 1-2", "6-3 3-3 2-5"},
       {{1, "6-6"}, {2, "6-3"}, {1, "6-1"}, {2, "3-3"}, {1, "1-2"}},
       fim::bateu,
       1,
       1},
      {"last tile, both ends then show 3",
       {"6-6 6-1 1-3", "6-3 5-5 0-0"},
       {{1, "6-6"}, {2, "6-3"}, {1, "6-1"}, {2, ""}, {1, "1-3@1"}},
       fim::bateu,
       1,
       2},
      {"last tile on the other end, both ends 1",
       {"6-6 6-1 1-3", "6-3 5-5 0-0"},
       {{1, "6-6"}, {2, "6-3"}, {1, "6-1"}, {2, ""}, {1, "1-3@3"}},
       fim::bateu,
       1,
       2},
      {"nobody can play: fewest pips", {"6-6 0-1", "2-3 4-4"}, {{1, "6-6"}}, fim::fechada, 1, 1},
      {"nobody can play: the other seat has fewer",
       {"6-6 5-4", "2-3"},
       {{1, "6-6"}},
       fim::fechada,
       2,
       1},
      {"three seats, the lowest alone",
       {"6-6 2-3", "0-5", "0-1"},
       {{1, "6-6"}},
       fim::fechada,
       3,
       1},
      {"the fewest pips tied annul", {"6-6 0-4", "1-3"}, {{1, "6-6"}}, fim::anulada, 0, 0},
      {"a tie above the lowest does not annul",
       {"6-6 0-1", "2-3", "1-4"},
       {{1, "6-6"}},
       fim::fechada,
       1,
       1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    rodada r = arruma(c.maos);
    for (const auto& [s, t] : c.lances) {
      ASSERT_FALSE(r.acabou());
      recusa e;
      if (t.empty()) {
        e = r.passa(s);
      } else {
        const int ponta = t.size() > 3 ? t[4] - '0' : -1;
        e = r.joga(s, p(t.substr(0, 3)), ponta);
      }
      ASSERT_EQ(e, recusa::nenhuma) << s << " " << t << ": " << regras::motivo(e);
    }
    EXPECT_EQ(r.estado(), c.estado);
    EXPECT_EQ(r.vencedor(), c.vencedor);
    EXPECT_EQ(r.ganho(), c.ganho);
    EXPECT_EQ(r.vez(), 0);
    EXPECT_EQ(r.confere(), "");
  }
}

// A pass is allowed with a tile that fits; the round goes on while anybody can play.
TEST(fimderodada, PassarComPedraQueServeNaoFechaARodada) {
  rodada r = arruma({"6-6 6-1 2-2", "6-3 4-4"});
  ASSERT_EQ(r.joga(1, p("6-6")), recusa::nenhuma);
  ASSERT_EQ(r.passa(2), recusa::nenhuma);
  ASSERT_EQ(r.passa(1), recusa::nenhuma);
  EXPECT_FALSE(r.acabou());
  EXPECT_EQ(r.vez(), 2);
  EXPECT_TRUE(r.podejogar(2));
  ASSERT_EQ(r.joga(2, p("6-3")), recusa::nenhuma);
  ASSERT_EQ(r.joga(1, p("6-1")), recusa::nenhuma);
  // Ends 3 and 1: nobody holds either, and 4-4 (8) loses to 2-2 (4).
  EXPECT_EQ(r.estado(), fim::fechada);
  EXPECT_EQ(r.vencedor(), 1);
}

// The window's own laying: any hand's tile, out of turn and past the end of the round, checked
// only for the hand, the opening and the fit; the end of the round is asked separately.
// A laid tile leaves its hand and the others keep their order, wherever it was and however
// long the hand (up to 16 tiles are moved as whole words, longer hands one by one); the
// double blank, tile 0, is taken out too, though the places past a hand also read 0.
TEST(jogada, AMaoFechaNaOrdemEmQueEstava) {
  std::mt19937 sorte(16);
  const std::vector<int> fixas = {p("6-6"), p("0-6"), p("0-0")};
  std::vector<int> outras;
  for (int t = 0; t < regras::totalpedras; ++t)
    if (std::find(fixas.begin(), fixas.end(), t) == fixas.end()) outras.push_back(t);
  for (int n = 3; n <= 22; ++n) {
    for (int vez = 0; vez < 6; ++vez) {
      std::shuffle(outras.begin(), outras.end(), sorte);
      std::vector<int> m(outras.begin(), outras.begin() + (n - 3));
      m.insert(m.end(), fixas.begin(), fixas.end());
      std::shuffle(m.begin(), m.end(), sorte);
      SCOPED_TRACE("a hand of " + std::to_string(n));
      rodada r = rodada::arruma(2, {m, {}});
      for (int t : fixas) {
        ASSERT_EQ(r.poe(t), recusa::nenhuma) << regras::escreve(t);
        m.erase(std::find(m.begin(), m.end(), t));
        ASSERT_EQ(r.mao(1), m) << "after " << regras::escreve(t);
        ASSERT_EQ(r.confere(), "");
      }
    }
  }
}

TEST(jogada, PoeDaMesaSemVezNemFim) {
  rodada r = arruma({"6-6 6-1 1-2", "6-3 3-3 2-5"});
  const rodada antes = r;
  EXPECT_EQ(r.poe(p("6-3")), recusa::abertura);
  EXPECT_EQ(r.poe(p("4-4")), recusa::naoestanamao) << "out of play";
  EXPECT_EQ(r.poe(p("6-6"), 2), recusa::pontafechada);
  EXPECT_EQ(r, antes);
  ASSERT_EQ(r.poe(p("6-6")), recusa::nenhuma);
  EXPECT_EQ(r.poe(p("6-6")), recusa::naoestanamao) << "already on the table";
  EXPECT_EQ(r.vez(), 1) << "the turn is the window's";
  ASSERT_EQ(r.poe(p("6-1"), 6), recusa::nenhuma);
  ASSERT_EQ(r.poe(p("1-2")), recusa::nenhuma);
  EXPECT_EQ(r.npedras(1), 0);
  EXPECT_FALSE(r.acabou()) << "the window ends the round itself";
  EXPECT_EQ(r.ganhodabatida(), 1);
  EXPECT_FALSE(r.travada());
  ASSERT_EQ(r.poe(p("2-5")), recusa::nenhuma);
  EXPECT_EQ(cadeia(r), "5-2 2-1 1-6 6-6");
  EXPECT_EQ(r.confere(), "");
  EXPECT_EQ(r.poe(p("3-3")), recusa::naoencaixa);
  ASSERT_EQ(r.poe(p("6-3"), 6), recusa::nenhuma);
  // Ends 3 and 5: seat 2 holds 3-3.
  EXPECT_FALSE(r.travada());
  ASSERT_EQ(r.poe(p("3-3")), recusa::nenhuma);
  EXPECT_TRUE(r.travada());
  EXPECT_EQ(r.menospontos(), 0) << "both hands empty: a tie";
  EXPECT_EQ(r.confere(), "");

  rodada t = arruma({"6-6 0-1", "2-3", "1-4"});
  EXPECT_FALSE(t.travada()) << "an empty table is not blocked";
  ASSERT_EQ(t.poe(p("6-6")), recusa::nenhuma);
  EXPECT_TRUE(t.travada());
  EXPECT_EQ(t.menospontos(), 1);
  EXPECT_EQ(t.ganhodabatida(), 2) << "both ends show 6";
  EXPECT_EQ(rodada{}.poe(p("6-6")), recusa::semrodada);
}

TEST(partida, AteQuatroPontos) {
  regras::partida m(2);
  rodada aberta = arruma({"6-6 1-1", "1-2"});
  EXPECT_FALSE(m.marca(aberta)) << "a round under way scores nothing";
  rodada bate2 = arruma({"6-6 6-1 1-3", "6-3 5-5 0-0"});
  ASSERT_EQ(bate2.joga(1, p("6-6")), recusa::nenhuma);
  ASSERT_EQ(bate2.joga(2, p("6-3")), recusa::nenhuma);
  ASSERT_EQ(bate2.joga(1, p("6-1")), recusa::nenhuma);
  ASSERT_EQ(bate2.passa(2), recusa::nenhuma);
  ASSERT_EQ(bate2.joga(1, p("1-3"), 1), recusa::nenhuma);
  rodada empate = arruma({"6-6 0-4", "1-3"});
  ASSERT_EQ(empate.joga(1, p("6-6")), recusa::nenhuma);
  rodada porpontos2 = arruma({"6-6 5-4", "2-3"});
  ASSERT_EQ(porpontos2.joga(1, p("6-6")), recusa::nenhuma);
  rodada detres = rodada::arruma(3, {{regras::carroca6}});
  ASSERT_EQ(detres.joga(1, regras::carroca6), recusa::nenhuma);
  ASSERT_TRUE(detres.acabou());
  EXPECT_FALSE(m.marca(detres)) << "a round of another table size";
  EXPECT_EQ(m.rodadas(), 0);

  EXPECT_TRUE(m.marca(bate2));
  EXPECT_EQ(m.pontos(1), 2);
  EXPECT_TRUE(m.marca(empate));
  EXPECT_EQ(m.pontos(1), 2);
  EXPECT_EQ(m.pontos(2), 0);
  EXPECT_EQ(m.anuladas(), 1);
  EXPECT_TRUE(m.marca(porpontos2));
  EXPECT_EQ(m.pontos(2), 1);
  EXPECT_TRUE(m.marca(bate2));
  EXPECT_TRUE(m.acabou());
  EXPECT_EQ(m.vencedora(), 1);
  EXPECT_EQ(m.pontos(1), 4);
  EXPECT_EQ(m.rodadas(), 4);
  const regras::partida antes = m;
  EXPECT_FALSE(m.marca(porpontos2)) << "nothing scores after the match";
  EXPECT_EQ(m, antes);
  EXPECT_THROW(regras::partida(1), std::invalid_argument);
}

TEST(vista, CadaAssentoVeSuaMaoEAsContagens) {
  rodada r = arruma({"6-6 6-1 1-2", "6-3 3-3 2-5"});
  ASSERT_EQ(r.joga(1, p("6-6")), recusa::nenhuma);
  ASSERT_EQ(r.joga(2, p("6-3")), recusa::nenhuma);
  const regras::vista v = r.vistade(2);
  EXPECT_EQ(v.mao, mao("3-3 2-5"));
  EXPECT_EQ(v.npedras[1], 2);
  EXPECT_EQ(v.npedras[2], 2);
  EXPECT_EQ(v.vez, 1);
  EXPECT_EQ(v.ponta1, 3);
  EXPECT_EQ(v.ponta2, 6);
  EXPECT_EQ(v.cadeia.size(), 2u);
  EXPECT_EQ(v.jogadasdovalor[6], 2);
  EXPECT_EQ(v.jogadasdovalor[3], 1);
  EXPECT_EQ(v.jogadasdovalor[0], 0);
  EXPECT_EQ(r.vistade(1).mao, mao("6-1 1-2"));
  EXPECT_NE(r.vistade(1), v);
}

TEST(arrumacao, UmaPedraDuasVezesOuContasErradasSaoRecusadas) {
  EXPECT_THROW(arruma({"6-6 1-2", "2-1"}), std::invalid_argument);
  EXPECT_THROW(rodada::arruma(1, {}), std::invalid_argument);
  EXPECT_THROW(rodada::arruma(2, {{}, {}, {}}), std::invalid_argument);
  EXPECT_THROW(rodada::arruma(2, {{28}}), std::invalid_argument);
  const rodada r = arruma({"6-6", "1-2"});
  EXPECT_EQ(r.dono(p("3-4")), -1) << "a tile in no hand is out of play";
  EXPECT_EQ(r.confere(), "");
}

}  // namespace
