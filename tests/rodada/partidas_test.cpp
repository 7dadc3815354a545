// Whole matches with no clip files, so nothing waits: the human's seat is moved through the focus
// as the game window moves it, by a policy that also passes and asks for wrong ends now and then,
// and the table is checked after every tile laid and every turn.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoiorodada.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

struct parametro {
  edicao e;
  int jogadores;
};

void PrintTo(const parametro& p, std::ostream* os) {
  PrintTo(p.e, os);
  *os << p.jogadores;
}

class partidas : public ::testing::TestWithParam<parametro> {
 protected:
  void SetUp() override {
    mplib::reinicia();
    mplib::defineedicao(GetParam().e);
    mplib::usatocador(mplib::tocadorsemsom());
    vazia = std::make_unique<apoio::pastaclipes>(std::vector<std::string>{});
  }
  void TearDown() override {
    tdomino::sementefixa(std::nullopt);
    mplib::reinicia();
    vazia.reset();
  }
  std::unique_ptr<apoio::pastaclipes> vazia;
};

// The human's move: mostly what the seat's own strategy would play, sometimes any tile of the hand
// on any end (often a pass), sometimes no tile at all.
void movehumano(tdomino& d, std::mt19937& g) {
  tpessdomino* h = d.jogador[1];
  const int sorte = std::uniform_int_distribution<int>(0, 9)(g);
  if (sorte == 0 || h->npedras == 0) {
    rodadateste::jogaquieto(d, nullptr, -1);
    return;
  }
  if (sorte <= 2) {
    tpedradomino* t = h->pedra(std::uniform_int_distribution<int>(0, h->npedras - 1)(g));
    const int pontas[] = {-1, d.ponta1, d.ponta2, std::uniform_int_distribution<int>(0, 6)(g)};
    rodadateste::jogaquieto(d, t, pontas[std::uniform_int_distribution<int>(0, 3)(g)]);
    return;
  }
  tpedradomino* t = h->escolhepedra(d.ponta1, d.ponta2);
  if (t == nullptr) {
    rodadateste::jogaquieto(d, h->pedra(0), -1);  // fits no end: the pass by Enter
    return;
  }
  rodadateste::jogaquieto(d, t, h->pontaescolhida);
}

TEST_P(partidas, PartidasInteirasTerminamComUmVencedor) {
  const edicao e = GetParam().e;
  const int n = GetParam().jogadores;
  const std::vector<std::string> elenco = {"quati",  "vagalume", "lontra", "bambu",
                                           "espora", "nevoa",    "dardo"};
  std::mt19937 g(1234u + static_cast<unsigned>(n));
  const int npartidas = 25;
  for (int p = 0; p < npartidas; ++p) {
    SCOPED_TRACE("partida " + std::to_string(p));
    std::vector<std::string> nomes;
    for (int s = 0; s < n; ++s) nomes.push_back(elenco[(p + 2 * s) % elenco.size()]);
    tdomino::sementefixa(1000u * static_cast<unsigned>(n) + static_cast<unsigned>(p));
    auto d = rodadateste::mesaativa(e, nomes);
    int rodadas = 1;
    bool acabou = false;
    std::string falha;
    d->OnTerminateRodada = [&](tdomino* t) {
      if (falha.empty()) falha = t->confere();
      ++rodadas;
      t->novarodada();
      if (falha.empty()) falha = t->confere();
    };
    d->OnTerminatejogo = [&](tdomino*) { acabou = true; };
    // Every tile laid, the computers' included, leaves a whole table behind it.
    int pedras = 0;
    d->OnJogada = [&](tdomino* t) {
      ++pedras;
      if (falha.empty()) falha = t->confere();
    };
    d->novapartida();
    ASSERT_EQ(d->confere(), "");
    int lances = 0;
    while (!acabou && lances < 5000) {
      if (e == edicao::zumbar) {
        ASSERT_TRUE(d->suavez);
      }
      movehumano(*d, g);
      ASSERT_EQ(d->confere(), "");
      d->jogamaquinas();
      ASSERT_EQ(falha, "");
      ASSERT_EQ(d->confere(), "");
      ++lances;
    }
    ASSERT_TRUE(acabou) << "no end after " << lances << " moves";
    EXPECT_GE(pedras, rodadas * 2);  // at least the double six and one answer in every round
    EXPECT_TRUE(d->fimdepartida);

    int vencedores = 0;
    QString vencedor;
    for (int s = 1; s <= n; ++s) {
      if (d->jogador[s]->venceu()) {
        ++vencedores;
        vencedor = QString::fromStdString(d->jogador[s]->nome);
        EXPECT_GE(d->jogador[s]->pontos(), 4);
      } else {
        EXPECT_LT(d->jogador[s]->pontos(), 4);
      }
    }
    ASSERT_EQ(vencedores, 1);

    // The log: the opening line, one line per round, the closing line; each seat scored 1 or 2
    // per round it won.
    const QStringList& l = d->placar;
    ASSERT_EQ(l.size(), rodadas + 2);
    EXPECT_EQ(l.front(), "** Inicio do jogo **");
    EXPECT_EQ(l.back(), "** " + vencedor + " Venceu a partida. **");
    EXPECT_GE(rodadas, 2);
    std::map<QString, std::pair<int, int>> ganhas;  // name: rounds played out, won on points
    const QRegularExpression linha("^(\\w+) (bateu\\.|Ganhou por pontos\\.)$");
    for (int i = 1; i + 1 < l.size(); ++i) {
      if (l[i] == "ANULADA por empate.") continue;
      const auto m = linha.match(l[i]);
      ASSERT_TRUE(m.hasMatch()) << l[i].toStdString();
      auto& c = ganhas[m.captured(1)];
      (m.captured(2) == "bateu." ? c.first : c.second) += 1;
    }
    ASSERT_TRUE(l[l.size() - 2].startsWith(vencedor + " "));
    for (int s = 1; s <= n; ++s) {
      const auto c = ganhas[QString::fromStdString(d->jogador[s]->nome)];
      EXPECT_GE(d->jogador[s]->pontos(), c.first + c.second);
      EXPECT_LE(d->jogador[s]->pontos(), 2 * c.first + c.second);
    }
  }
}

// A match known by its points alone (a server's, a test's) is rebuilt in the rules: the points
// and the winner come back as given, and points no match can reach are refused.
TEST(partidacom, OsPontosDadosOuNenhumaPartida) {
  struct caso {
    int jogadores;
    bool duplas;
    std::vector<int> pontos;
    int vencedora;  // -1: refused
  };
  const caso casos[] = {
      {2, false, {0, 0}, 0},       {2, false, {3, 4}, 2},      {3, false, {5, 3, 3}, 1},
      {4, false, {3, 3, 3, 3}, 0}, {4, true, {3, 2, 3, 2}, 0}, {4, true, {1, 5, 1, 5}, 2},
      {2, false, {4, 4}, -1},       // two winners
      {2, false, {6, 0}, -1},       // past 5: the match ends at 4, a round scores 2 at most
      {4, true, {3, 2, 2, 2}, -1},  // partners apart
      {3, false, {1, 1}, -1},       // a seat missing
      {1, false, {0}, -1},          // no such match
      {3, true, {0, 0, 0}, -1},     // pairs take four
      {2, false, {-1, 0}, -1},      // below zero
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.pontos));
    const auto m = tdomino::partidacom(c.jogadores, c.duplas, c.pontos);
    ASSERT_EQ(m.has_value(), c.vencedora >= 0);
    if (!m) continue;
    EXPECT_EQ(m->duplas(), c.duplas);
    EXPECT_EQ(m->vencedora(), c.vencedora);
    for (int s = 1; s <= c.jogadores; ++s)
      EXPECT_EQ(m->pontosdoassento(s), c.pontos[static_cast<std::size_t>(s - 1)]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    rodada, partidas,
    ::testing::Values(parametro{edicao::zumbar, 2}, parametro{edicao::zumbar, 3},
                      parametro{edicao::zumbar, 4}, parametro{edicao::zumbarino, 2},
                      parametro{edicao::zumbarino, 3}, parametro{edicao::zumbarino, 4}));

}  // namespace
