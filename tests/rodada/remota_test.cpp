// A round heard at a server's table against the same round at home. The server's own table runs
// in this process with the player at its seat 1 and computers in the others; the same deal is
// laid out at a table at home, and the player makes the same moves at both (the first tile of the
// hand that fits, else a pass) while the computers choose by their names' strategies at both.
// Then a table at a server plays the server's messages. From the opening to the round's end, and
// the report keys after it, it must say exactly the clips the table at home said, in order.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "apoiorodada.h"
#include "escolha.h"
#include "mesa.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "regras.h"
#include "remota.h"

using rodadateste::frase;

namespace {

// The server's table, and everything it sent the player up to the end of the first round.
struct servidordemesa {
  std::unique_ptr<servidor::mesa> m;
  std::vector<QJsonObject> mensagens;
  std::vector<std::string> maos;  // every seat's hand as dealt, seat 1 first, "6-2 3-3"
  bool acabou = false;

  servidordemesa(int jogadores, bool duplas, quint64 semente) {
    m = std::make_unique<servidor::mesa>(
        QStringLiteral("12345"), jogadores, duplas,
        [this](quint64, const QString& t) { chega(t); }, semente);
    m->senta(QStringLiteral("bambu"), 0, 1);
    pede({});
  }

  void chega(const QString& t) {
    if (acabou) return;  // the next round is not compared
    const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
    mensagens.push_back(o);
    const QString tipo = o.value("tipo").toString();
    if (tipo == "fim_rodada") acabou = true;
    if (tipo != "rodada") return;
    // The hands as the round's message leaves the server, before the opening is laid.
    maos.clear();
    for (int s = 1; s <= m->jogo()->jogadores(); ++s) {
      std::string mao;
      for (const protocolo::pedra& p : m->jogo()->mao(s))
        mao += (mao.empty() ? "" : " ") + std::to_string(p.a) + "-" + std::to_string(p.b);
      maos.push_back(mao);
    }
  }

  // The player's request; no request at all starts the match.
  void pede(std::optional<protocolo::pedido> p) {
    if (!p) {
      protocolo::pedido c;
      c.t = protocolo::tipo::comeca;
      m->pede(1, c);
      return;
    }
    p->lance = m->lances();
    m->pede(1, *p);
  }
};

// The report keys once the round is over, as the game window answers them: F1 the ends, F5 the
// tiles in every hand, F6 the points, the digits the tiles played with each value.
void relatos(tdomino& d) {
  d.falapontas();
  d.falapedras();
  d.falapontos();
  for (int v = 0; v <= 6; ++v) mplib::falar(nomes::clipcontagem(d.jogador[1]->contajogadas(v)));
}

// Where two journals part, with what comes before and after.
std::string ondepartem(const frase& a, const frase& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const auto trecho = [i](const frase& f) {
    std::string t;
    for (std::size_t k = i < 6 ? 0 : i - 6; k < f.size() && k < i + 8; ++k)
      t += (k == i ? " | " : " ") + f[k];
    return t;
  };
  return "they part at clip " + std::to_string(i) + "\nat the server:" + trecho(a) +
         "\nat home:      " + trecho(b);
}

struct caso {
  const char* nome;
  int jogadores;
  bool duplas;
  quint64 semente;  // the server's deal, chosen for what the round then holds
  bool abre;        // the player holds the double six
  const char* fim;  // how the round ends
};

const caso casos[] = {
    {"DoisTrancada", 2, false, 3, true, "pontos"},
    {"TresAnulada", 3, false, 17, false, "anulada"},
    {"QuatroBatida", 4, false, 4, false, "bateu"},
    {"DuplasBatida", 4, true, 3, true, "bateu"},
    {"DuplasTrancada", 4, true, 1, false, "pontos"},
};

void PrintTo(const caso& c, std::ostream* os) { *os << c.nome; }

class remotaouvida : public ::testing::TestWithParam<std::tuple<edicao, caso>> {
 protected:
  edicao ed() const { return std::get<0>(GetParam()); }
  void SetUp() override {
    mplib::reinicia();
    mplib::defineedicao(ed());
    mplib::usatocador(mplib::tocadorsemsom());
    clipes = std::make_unique<apoio::pastaclipes>(1);
  }
  void TearDown() override {
    d.reset();
    mplib::reinicia();
    clipes.reset();
  }
  frase ouve() {
    mplib::esperacalado();
    const frase f = mplib::enfileirados();
    mplib::limpadiario();
    return f;
  }

  // The round at home, from the opening to its end, and the player's moves sent to the server.
  frase emcasa(servidordemesa& s, const std::vector<std::string>& nomes, bool duplas) {
    d = rodadateste::mesaativa(ed(), nomes);
    d->duplas = duplas;
    int fins = 0;
    d->OnTerminateRodada = [&fins](tdomino*) { ++fins; };
    d->OnTerminatejogo = [&fins](tdomino*) { ++fins; };
    // Each tile held as the server's hand holds it, so its values are said in the same order.
    for (const std::string& mao : s.maos)
      for (const auto& v : escolha::lemao(mao)) {
        tpedradomino* t = d->pedra[static_cast<std::size_t>(regras::indicede(v.v1, v.v2))];
        t->setvalor1(v.v1);
        t->setvalor2(v.v2);
      }
    d->arrumamaos(s.maos);
    rodadateste::pontua(*d, std::vector<int>(nomes.size(), 0));
    ouve();
    d->saida();
    for (int vez = 0; fins == 0 && vez < 30; ++vez) {
      EXPECT_FALSE(s.acabou) << "the server's round ended first";
      if (s.acabou) break;
      tpessdomino* eu = d->jogador[1];
      tpedradomino* t = nullptr;
      int ponta = -1;
      for (int i = 0; i < eu->npedras && !t; ++i) {
        tpedradomino* p = eu->pedra(i);
        const int k = regras::indicede(p->valor1(), p->valor2());
        for (int r : {d->ponta1, d->ponta2})
          if (!t && d->regra().lado(k, r) != 0) {
            t = p;
            ponta = r;
          }
      }
      protocolo::pedido p;
      p.t = t ? protocolo::tipo::joga : protocolo::tipo::passa;
      if (t) {
        p.p = {std::min(t->valor1(), t->valor2()), std::max(t->valor1(), t->valor2())};
        p.ponta = d->regra().lado(regras::indicede(t->valor1(), t->valor2()), ponta);
      }
      rodadateste::jogaquieto(*d, t, ponta);
      d->jogamaquinas();
      s.pede(p);
    }
    EXPECT_TRUE(s.acabou) << "the server's round did not end with the one at home";
    const frase f = ouve();
    relatos(*d);
    ditos = ouve();
    d.reset();
    return f;
  }

  frase noservidor(const servidordemesa& s) {
    d = rodadateste::mesaativa(ed(), {});
    // Owned by the table, as the game window's is.
    tmesaremota& r = *new tmesaremota(d.get(), 1, [](const QJsonObject&) {});
    int tratadas = 0;
    r.OnTratada = [&](const QJsonObject&) { ++tratadas; };
    std::size_t rodada = 0;
    while (rodada < s.mensagens.size() && s.mensagens[rodada].value("tipo") != "rodada") ++rodada;
    const auto joga = [&](std::size_t de, std::size_t ate) {
      const int antes = tratadas;
      for (std::size_t i = de; i < ate; ++i) r.recebe(s.mensagens[i]);
      if (!tratadas && de == 0) r.comeca();
      QElapsedTimer t;
      t.start();
      while (tratadas - antes < static_cast<int>(ate - de) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      EXPECT_EQ(tratadas - antes, static_cast<int>(ate - de)) << "messages left unplayed";
    };
    // The seats and the deal are the server's and the shuffle's own; what follows is compared.
    joga(0, rodada + 1);
    ouve();
    joga(rodada + 1, s.mensagens.size());
    const frase f = ouve();
    relatos(*d);
    ditos = ouve();
    // The log F4 reads is the server's, line for line, before the match's end sends it whole.
    EXPECT_EQ(d->placar, s.m->jogo()->placar());
    d.reset();
    return f;
  }

  std::unique_ptr<apoio::pastaclipes> clipes;
  std::unique_ptr<tdomino> d;
  frase ditos;  // the report keys' answers once the round was over
};

TEST_P(remotaouvida, ARoundSoundsAsItDoesAtHome) {
  const caso& c = std::get<1>(GetParam());
  servidordemesa s(c.jogadores, c.duplas, c.semente);
  ASSERT_EQ(static_cast<int>(s.maos.size()), c.jogadores);
  std::vector<std::string> nomes;
  for (int a = 1; a <= c.jogadores; ++a) nomes.push_back(s.m->assento(a).nome.toStdString());
  frase casa = emcasa(s, nomes, c.duplas);
  ASSERT_FALSE(casa.empty());
  // The deal still gives the round worth hearing.
  const QString fim = s.mensagens.back().value("resultado").toString();
  EXPECT_EQ(fim.toStdString(), c.fim);
  EXPECT_EQ(casa.front() == "quemsai.wav", c.abre);
  // Once a move blocks the round the rules end it; at home the seats after it up to the player
  // still pass aloud first, and the server, whose rules end the round at once, sends no such
  // passes. Those passes are the one difference allowed.
  if (fim != "bateu") {
    auto i = std::find(casa.rbegin(), casa.rend(), "namesaha.wav").base() - 1;
    while (i - casa.begin() >= 2 && *(i - 1) == "boo.wav") i = casa.erase(i - 2, i);
  }
  const frase relatoscasa = ditos;
  const frase longe = noservidor(s);
  EXPECT_EQ(longe, casa) << ondepartem(longe, casa);
  ASSERT_FALSE(relatoscasa.empty());
  EXPECT_EQ(ditos, relatoscasa) << ondepartem(ditos, relatoscasa);
}

INSTANTIATE_TEST_SUITE_P(, remotaouvida,
                         ::testing::Combine(::testing::Values(edicao::zumbar, edicao::zumbarino),
                                            ::testing::ValuesIn(casos)),
                         [](const auto& i) {
                           return std::string(std::get<0>(i.param) == edicao::zumbar
                                                  ? "zumbar"
                                                  : "zumbarino") +
                                  "_" + std::get<1>(i.param).nome;
                         });

}  // namespace
