// Time of one move choice over positions met in real rounds: seeded rounds are played out with
// every seat choosing by its name, and each turn's position is kept for the timing loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "escolha.h"

namespace {

using escolha::situacao;
using escolha::valores;

// Drawn from independently for each seat, so one name can sit twice in a round. The draw is by
// index, so adding, removing or reordering names changes the rounds generated.
const std::vector<std::string> roster = {"dardo",  "vagalume", "nevoa",   "bambu",  "quati",
                                         "gaviao", "espora",   "marreco", "lontra", "faisca",
                                         "tucano", "jabuti",   "pipoca"};

struct posicao {
  situacao s;
  int a;
  int b;
};

bool carrega(const valores& p, int v) { return p.v1 == v || p.v2 == v; }

// The seed depends only on the player count, so every benchmark with the same count times the same
// positions. Whole rounds are dealt until the quota is met, and the last may be cut short.
std::vector<posicao> posicoes(int jogadores, int quantas) {
  std::mt19937 sorte(static_cast<unsigned>(jogadores) * 7919u);
  // The deal uses up the set: 2 x 14 and 4 x 7 take all 28 tiles, 3 x 9 the 27 left without the
  // double blank. Some seat therefore always holds the 6-6 that opens the round.
  const int porcabeca = jogadores == 2 ? 14 : jogadores == 3 ? 9 : 7;
  std::vector<posicao> todas;
  while (static_cast<int>(todas.size()) < quantas) {
    std::vector<valores> pedras;
    for (int x = 0; x <= 6; ++x)
      for (int y = x; y <= 6; ++y) pedras.push_back({x, y});
    if (jogadores == 3) pedras.erase(pedras.begin());  // the double blank stays out
    std::shuffle(pedras.begin(), pedras.end(), sorte);
    std::vector<situacao> seats(static_cast<std::size_t>(jogadores));
    for (int k = 0; k < jogadores; ++k) {
      seats[static_cast<std::size_t>(k)].nome = roster[sorte() % roster.size()];
      seats[static_cast<std::size_t>(k)].mao.assign(pedras.begin() + k * porcabeca,
                                                    pedras.begin() + (k + 1) * porcabeca);
    }
    std::vector<valores> mesa;
    int ponta1 = -1;
    int ponta2 = -1;
    int vez = 0;
    for (int k = 0; k < jogadores; ++k) {
      auto& mao = seats[static_cast<std::size_t>(k)].mao;
      auto it = std::find(mao.begin(), mao.end(), valores{6, 6});
      if (it != mao.end()) {
        mesa.push_back(*it);
        mao.erase(it);
        ponta1 = ponta2 = 6;
        // The opening is forced, so it is not kept as a position; with four players and 6-6 in
        // seat 3, seat 0 makes the first recorded choice.
        vez = (k + 1) % jogadores;
      }
    }
    int passes = 0;
    // A full circle of passes means the round is blocked.
    while (passes < jogadores && static_cast<int>(todas.size()) < quantas) {
      situacao& s = seats[static_cast<std::size_t>(vez)];
      s.jogadas = mesa;
      // Copied before the choice, while the hand still holds the tile about to be played.
      todas.push_back({s, ponta1, ponta2});
      const int i = escolha::escolhepedra(s, ponta1, ponta2);
      if (i < 0) {
        ++passes;
      } else {
        passes = 0;
        const valores p = s.mao[static_cast<std::size_t>(i)];
        const int e = s.pontaescolhida;
        // -1 leaves the end open: end 1 if the tile fits it, otherwise end 2. Any other value is
        // the number showing at the chosen end. With ends 6 and 3, tile 3-5 and -1, end 2 turns
        // from 3 to 5; a double leaves its end unchanged.
        int& ponta = (e == -1 ? carrega(p, ponta1) : e == ponta1) ? ponta1 : ponta2;
        ponta = p.v1 == ponta ? p.v2 : p.v1;
        mesa.push_back(p);
        s.mao.erase(s.mao.begin() + i);
        if (s.mao.empty()) break;
      }
      vez = (vez + 1) % jogadores;
    }
  }
  return todas;
}

void escolhe(benchmark::State& state, const char* nome) {
  std::vector<posicao> todas = posicoes(static_cast<int>(state.range(0)), 4096);
  // The rounds were played under mixed names; renaming makes the timed player face all of these
  // positions.
  for (posicao& p : todas) p.s.nome = nome;
  std::size_t k = 0;
  for (auto _ : state) {
    posicao& p = todas[k];
    benchmark::DoNotOptimize(escolha::escolhepedra(p.s, p.a, p.b));
    benchmark::ClobberMemory();
    k = (k + 1) % todas.size();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Argument: the number of players, so hands of 14 (two players) and 7 (four) are both timed.
BENCHMARK_CAPTURE(escolhe, dardo, "dardo")->Arg(2)->Arg(4);
BENCHMARK_CAPTURE(escolhe, vagalume, "vagalume")->Arg(2)->Arg(4);
BENCHMARK_CAPTURE(escolhe, nevoa, "nevoa")->Arg(2)->Arg(4);
BENCHMARK_CAPTURE(escolhe, bambu, "bambu")->Arg(2)->Arg(4);
BENCHMARK_CAPTURE(escolhe, quati, "quati")->Arg(2)->Arg(4);
BENCHMARK_CAPTURE(escolhe, espora, "espora")->Arg(2)->Arg(4);
BENCHMARK_CAPTURE(escolhe, lontra, "lontra")->Arg(2)->Arg(4);

BENCHMARK_MAIN();
