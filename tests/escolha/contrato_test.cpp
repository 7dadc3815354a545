// What the turn logic relies on, swept over seeded random positions and seeded random rounds:
// none exactly when nothing is playable, and an end that the chosen tile can be laid on.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "escolha.h"

namespace {

using escolha::situacao;
using escolha::valores;

const std::vector<std::string> nomes = {"dardo",  "vagalume", "nevoa",   "bambu",  "quati",
                                        "gaviao", "espora",   "marreco", "lontra", "faisca",
                                        "tucano", "jabuti",   "pipoca",  "zebra"};

using regra = int (*)(situacao&, int, int);

regra estrategia(const std::string& nome) {
  if (nome == "nevoa") return escolha::pontacheia;
  if (nome == "vagalume") return escolha::ultimapedra;
  if (nome == "bambu") return escolha::pontaconhecida;
  if (nome == "quati" || nome == "gaviao") return escolha::pontatrancada;
  if (nome == "espora" || nome == "marreco") return escolha::pontafavorita;
  if (nome == "lontra" || nome == "faisca" || nome == "tucano") return escolha::carrocafavorita;
  return escolha::primeirapedra;
}

std::vector<valores> jogo_completo() {
  std::vector<valores> set;
  for (int x = 0; x <= 6; ++x)
    for (int y = x; y <= 6; ++y) set.push_back({x, y});
  return set;
}

bool carrega(const valores& p, int v) { return p.v1 == v || p.v2 == v; }

std::string descreve(const situacao& s, int a, int b) {
  return "name " + s.nome + ", hand \"" + escolha::escreve(s.mao) + "\", played \"" +
         escolha::escreve(s.jogadas) + "\", ends " + std::to_string(a) + " and " +
         std::to_string(b);
}

// Runs the choice on a copy of the seat, so the seat itself is not touched.
testing::AssertionResult cumpre(const situacao& seat, int a, int b, int& escolhida, int& ponta) {
  situacao s = seat;
  s.pontaescolhida = 4;  // whatever an earlier turn left behind
  const int i = escolha::escolhepedra(s, a, b);
  escolhida = i;
  ponta = s.pontaescolhida;
  const int n = static_cast<int>(s.mao.size());
  const bool alguma = std::any_of(s.mao.begin(), s.mao.end(),
                                  [&](const valores& p) { return carrega(p, a) || carrega(p, b); });
  auto falha = [&](const std::string& o_que) {
    return testing::AssertionFailure()
           << o_que << ": tile " << i << ", end " << ponta << " for " << descreve(seat, a, b);
  };
  if (i < -1 || i >= n) return falha("index outside the hand");
  if (s.mao != seat.mao || s.jogadas != seat.jogadas || s.nome != seat.nome)
    return falha("the seat's hand, memory or name changed");
  if ((i == -1) == alguma) return falha("none does not match whether a tile is playable");
  if (i == -1) {
    if (ponta != -1) return falha("an end is left with no tile");
    return testing::AssertionSuccess();
  }
  const valores& p = s.mao[static_cast<std::size_t>(i)];
  if (!carrega(p, a) && !carrega(p, b)) return falha("the tile fits neither end");
  if (ponta != -1 && ponta != a && ponta != b) return falha("the end is not an open end");
  if (ponta != -1 && !carrega(p, ponta)) return falha("the tile does not carry its end");

  situacao direta = seat;
  direta.pontaescolhida = 4;
  const int j = estrategia(seat.nome)(direta, a, b);
  if (j != i || direta.pontaescolhida != ponta) return falha("the name picked another strategy");
  return testing::AssertionSuccess();
}

TEST(Contrato, PosicoesAleatorias) {
  std::mt19937 sorte(20261218);
  const std::vector<valores> set = jogo_completo();
  int falhas = 0;
  for (int rodada = 0; rodada < 4000 && falhas < 5; ++rodada) {
    std::vector<valores> pedras = set;
    std::shuffle(pedras.begin(), pedras.end(), sorte);
    // A tile back from an earlier round may hold its values in either order.
    for (valores& p : pedras)
      if (sorte() % 2) std::swap(p.v1, p.v2);
    const int h = static_cast<int>(sorte() % 15);
    const int j = static_cast<int>(sorte() % static_cast<unsigned>(28 - h + 1));
    situacao s;
    s.mao.assign(pedras.begin(), pedras.begin() + h);
    s.jogadas.assign(pedras.begin() + h, pedras.begin() + h + j);
    int a = static_cast<int>(sorte() % 7);
    int b = sorte() % 3 == 0 ? a : static_cast<int>(sorte() % 7);
    if (sorte() % 20 == 0) a = b = -1;
    for (const std::string& nome : nomes) {
      s.nome = nome;
      int escolhida = 0;
      int ponta = 0;
      const testing::AssertionResult r = cumpre(s, a, b, escolhida, ponta);
      EXPECT_TRUE(r);
      if (!r) ++falhas;
    }
  }
}

struct cobertura {
  int trancadas = 0;     // moves with an end whose seven tiles are all known to the mover
  int pontasiguais = 0;  // moves with both ends on one value
  int passes = 0;
};

// Plays whole rounds with every seat choosing by its name, the way the table does: the end the
// choice asks for decides the side, and every seat's memory is the list of tiles laid.
TEST(Contrato, RodadasInteiras) {
  std::mt19937 sorte(1812);
  const std::vector<valores> set = jogo_completo();
  cobertura visto;
  int falhas = 0;
  for (int partida = 0; partida < 1500 && falhas < 5; ++partida) {
    const int jogadores = 2 + partida % 3;
    const int porcabeca = jogadores == 2 ? 14 : jogadores == 3 ? 9 : 7;
    std::vector<valores> pedras = set;
    if (jogadores == 3) pedras.erase(pedras.begin());  // the double blank stays out
    std::shuffle(pedras.begin(), pedras.end(), sorte);
    for (valores& p : pedras)
      if (sorte() % 2) std::swap(p.v1, p.v2);

    std::vector<situacao> seats(static_cast<std::size_t>(jogadores));
    for (int k = 0; k < jogadores; ++k) {
      situacao& s = seats[static_cast<std::size_t>(k)];
      s.nome = nomes[sorte() % nomes.size()];
      s.mao.assign(pedras.begin() + k * porcabeca, pedras.begin() + (k + 1) * porcabeca);
    }
    std::vector<valores> mesa;
    int ponta1 = -1;
    int ponta2 = -1;
    int vez = 0;
    // The double six opens; its holder is found before any choice is asked for.
    for (int k = 0; k < jogadores; ++k) {
      auto& mao = seats[static_cast<std::size_t>(k)].mao;
      auto it = std::find_if(mao.begin(), mao.end(),
                             [](const valores& p) { return p.v1 == 6 && p.v2 == 6; });
      if (it != mao.end()) {
        mesa.push_back(*it);
        mao.erase(it);
        ponta1 = ponta2 = 6;
        vez = (k + 1) % jogadores;
      }
    }
    ASSERT_EQ(ponta1, 6);

    int passesseguidos = 0;
    while (passesseguidos < jogadores) {
      situacao& s = seats[static_cast<std::size_t>(vez)];
      s.jogadas = mesa;
      if (s.mao.empty()) break;
      for (int v : {ponta1, ponta2})
        if (escolha::contanamao(s, v) + escolha::contajogadas(s, v) == 7) ++visto.trancadas;
      if (ponta1 == ponta2) ++visto.pontasiguais;

      // Every name is asked in this seat's place, then the seat plays as its own name says.
      for (const std::string& nome : nomes) {
        situacao outro = s;
        outro.nome = nome;
        int escolhida = 0;
        int ponta = 0;
        const testing::AssertionResult r = cumpre(outro, ponta1, ponta2, escolhida, ponta);
        EXPECT_TRUE(r);
        if (!r) ++falhas;
      }
      s.pontaescolhida = -1;
      const int i = escolha::escolhepedra(s, ponta1, ponta2);
      if (i < 0) {
        ++passesseguidos;
        ++visto.passes;
      } else {
        passesseguidos = 0;
        const valores p = s.mao[static_cast<std::size_t>(i)];
        const int e = s.pontaescolhida;
        const bool lado1 = e == -1 ? carrega(p, ponta1) : e == ponta1;
        int& ponta = lado1 ? ponta1 : ponta2;
        ASSERT_TRUE(carrega(p, ponta)) << "tile " << escolha::escreve(p) << " laid on end " << ponta
                                       << " for " << descreve(s, ponta1, ponta2);
        ponta = p.v1 == ponta ? p.v2 : p.v1;
        mesa.push_back(p);
        s.mao.erase(s.mao.begin() + i);
        if (s.mao.empty()) break;
      }
      vez = (vez + 1) % jogadores;
    }
  }
  RecordProperty("locked_ends", visto.trancadas);
  RecordProperty("equal_ends", visto.pontasiguais);
  RecordProperty("passes", visto.passes);
  // The sweep means little unless it reached the positions the rules are about.
  EXPECT_GT(visto.trancadas, 100);
  EXPECT_GT(visto.pontasiguais, 100);
  EXPECT_GT(visto.passes, 100);
}

}  // namespace
