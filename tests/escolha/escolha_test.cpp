// Cases of the move choice written as game records: hands and plays as text, ends a and b.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "escolha.h"
#include "posicao.h"

namespace {

using escolha::situacao;
using teste::monta;
using teste::pedra;

// Two tests below check that their expected answers number as many as these names, and
// SemPedraJogavel starts from this list before adding names outside it.
const std::vector<std::string> roster = {"dardo",  "vagalume", "nevoa",   "bambu",  "quati",
                                         "gaviao", "espora",   "marreco", "lontra", "faisca",
                                         "tucano", "jabuti",   "pipoca"};

// A value that none of the operations would leave, so a stale end cannot pass for a written one.
constexpr int sujo = 6;

// What one name should answer in a position shared by the whole table. A ponta of -1 means the
// tile goes out with no particular end asked for.
struct lance {
  std::string nome;
  std::string pedra;
  int ponta;
};

// A whole position with its expected answer. An empty nome serves the cases that call a supporting
// rule directly; pedra is "none" when no tile is chosen, and ponta can still name an end then, as
// trancaponta does.
struct caso {
  std::string descricao;
  std::string mao;
  std::string jogadas;
  int a;
  int b;
  std::string nome;
  std::string pedra;
  int ponta;
};

// The rule comes in as a function pointer, so one check serves both the full choice by name and
// the supporting rules called alone. Each call builds its own situation, and nothing carries over
// between cases.
void confere(const caso& c, int (*regra)(situacao&, int, int)) {
  SCOPED_TRACE(c.descricao + " [" + c.nome + "] hand " + c.mao + ", played " + c.jogadas +
               ", ends " + std::to_string(c.a) + " and " + std::to_string(c.b));
  situacao s = monta(c.mao, c.jogadas, c.nome);
  // Set before the call so that an expected -1 proves the rule wrote it, even when it finds no
  // tile.
  s.pontaescolhida = sujo;
  const int i = regra(s, c.a, c.b);
  // The tile is compared as text, so a failure shows the tile itself and the order of its two
  // values counts: "5-3" is not "3-5".
  EXPECT_EQ(pedra(s, i), c.pedra);
  EXPECT_EQ(s.pontaescolhida, c.ponta);
}

// Reading and writing keep the order of the tiles and of the two values in each, so 5-3 does not
// become 3-5. Spaces, tabs and line ends all separate tiles, and empty text is an empty hand.
TEST(Notacao, LeEEscreveUmaMao) {
  const std::vector<escolha::valores> mao = escolha::lemao("0-5 1-3 2-5 5-5");
  const std::vector<escolha::valores> esperada = {{0, 5}, {1, 3}, {2, 5}, {5, 5}};
  EXPECT_EQ(mao, esperada);
  EXPECT_EQ(escolha::escreve(mao), "0-5 1-3 2-5 5-5");
  EXPECT_EQ(escolha::escreve(escolha::valores{5, 3}), "5-3");
  EXPECT_EQ(escolha::lemao("  6-6\t 3-6\n"), (std::vector<escolha::valores>{{6, 6}, {3, 6}}));
  EXPECT_TRUE(escolha::lemao("").empty());
  EXPECT_EQ(escolha::escreve(std::vector<escolha::valores>{}), "");
}

TEST(Notacao, RecusaOQueNaoEPedra) {
  // Each entry breaks one thing: the wrong separator, a value above 6 on either side, no dash, a
  // dash too many at the end or the start, a comma between tiles, letters for digits.
  for (const char* errado : {"3_5", "7-1", "1-7", "35", "3-5-", "-1-2", "3-5,1-2", "a-b"}) {
    SCOPED_TRACE(errado);
    EXPECT_THROW(escolha::lemao(errado), std::invalid_argument);
  }
}

// Value 1 is on 1-1, 1-2 and 4-1, which makes 3; counting both halves of the double would give 4.
// The rules take a total of 7 as every tile of a value known, so a double counted twice would lock
// an end too soon.
TEST(Contagem, UmaCarrocaContaUmaVez) {
  const situacao s = monta("1-1 1-2 3-4 4-1", "6-6 3-6 5-6");
  EXPECT_EQ(escolha::contanamao(s, 1), 3);
  EXPECT_EQ(escolha::contanamao(s, 4), 2);
  EXPECT_EQ(escolha::contanamao(s, 0), 0);
  // -1 stands for an end before any tile is laid, and must match no tile.
  EXPECT_EQ(escolha::contanamao(s, -1), 0);
  EXPECT_EQ(escolha::contajogadas(s, 6), 3);
  EXPECT_EQ(escolha::contajogadas(s, 3), 1);
  EXPECT_EQ(escolha::contajogadas(s, 1), 0);
  EXPECT_EQ(escolha::contajogadas(s, -1), 0);
}

// Only the hand is added up, played tiles are not: 6+6+5+4+0+1 = 22.
TEST(Contagem, SomaDaMao) {
  EXPECT_EQ(escolha::somamao(monta("0-0", "")), 0);
  EXPECT_EQ(escolha::somamao(monta("", "6-6")), 0);
  EXPECT_EQ(escolha::somamao(monta("6-6 5-4 0-1", "")), 22);
}

// Holding 1-3 and 2-1 does not make a double of 1. pegacarroca gives the position in the hand,
// counted from 0, or -1 when the double is missing.
TEST(Contagem, Carrocas) {
  const situacao s = monta("0-5 5-5 1-3 2-1", "");
  EXPECT_TRUE(escolha::temcarroca(s, 5));
  EXPECT_FALSE(escolha::temcarroca(s, 1));
  EXPECT_FALSE(escolha::temcarroca(s, -1));
  EXPECT_EQ(escolha::pegacarroca(s, 5), 1);
  EXPECT_EQ(escolha::pegacarroca(s, 1), -1);
  // The set has one double per value, but the scan still runs to the end of the hand.
  EXPECT_EQ(escolha::pegacarroca(monta("5-5 0-1 5-5", ""), 5), 2);
}

// Ends 3 and 5; 5 is locked: the hand holds three tiles on it and four were played.
const char* const exemplo_mao = "0-5 1-3 2-5 5-5";
const char* const exemplo_jogadas = "6-6 3-6 5-6 1-5 3-5 4-5";

TEST(Escolha, ExemploParaCadaNome) {
  const std::vector<lance> esperados = {
      {"dardo", "0-5", -1},  {"vagalume", "5-5", -1}, {"nevoa", "5-5", -1}, {"bambu", "5-5", 5},
      {"quati", "1-3", 3},   {"gaviao", "1-3", 3},    {"espora", "1-3", 3}, {"marreco", "1-3", 3},
      {"lontra", "5-5", 5},  {"faisca", "5-5", 5},    {"tucano", "5-5", 5}, {"jabuti", "0-5", -1},
      {"pipoca", "0-5", -1},
  };
  // The loop walks the expected answers, not the roster, so a name added there without an answer
  // here fails on the size instead of going untested.
  ASSERT_EQ(esperados.size(), roster.size());
  for (const lance& l : esperados)
    confere({"worked example", exemplo_mao, exemplo_jogadas, 3, 5, l.nome, l.pedra, l.ponta},
            escolha::escolhepedra);
}

// For 5 there are three tiles in the hand and four played, all seven, so nobody else can play on
// it. For 3 there are one and two. The double five is therefore kept, as other tiles can be
// played.
TEST(Escolha, ExemploRegrasDeApoio) {
  situacao s = monta(exemplo_mao, exemplo_jogadas);
  EXPECT_EQ(escolha::contanamao(s, 5) + escolha::contajogadas(s, 5), 7);
  EXPECT_EQ(escolha::contanamao(s, 3) + escolha::contajogadas(s, 3), 3);
  s.pontaescolhida = sujo;
  EXPECT_EQ(escolha::carrocaboa(s, 3, 5), -1);
  EXPECT_EQ(s.pontaescolhida, -1);
  s.pontaescolhida = sujo;
  // No tile together with an end is a real answer: it tells the caller to play on 3 and leave the
  // locked 5 alone. That is how quati and gaviao come to 1-3 in the example above.
  EXPECT_EQ(escolha::trancaponta(s, 3, 5), -1);
  EXPECT_EQ(s.pontaescolhida, 3);
}

// No end is locked here: 3 has four known tiles and 5 has three. bambu scores the value each tile
// would open: 3-3 leaves 3, known four times, while 0-3, 1-5, 2-3 and 4-5 open values known once.
TEST(Escolha, SegundaPosicaoParaCadaNome) {
  const std::vector<lance> esperados = {
      {"dardo", "0-3", -1},  {"vagalume", "4-5", -1}, {"nevoa", "3-3", -1}, {"bambu", "3-3", 3},
      {"quati", "3-3", 3},   {"gaviao", "3-3", 3},    {"espora", "3-3", 3}, {"marreco", "3-3", 3},
      {"lontra", "3-3", 3},  {"faisca", "3-3", 3},    {"tucano", "3-3", 3}, {"jabuti", "0-3", -1},
      {"pipoca", "0-3", -1},
  };
  ASSERT_EQ(esperados.size(), roster.size());
  for (const lance& l : esperados)
    confere(
        {"second position", "0-3 1-5 2-3 3-3 4-5", "6-6 3-6 5-6", 3, 5, l.nome, l.pedra, l.ponta},
        escolha::escolhepedra);
  // The double three is declined by the double rule: four tiles on 3 are known.
  confere({"second position", "0-3 1-5 2-3 3-3 4-5", "6-6 3-6 5-6", 3, 5, "", "none", -1},
          escolha::carrocaboa);
}

// With the same value on both ends there is no side to ask for, so even the names that gave an end
// in the positions above leave -1.
TEST(Escolha, PontasIguaisComACarroca) {
  // Chain 4-2 2-6 6-6 6-4: both ends show 4, and the double four fits either.
  const std::vector<lance> esperados = {
      {"dardo", "1-4", -1},  {"vagalume", "4-4", -1}, {"nevoa", "4-4", -1},  {"bambu", "4-4", -1},
      {"quati", "4-4", -1},  {"gaviao", "4-4", -1},   {"espora", "4-4", -1}, {"marreco", "4-4", -1},
      {"lontra", "4-4", -1}, {"faisca", "4-4", -1},   {"tucano", "4-4", -1}, {"jabuti", "1-4", -1},
      {"pipoca", "1-4", -1},
  };
  for (const lance& l : esperados)
    confere({"both ends 4", "1-4 4-4 3-5", "6-6 2-6 4-6 2-4", 4, 4, l.nome, l.pedra, l.ponta},
            escolha::escolhepedra);
}

// The double in the hand counts among the known tiles, so three played tiles make 4. It is played
// at 5 or 6 known and kept at 4 or 7.
TEST(Escolha, CarrocaPelaContagemConhecida) {
  // The hand holds the double three and a tile for 5, so only the known count of 3 decides.
  const std::vector<std::pair<std::string, bool>> contagens = {
      {"3-6 0-3 1-3", false},              // 4 known
      {"3-6 0-3 1-3 2-3", true},           // 5
      {"3-6 0-3 1-3 2-3 3-4", true},       // 6
      {"3-6 0-3 1-3 2-3 3-4 3-5", false},  // 7: the others hold none, keep it
  };
  // Each count is tried with the double on a and then on b, as the answer must follow the value
  // and not the side it is on.
  for (const auto& [jogadas, joga] : contagens) {
    confere({"double on a", "3-3 1-5", jogadas, 3, 5, "", joga ? "3-3" : "none", joga ? 3 : -1},
            escolha::carrocaboa);
    confere({"double on b", "3-3 1-5", jogadas, 5, 3, "", joga ? "3-3" : "none", joga ? 3 : -1},
            escolha::carrocaboa);
  }
}

// When the double is the only playable tile the count no longer matters, and it goes out at 1, 4
// or 7 known. Any other playable tile, on either end, brings the count back: with 3-3, 2-3 and 3-6
// only three are known, so it is declined.
TEST(Escolha, CarrocaUnicaPedraNaPonta) {
  const std::vector<caso> casos = {
      {"only tile, 1 known", "3-3 0-1 2-6", "", 3, 5, "", "3-3", 3},
      {"only tile, 4 known", "3-3 0-1 2-6", "3-6 0-3 1-3", 3, 5, "", "3-3", 3},
      {"only tile, 7 known", "3-3 0-1 2-6", "0-3 1-3 2-3 3-4 3-5 3-6", 3, 5, "", "3-3", 3},
      {"only tile on b", "3-3 0-1 2-6", "3-6 0-3 1-3", 5, 3, "", "3-3", 3},
      {"a second tile on a", "3-3 2-3 0-1", "3-6", 3, 5, "", "none", -1},
      {"a tile on b", "3-3 0-1 1-5", "3-6 0-3", 3, 5, "", "none", -1},
      {"both doubles, a worth it", "3-3 5-5", "3-6 0-3 1-3 2-3", 3, 5, "", "3-3", 3},
      {"both doubles, only b worth it", "3-3 5-5", "3-6 0-3 0-5 1-5 2-5 4-5", 3, 5, "", "5-5", 5},
      {"both doubles, neither", "3-3 5-5", "3-6", 3, 5, "", "none", -1},
  };
  for (const caso& c : casos) confere(c, escolha::carrocaboa);
}

// The rule has three kinds of answer: a tile with its end, an end alone to play on, or neither. A
// locked end with nothing to play on the other gives neither. With both locked a double goes out,
// since it leaves its end showing the same locked value; without one, a is kept.
TEST(Escolha, TrancaPonta) {
  const char* const tres = "0-3 2-3 3-3 3-4 3-5 3-6";  // every other tile on 3 but 1-3
  const std::vector<caso> casos = {
      {"nothing to play", "0-1 2-4", "", 3, 5, "", "none", -1},
      {"no end locked", "1-3 0-5", "6-6", 3, 5, "", "none", -1},
      {"a locked: play on b", "1-3 0-5", tres, 3, 5, "", "none", 5},
      {"b locked: play on a", exemplo_mao, exemplo_jogadas, 3, 5, "", "none", 3},
      {"a locked, nothing on b", "1-3 0-1", tres, 3, 5, "", "none", -1},
      {"both locked: a stays", "1-3 1-5", "0-3 2-3 3-3 3-4 3-5 3-6 0-5 2-5 4-5 5-5 5-6", 3, 5, "",
       "none", 3},
      {"both locked, double a", "3-3 1-5", "0-3 1-3 2-3 3-4 3-5 3-6 0-5 2-5 4-5 5-5 5-6", 3, 5, "",
       "3-3", 3},
      {"both locked, double b", "1-3 5-5", "0-3 2-3 3-3 3-4 3-5 3-6 0-5 1-5 2-5 4-5 5-6", 3, 5, "",
       "5-5", 5},
      {"double rule answers first", "3-3 1-5", "3-6 0-3 1-3 2-3", 3, 5, "", "3-3", 3},
  };
  for (const caso& c : casos) confere(c, escolha::trancaponta);

  // The strategies that start with the lock follow the end it left.
  confere({"a locked", "1-3 0-5 2-5", tres, 3, 5, "quati", "0-5", 5}, escolha::escolhepedra);
  // 2-5 would open 2 and 0-5 would open 0, each held once and known twice, so the tie goes to the
  // first in the hand.
  confere({"a locked", "1-3 2-5 0-5", tres, 3, 5, "espora", "2-5", 5}, escolha::escolhepedra);
  confere({"both locked", "1-3 1-5", "0-3 2-3 3-3 3-4 3-5 3-6 0-5 2-5 4-5 5-5 5-6", 3, 5, "gaviao",
           "1-3", 3},
          escolha::escolhepedra);
}

TEST(Escolha, EmpatesFicamComAPrimeiraDaMao) {
  // Ends 2 and 4 after 6-6, 2-6, 4-6.
  const char* const jogadas = "6-6 2-6 4-6";
  // Swapping two tiles of equal score swaps the answer, so a later tile must score strictly more
  // to replace an earlier one. The marreco and nevoa pairs keep the hand and swap the ends
  // instead: 0-4 wins from second place once 4 is passed as a.
  const std::vector<caso> casos = {
      {"known counts 1 and 1", "1-2 0-4 3-5", jogadas, 2, 4, "bambu", "1-2", 2},
      {"known counts 1 and 1", "0-4 1-2 3-5", jogadas, 2, 4, "bambu", "0-4", 4},
      {"known counts 1 and 1", "0-4 1-2 3-5", jogadas, 2, 4, "quati", "0-4", 4},
      {"hand counts 1 and 1", "1-2 2-3 0-4", jogadas, 2, 4, "espora", "1-2", 2},
      {"hand counts 1 and 1", "2-3 1-2 0-4", jogadas, 2, 4, "espora", "2-3", 2},
      {"hand counts 1 and 1", "2-3 1-2 0-4", jogadas, 2, 4, "tucano", "2-3", 2},
      // Equal known counts on the two ends: a is kept, whichever value it shows.
      {"ends known alike", "1-2 0-4", jogadas, 2, 4, "marreco", "1-2", 2},
      {"ends known alike", "1-2 0-4", jogadas, 4, 2, "marreco", "0-4", 4},
      {"ends held alike", "1-2 0-4", jogadas, 2, 4, "nevoa", "1-2", -1},
      {"ends held alike", "1-2 0-4", jogadas, 4, 2, "nevoa", "0-4", -1},
  };
  for (const caso& c : casos) confere(c, escolha::escolhepedra);
}

TEST(Escolha, OutrosCaminhosDasEstrategias) {
  // The expected tile is not always the first that fits. For faisca 2-5 opens 2, held once, while
  // 1-5 opens 1, held twice with 0-1, so 1-5 goes out although it comes later.
  const std::vector<caso> casos = {
      // Only b can be played: the favourite end is b whatever its count.
      {"only b", "1-5 2-5 0-1", "6-6 5-6", 3, 5, "espora", "1-5", 5},
      {"only b", "2-5 1-5 0-1", "6-6 5-6", 3, 5, "faisca", "1-5", 5},
      {"only a", "0-1 3-4 2-3 4-4", "6-6 3-6", 3, 5, "marreco", "3-4", 3},
      // The fuller end is 5; the tile on both ends is still sent with no end asked for.
      {"fuller end b", "0-5 1-5 3-5 2-3", "6-6 3-6 5-6", 3, 5, "nevoa", "3-5", -1},
      // The newly opened end scores by what is known of it: 2-4 opens 4, held once and seen once.
      {"known new end", "1-3 2-4 5-6", "6-6 2-6 4-6", 3, 2, "bambu", "2-4", 2},
      // The matching value is read from valor1 first: 3-5 on ends 3 and 5 opens 5.
      {"both ends on one tile", "3-5 0-3", "6-6 3-6 5-6 1-5 2-5", 3, 5, "bambu", "3-5", 3},
      {"swapped values", "5-3 0-3", "6-6 3-6 5-6 1-3 2-3", 3, 5, "bambu", "5-3", 5},
  };
  for (const caso& c : casos) confere(c, escolha::escolhepedra);
}

// With nothing playable every name must give no tile and clear the end left from before. With no
// chain yet both ends are -1, and even a hand of all seven doubles has nothing to play.
TEST(Escolha, SemPedraJogavel) {
  const std::vector<caso> posicoes = {
      {"nothing on 3 or 5", "0-1 2-4 6-6", "6-6 3-6 5-6", 3, 5, "", "none", -1},
      {"both ends 2", "0-1 3-4 5-6", "6-6 2-6 4-6 2-4", 2, 2, "", "none", -1},
      {"empty hand", "", "6-6 3-6 5-6", 3, 5, "", "none", -1},
      {"no chain yet", "0-0 1-1 2-2 3-3 4-4 5-5 6-6", "", -1, -1, "", "none", -1},
  };
  std::vector<std::string> nomes = roster;
  // An empty name, one outside the roster and two in other letter cases: the refusal must not
  // depend on which strategy the name leads to.
  nomes.insert(nomes.end(), {"", "humano", "VAGALUME", "Lontra"});
  for (const caso& p : posicoes) {
    for (const std::string& nome : nomes) {
      caso c = p;
      c.nome = nome;
      confere(c, escolha::escolhepedra);
    }
    confere(p, escolha::carrocaboa);
    confere(p, escolha::trancaponta);
  }
}

// Letter case is ignored, but spaces are not trimmed and accented letters are not matched to plain
// ones. Any name that fails to match falls back to the first playable tile, 0-5 here.
TEST(Escolha, NomeEscolheAEstrategia) {
  // In the worked example primeirapedra gives 0-5, ultimapedra and pontacheia 5-5,
  // pontatrancada 1-3.
  const std::vector<lance> nomes = {
      {"vagalume", "5-5", -1},      {"VAGALUME", "5-5", -1},  {"VagaLume", "5-5", -1},
      {"vagalume ", "0-5", -1},     {"vaga lume", "0-5", -1}, {"gaviao", "1-3", 3},
      {"gavi\xc3\xa3o", "0-5", -1},  // "gavião": only a..z are upper-cased
      {"n\xc3\xa9voa", "0-5", -1},   // "névoa"
      {"nevoa", "5-5", -1},         {"", "0-5", -1},          {"zebra", "0-5", -1},
  };
  for (const lance& l : nomes)
    confere({"worked example", exemplo_mao, exemplo_jogadas, 3, 5, l.nome, l.pedra, l.ponta},
            escolha::escolhepedra);
}

// One situation is kept through all the calls, so a strategy remembered from an earlier name would
// show. The last call also proves that dardo clears the end 3 that quati left.
TEST(Escolha, NomeLidoACadaChamada) {
  situacao s = monta(exemplo_mao, exemplo_jogadas, "dardo");
  EXPECT_EQ(pedra(s, escolha::escolhepedra(s, 3, 5)), "0-5");
  s.nome = "vagalume";
  EXPECT_EQ(pedra(s, escolha::escolhepedra(s, 3, 5)), "5-5");
  s.nome = "quati";
  EXPECT_EQ(pedra(s, escolha::escolhepedra(s, 3, 5)), "1-3");
  EXPECT_EQ(s.pontaescolhida, 3);
  s.nome = "dardo";
  EXPECT_EQ(pedra(s, escolha::escolhepedra(s, 3, 5)), "0-5");
  EXPECT_EQ(s.pontaescolhida, -1);
}

}  // namespace
