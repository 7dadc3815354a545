// Who sits where before a match: a person moving to a free seat (friends sitting as partners)
// and the creator changing the number of players, on a real server over the loopback.

#include <QJsonDocument>

#include <gtest/gtest.h>

#include "apoio.h"

namespace {

using teste::cliente;
using teste::sala;

const char* const nomes[] = {"bambu", "nevoa", "quati", "dardo"};

// A table of `jogadores` with one person in each seat of `sentados`; the first is the one who
// made it, and moves to its seat before the others join theirs.
std::vector<cliente*> montamesa(sala& s, int jogadores, bool duplas,
                                const std::vector<int>& sentados) {
  std::vector<cliente*> v;
  cliente& a = s.novo();
  EXPECT_EQ(a.cria(nomes[0], jogadores, duplas).value("assento").toInt(), 1);
  v.push_back(&a);
  if (sentados[0] != 1) {
    a.manda({{"tipo", "muda"}, {"assento", sentados[0]}});
    EXPECT_EQ(a.espera("sentado").value("assento").toInt(), sentados[0]);
  }
  for (size_t i = 1; i < sentados.size(); ++i) {
    cliente& c = s.novo();
    c.manda({{"tipo", "entra"}, {"codigo", a.codigo}, {"nome", nomes[i]},
             {"assento", sentados[i]}});
    EXPECT_FALSE(c.espera("sentado").isEmpty());
    v.push_back(&c);
  }
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i]->assento, sentados[i]);
  // Everyone has heard every seat so far.
  for (cliente* c : v)
    EXPECT_TRUE(teste::ate([&] {
      const auto l = c->todas("lugares");
      if (l.empty()) return false;
      int pessoas = 0;
      for (const QJsonValue& x : l.back().value("assentos").toArray())
        pessoas += x.toObject().value("quem").toString() == "pessoa";
      return pessoas == static_cast<int>(v.size());
    }));
  return v;
}

// The names in seat order, "-" for a free seat, as the last `lugares` a client got says.
std::string quemonde(const cliente& c) {
  const auto l = c.todas("lugares");
  if (l.empty()) return "(none)";
  std::string r;
  for (const QJsonValue& x : l.back().value("assentos").toArray()) {
    const QJsonObject a = x.toObject();
    if (!r.empty()) r += ' ';
    r += a.value("quem").toString() == "livre" ? "-" : a.value("nome").toString().toStdString();
  }
  return r;
}

int criador(const cliente& c) { return c.todas("lugares").back().value("criador").toInt(); }

struct caso {
  const char* nome;
  int jogadores;
  bool duplas;
  std::vector<int> sentados;  // the seat of each person, the creator first
  int quem;                   // which person asks (an index into sentados)
  QJsonValue assento;         // the seat asked for
  const char* erro;           // the refusal's code, or empty when it is done
  const char* depois;         // the seats afterwards, as quemonde writes them
};

void PrintTo(const caso& c, std::ostream* os) { *os << c.nome; }

class Muda : public testing::TestWithParam<caso> {};

// The move is done for everyone, or refused with its code and nothing changes.
TEST_P(Muda, MovesToAFreeSeatOrIsRefusedChangingNothing) {
  const caso& k = GetParam();
  sala s;
  auto pessoas = montamesa(s, k.jogadores, k.duplas, k.sentados);
  cliente& c = *pessoas[static_cast<size_t>(k.quem)];
  const std::string antes = quemonde(c);
  const size_t lugaresantes = c.todas("lugares").size();
  const QString bilhete = c.bilhete;
  c.manda({{"tipo", "muda"}, {"assento", k.assento}, {"id", 77}});
  if (*k.erro) {
    const QJsonObject e = c.espera("erro");
    EXPECT_EQ(e.value("erro").toString().toStdString(), k.erro);
    // The reader's refusals (a field) come before the type is acted on, and name no request.
    if (e.value("erro").toString() != "campo") {
      EXPECT_EQ(e.value("pedido").toString(), "muda");
    }
    EXPECT_EQ(e.value("id").toInt(), 77);
    EXPECT_FALSE(e.value("motivo").toString().isEmpty());
    // Nothing changed: no new seats were sent, and the table is as it was.
    c.manda({{"tipo", "estado"}});
    ASSERT_FALSE(c.espera("estado").isEmpty());
    EXPECT_EQ(c.todas("lugares").size(), lugaresantes);
    EXPECT_EQ(quemonde(c), antes);
    EXPECT_EQ(c.assento, k.sentados[static_cast<size_t>(k.quem)]);
    return;
  }
  const QJsonObject sentado = c.espera("sentado");
  EXPECT_EQ(sentado.value("assento").toInt(), k.assento.toInt());
  EXPECT_EQ(sentado.value("bilhete").toString(), bilhete) << "the ticket changed with the seat";
  for (cliente* p : pessoas)
    EXPECT_TRUE(teste::ate([&] { return quemonde(*p) == k.depois; })) << quemonde(*p);
  // The creator's right goes with the creator.
  EXPECT_EQ(criador(*pessoas.back()), pessoas[0]->assento);
  EXPECT_EQ(sentado.value("criador").toBool(), k.quem == 0);
}

const caso casosmuda[] = {
    {"PartnersInPairs", 4, true, {1, 2}, 1, 3, "", "bambu - nevoa -"},
    {"TheCreatorMovesAndKeepsTheRight", 2, false, {1}, 0, 2, "", "- bambu"},
    {"TheCreatorMovesToTheOtherPair", 4, true, {1, 3}, 0, 2, "", "- bambu nevoa -"},
    {"OwnSeat", 4, false, {1, 2}, 1, 2, "lotada", ""},
    {"AnotherPersonsSeat", 4, false, {1, 2}, 1, 1, "lotada", ""},
    {"BeyondThePlayers", 3, false, {1, 2}, 1, 4, "lotada", ""},
    {"SeatZero", 4, false, {1, 2}, 1, 0, "campo", ""},
    {"SeatFive", 4, false, {1, 2}, 1, 5, "campo", ""},
    {"SeatAsText", 4, false, {1, 2}, 1, "3", "campo", ""},
    {"NoSeat", 4, false, {1, 2}, 1, QJsonValue(), "campo", ""},
};

INSTANTIATE_TEST_SUITE_P(servidor, Muda, testing::ValuesIn(casosmuda),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST(Muda, RefusedDuringAMatchAndAtNoTable) {
  sala s;
  auto pessoas = s.mesa(4, 2, false);
  pessoas[1]->manda({{"tipo", "muda"}, {"assento", 3}});
  EXPECT_EQ(pessoas[1]->espera("erro").value("erro").toString(), "comecou");
  EXPECT_EQ(pessoas[1]->assento, 2);
  cliente& fora = s.novo();
  fora.manda({{"tipo", "muda"}, {"assento", 3}});
  EXPECT_EQ(fora.espera("erro").value("erro").toString(), "sentado");
}

// Partners chosen by moving: the match deals the pair as seated, the moved person gets the
// hand of the new seat and plays it, and a drop of that connection is seen at the new seat.
TEST(Muda, TheMovedPersonPlaysFromTheNewSeat) {
  sala s;
  auto pessoas = montamesa(s, 4, true, {1, 2});
  cliente& a = *pessoas[0];
  cliente& b = *pessoas[1];
  b.manda({{"tipo", "muda"}, {"assento", 3}});
  ASSERT_EQ(b.espera("sentado").value("assento").toInt(), 3);
  a.automatico = b.automatico = true;
  a.manda({{"tipo", "comeca"}});
  ASSERT_FALSE(b.espera("rodada").isEmpty());
  const QJsonArray assentos = a.todas("lugares").back().value("assentos").toArray();
  EXPECT_EQ(assentos[2].toObject().value("nome").toString(), "nevoa");
  EXPECT_EQ(assentos[2].toObject().value("quem").toString(), "pessoa");
  EXPECT_EQ(assentos[1].toObject().value("quem").toString(), "computador");
  ASSERT_TRUE(teste::ate([&] { return a.acabou && b.acabou; }, 30000));
  EXPECT_EQ(b.erros, 0);
  bool jogou = false;
  for (const QJsonObject& l : a.todas("lance"))
    if (l.value("assento").toInt() == 3 && !l.value("computador").toBool()) jogou = true;
  EXPECT_TRUE(jogou) << "the moved person never played seat 3";
  // In pairs, bambu and nevoa keep one score.
  const QJsonArray pontos = a.todas("fim_partida").back().value("pontos").toArray();
  EXPECT_EQ(pontos[0], pontos[2]);

  // Between matches a computer's seat is free: nevoa moves to seat 2, and the connection is
  // that seat's, so its drop is seen there.
  b.automatico = false;
  b.manda({{"tipo", "muda"}, {"assento", 2}});
  ASSERT_EQ(b.espera("sentado").value("assento").toInt(), 2);
  ASSERT_TRUE(teste::ate([&] { return quemonde(a).rfind("bambu nevoa ", 0) == 0; })) << quemonde(a);
  b.s.abort();
  ASSERT_TRUE(teste::ate([&] {
    const auto l = a.todas("lugares").back().value("assentos").toArray();
    return !l[1].toObject().value("ligado").toBool();
  })) << QJsonDocument(a.todas("lugares").back()).toJson().toStdString();
}

struct arrumacao {
  const char* nome;
  int jogadores;
  bool duplas;
  std::vector<int> sentados;
  int pede;                  // which person asks
  int novos;                 // the number of players asked for
  bool novasduplas;
  const char* erro;          // the refusal's code, or empty when it is done
  const char* depois;        // the seats afterwards
  std::vector<int> movidos;  // the new seat of each person, when done
};

void PrintTo(const arrumacao& c, std::ostream* os) { *os << c.nome; }

class Arruma : public testing::TestWithParam<arrumacao> {};

// The number of players changes for everyone, moving down whoever sits beyond it, or is
// refused and nothing changes.
TEST_P(Arruma, ChangesTheCountOrIsRefusedChangingNothing) {
  const arrumacao& k = GetParam();
  sala s;
  auto pessoas = montamesa(s, k.jogadores, k.duplas, k.sentados);
  cliente& c = *pessoas[static_cast<size_t>(k.pede)];
  const std::string antes = quemonde(c);
  const size_t lugaresantes = c.todas("lugares").size();
  std::vector<size_t> sentadosantes;
  for (cliente* p : pessoas) sentadosantes.push_back(p->todas("sentado").size());
  c.manda({{"tipo", "arruma"}, {"jogadores", k.novos}, {"duplas", k.novasduplas}});
  if (*k.erro) {
    EXPECT_EQ(c.espera("erro").value("erro").toString().toStdString(), k.erro);
    c.manda({{"tipo", "estado"}});
    ASSERT_FALSE(c.espera("estado").isEmpty());
    EXPECT_EQ(c.todas("lugares").size(), lugaresantes);
    EXPECT_EQ(quemonde(c), antes);
    EXPECT_EQ(c.todas("lugares").back().value("jogadores").toInt(), k.jogadores);
    return;
  }
  EXPECT_FALSE(c.espera("arrumada").isEmpty())
      << QJsonDocument(c.recebidas.back()).toJson(QJsonDocument::Compact).toStdString();
  for (cliente* p : pessoas) {
    ASSERT_TRUE(teste::ate([&] { return quemonde(*p) == k.depois; })) << quemonde(*p);
    const QJsonObject l = p->todas("lugares").back();
    EXPECT_EQ(l.value("jogadores").toInt(), k.novos);
    EXPECT_EQ(l.value("duplas").toBool(), k.novasduplas);
  }
  for (size_t i = 0; i < pessoas.size(); ++i) {
    EXPECT_TRUE(teste::ate([&] { return pessoas[i]->assento == k.movidos[i]; }))
        << nomes[i] << " is at " << pessoas[i]->assento;
    // A `sentado` for each person moved, and none for the others.
    EXPECT_EQ(pessoas[i]->todas("sentado").size() - sentadosantes[i],
              k.movidos[i] == k.sentados[i] ? 0u : 1u)
        << nomes[i];
  }
  EXPECT_EQ(criador(*pessoas[0]), pessoas[0]->assento);
}

const arrumacao casosarruma[] = {
    {"FourToTwo", 4, false, {1, 2}, 0, 2, false, "", "bambu nevoa", {1, 2}},
    {"TwoToFourInPairs", 2, false, {1, 2}, 0, 4, true, "", "bambu nevoa - -", {1, 2}},
    {"PairsToThree", 4, true, {1, 3}, 0, 3, false, "", "bambu - nevoa", {1, 3}},
    {"ASeatBeyondMovesDown", 4, false, {1, 4}, 0, 2, false, "", "bambu nevoa", {1, 2}},
    {"TwoSeatsBeyondMoveDownInOrder", 4, false, {1, 3, 4}, 0, 3, false, "",
     "bambu quati nevoa", {1, 3, 2}},
    {"TheCreatorMovesDownToo", 4, false, {4, 1}, 0, 2, false, "", "nevoa bambu", {2, 1}},
    {"MorePeopleThanSeats", 4, false, {1, 2, 3}, 0, 2, false, "lotada", "", {}},
    {"OnlyTheCreator", 4, false, {1, 2}, 1, 3, false, "criador", "", {}},
};

INSTANTIATE_TEST_SUITE_P(servidor, Arruma, testing::ValuesIn(casosarruma),
                         [](const auto& i) { return std::string(i.param.nome); });

// Moved down by a smaller table, a person's connection is the new seat's: it plays it.
TEST(Arruma, APersonMovedDownPlaysTheNewSeat) {
  sala s;
  auto pessoas = montamesa(s, 4, false, {1, 4});
  cliente& a = *pessoas[0];
  cliente& b = *pessoas[1];
  a.manda({{"tipo", "arruma"}, {"jogadores", 2}});
  ASSERT_FALSE(a.espera("arrumada").isEmpty());
  ASSERT_TRUE(teste::ate([&] { return b.assento == 2; }));
  a.automatico = b.automatico = true;
  a.manda({{"tipo", "comeca"}});
  ASSERT_TRUE(teste::ate([&] { return a.acabou && b.acabou; }, 30000));
  EXPECT_EQ(b.erros, 0);
  for (const QJsonObject& r : b.todas("rodada")) EXPECT_EQ(r.value("mao").toArray().size(), 14);
  b.s.abort();
  ASSERT_TRUE(teste::ate([&] {
    const auto l = a.todas("lugares").back().value("assentos").toArray();
    return !l[1].toObject().value("ligado").toBool();
  }));
}

TEST(Arruma, RefusedDuringAMatch) {
  sala s;
  auto pessoas = s.mesa(4, 2, false);
  pessoas[0]->manda({{"tipo", "arruma"}, {"jogadores", 2}});
  EXPECT_EQ(pessoas[0]->espera("erro").value("erro").toString(), "comecou");
}

// A server of this revision says so in its hello, so a client knows it may move.
TEST(Muda, TheHelloNamesTheRevision) {
  sala s;
  cliente& c = s.novo();
  EXPECT_EQ(c.todas("ola").back().value("revisao").toInt(), protocolo::revisao);
  EXPECT_GE(protocolo::revisao, 2);
}

}  // namespace
