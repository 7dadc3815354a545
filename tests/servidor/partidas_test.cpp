// Whole matches on a real server over the loopback: people and computers at one table.

#include <QJsonDocument>

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "apoio.h"

namespace {

using teste::cliente;
using teste::sala;

// Checks what every person heard of a whole match: the same moves in the same order, numbered
// without a gap, and a log that ends with the match.
void confere(const std::vector<cliente*>& pessoas, int jogadores) {
  const auto lances = pessoas[0]->todas("lance");
  ASSERT_FALSE(lances.empty());
  for (size_t i = 0; i < lances.size(); ++i)
    ASSERT_EQ(lances[i].value("lance").toInteger(), static_cast<qint64>(i + 1));
  for (cliente* c : pessoas) {
    EXPECT_EQ(c->erros, 0);
    const auto seus = c->todas("lance");
    ASSERT_EQ(seus.size(), lances.size());
    for (size_t i = 0; i < lances.size(); ++i) ASSERT_EQ(seus[i], lances[i]);
  }
  const auto fim = pessoas[0]->todas("fim_partida");
  ASSERT_EQ(fim.size(), 1u);
  const QJsonArray placar = fim[0].value("placar").toArray();
  const auto rodadas = pessoas[0]->todas("fim_rodada");
  ASSERT_GE(rodadas.size(), 2u);
  EXPECT_EQ(placar.first().toString(), "** Inicio do jogo **");
  EXPECT_TRUE(placar.last().toString().endsWith(" Venceu a partida. **"));
  // In pairs the second line says who plays with whom.
  const bool duplas = pessoas[0]->todas("lugares").back().value("duplas").toBool();
  EXPECT_EQ(static_cast<size_t>(placar.size()), rodadas.size() + (duplas ? 3 : 2));
  const int v = fim[0].value("vencedor").toInt();
  ASSERT_GE(v, 1);
  ASSERT_LE(v, jogadores);
  EXPECT_GE(fim[0].value("pontos").toArray().at(v - 1).toInt(), 4);
  // Every round dealt each seat its share, and a seat that played out had nothing left.
  const int share = jogadores == 2 ? 14 : jogadores == 3 ? 9 : 7;
  for (cliente* c : pessoas)
    for (const QJsonObject& r : c->todas("rodada")) {
      EXPECT_EQ(r.value("mao").toArray().size(), share);
      EXPECT_EQ(r.value("pedras").toArray().size(), jogadores);
    }
}

class Partidas : public testing::TestWithParam<int> {};

TEST_P(Partidas, TwoPeopleAndTheComputersPlayAWholeMatch) {
  const int jogadores = GetParam();
  sala s;
  auto pessoas = s.mesa(jogadores, 2, true);
  ASSERT_TRUE(teste::ate([&] { return pessoas[0]->acabou && pessoas[1]->acabou; }, 30000));
  confere(pessoas, jogadores);
  // The seats nobody took were played by computers under roster names of their own.
  const QJsonObject lugares = pessoas[0]->todas("lugares").back();
  const QJsonArray assentos = lugares.value("assentos").toArray();
  ASSERT_EQ(assentos.size(), jogadores);
  QStringList nomes;
  for (const QJsonValue& a : assentos) nomes.append(a.toObject().value("nome").toString());
  nomes.removeDuplicates();
  EXPECT_EQ(nomes.size(), jogadores);
  for (int i = 2; i < jogadores; ++i) {
    EXPECT_EQ(assentos[i].toObject().value("quem").toString(), "computador");
    EXPECT_TRUE(protocolo::nomes().contains(assentos[i].toObject().value("nome").toString()));
  }
  // People's moves were theirs; the computers' were marked as such.
  for (const QJsonObject& l : pessoas[0]->todas("lance")) {
    const int a = l.value("assento").toInt();
    const bool aberturapelocomputador = l.value("ponta").toInt() == 0 && a > 2;
    if (a <= 2) EXPECT_FALSE(l.value("computador").toBool());
    else EXPECT_TRUE(l.value("computador").toBool() || aberturapelocomputador);
  }
}

INSTANTIATE_TEST_SUITE_P(servidor, Partidas, testing::Values(2, 3, 4));

TEST(Partidas, TheCreatorStartsAgainAfterAMatch) {
  sala s;
  auto pessoas = s.mesa(2, 2, true);
  ASSERT_TRUE(teste::ate([&] { return pessoas[0]->acabou && pessoas[1]->acabou; }, 30000));
  pessoas[0]->acabou = pessoas[1]->acabou = false;
  pessoas[1]->manda({{"tipo", "comeca"}});
  EXPECT_EQ(pessoas[1]->espera("erro").value("erro").toString(), "criador");
  pessoas[0]->manda({{"tipo", "comeca"}});
  ASSERT_TRUE(teste::ate([&] { return pessoas[0]->acabou && pessoas[1]->acabou; }, 30000));
  EXPECT_EQ(pessoas[0]->todas("fim_partida").size(), 2u);
}

// A person who drops is played by the computer, comes back with the ticket and plays on;
// nothing of the match is lost.
TEST(Partidas, APersonWhoDropsIsPlayedByTheComputerAndComesBack) {
  sala s;
  auto pessoas = s.mesa(4, 2, false);
  cliente& a = *pessoas[0];
  cliente& b = *pessoas[1];
  b.automatico = true;
  ASSERT_TRUE(teste::ate([&] { return b.lance >= 1; }));
  b.jogaum();  // the opening may have left the turn to B before it played by itself
  // A holds the match at its own turn, so it cannot end while B is away.
  // Where it stood, should the turn never come round to A (seen once or twice under load).
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 1 && a.vez == 1; }, 30000))
      << "A: move " << a.lance << ", turn " << a.vez << "; B: move " << b.lance << ", turn "
      << b.vez << ", seat " << b.assento << ", errors " << b.erros << "; last to B: "
      << QJsonDocument(b.recebidas.empty() ? QJsonObject{} : b.recebidas.back())
             .toJson(QJsonDocument::Compact)
             .toStdString();
  const QString codigo = b.codigo;
  const QString bilhete = b.bilhete;
  b.automatico = false;
  b.s.abort();  // as a lost network would
  auto ausente = [&] {
    for (const QJsonObject& l : a.todas("lugares"))
      if (!l.value("assentos").toArray().at(1).toObject().value("ligado").toBool()) return true;
    return false;
  };
  ASSERT_TRUE(teste::ate(ausente));
  const size_t antes = a.todas("lance").size();
  a.jogaum();
  ASSERT_TRUE(teste::ate([&] { return a.vez == 1 && a.todas("lance").size() > antes + 1; }));
  bool pelocomputador = false;
  for (const QJsonObject& l : a.todas("lance"))
    if (l.value("assento").toInt() == 2 && l.value("lance").toInteger() > static_cast<qint64>(antes))
      pelocomputador = l.value("computador").toBool();
  EXPECT_TRUE(pelocomputador) << "the seat away was not played by the computer";

  cliente& errado = s.novo();
  errado.manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", QString(32, u'0')}});
  EXPECT_EQ(errado.espera("erro").value("erro").toString(), "mesa");

  cliente& volta = s.novo();
  volta.automatico = true;
  volta.manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", bilhete}});
  EXPECT_EQ(volta.espera("sentado").value("assento").toInt(), 2);
  const QJsonObject e = volta.espera("estado");
  ASSERT_FALSE(e.isEmpty());
  EXPECT_EQ(e.value("mao").toArray().size(), e.value("pedras").toArray().at(1).toInt());
  EXPECT_EQ(e.value("lance").toInteger(), a.lance);
  EXPECT_TRUE(teste::ate([&] {
    const QJsonObject l = a.todas("lugares").back();
    return l.value("assentos").toArray().at(1).toObject().value("ligado").toBool();
  }));
  a.automatico = true;
  a.jogaum();
  ASSERT_TRUE(teste::ate([&] { return a.acabou && volta.acabou; }, 30000));
  const auto lances = a.todas("lance");
  for (size_t i = 0; i < lances.size(); ++i)
    ASSERT_EQ(lances[i].value("lance").toInteger(), static_cast<qint64>(i + 1));
  // What the one who came back heard since is what everyone heard, and its moves are its own.
  const auto depois = volta.todas("lance");
  ASSERT_FALSE(depois.empty());
  EXPECT_EQ(depois.front().value("lance").toInteger(), e.value("lance").toInteger() + 1);
  bool seus = false;
  for (const QJsonObject& l : depois) {
    EXPECT_EQ(l, lances[static_cast<size_t>(l.value("lance").toInteger() - 1)]);
    if (l.value("assento").toInt() == 2 && l.value("ponta").toInt() != 0) {
      EXPECT_FALSE(l.value("computador").toBool());
      seus = true;
    }
  }
  EXPECT_TRUE(seus);
  EXPECT_EQ(volta.erros, 0);
  EXPECT_EQ(a.erros, 0);
}

// Each refused move says why and changes nothing at the table.
TEST(Partidas, AWrongMoveIsRefusedWithItsReasonAndChangesNothing) {
  sala s(teste::rapido(), 42);
  auto pessoas = s.mesa(2, 2, false);
  cliente& a = *pessoas[0];
  cliente& b = *pessoas[1];
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 1 && b.lance >= 1; }));
  cliente& davez = a.vez == a.assento ? a : b;
  cliente& outro = &davez == &a ? b : a;
  ASSERT_EQ(davez.vez, davez.assento);

  auto estado = [](cliente& c) {
    c.manda({{"tipo", "estado"}});
    QJsonObject e = c.espera("estado");
    e.remove("id");
    return e;
  };
  const QJsonObject antes = estado(davez);
  const QJsonObject antesoutro = estado(outro);
  auto recusa = [&](cliente& c, QJsonObject pedido, const char* codigo) {
    pedido.insert("id", 77);
    c.manda(pedido);
    const QJsonObject e = c.espera("erro");
    EXPECT_EQ(e.value("erro").toString(), codigo) << QJsonDocument(pedido).toJson().toStdString();
    EXPECT_EQ(e.value("id").toInt(), 77);
    EXPECT_FALSE(e.value("motivo").toString().isEmpty());
  };
  const double l = static_cast<double>(davez.lance);
  const QString qualquer = outro.mao.first();
  recusa(outro, {{"tipo", "joga"}, {"pedra", qualquer}, {"lance", l}}, "vez");
  recusa(outro, {{"tipo", "passa"}, {"lance", l}}, "vez");
  // A tile of the other hand, which this seat does not hold.
  recusa(davez, {{"tipo", "joga"}, {"pedra", qualquer}, {"lance", l}}, "pedra");
  QString fora, cabe;
  for (const QString& p : davez.mao) {
    const bool encaixa = p.contains(QString::number(davez.pontas[0])) ||
                         p.contains(QString::number(davez.pontas[1]));
    (encaixa ? cabe : fora) = p;
  }
  ASSERT_FALSE(fora.isEmpty());
  ASSERT_FALSE(cabe.isEmpty());
  recusa(davez, {{"tipo", "joga"}, {"pedra", fora}, {"lance", l}}, "ponta");
  recusa(davez, {{"tipo", "joga"}, {"pedra", cabe}, {"lance", l - 1}}, "atrasado");
  recusa(davez, {{"tipo", "passa"}, {"lance", l}}, "passa");
  EXPECT_EQ(estado(davez), antes);
  EXPECT_EQ(estado(outro), antesoutro);

  // A move sent twice, as a key pressed twice would: the second is late.
  const QJsonObject joga{{"tipo", "joga"}, {"pedra", cabe}, {"lance", l}};
  davez.manda(joga);
  davez.manda(joga);
  const QJsonObject feito = davez.espera("lance");
  EXPECT_EQ(feito.value("assento").toInt(), davez.assento);
  EXPECT_EQ(teste::normal(feito.value("pedra").toString()), teste::normal(cabe));
  EXPECT_EQ(davez.espera("erro").value("erro").toString(), "atrasado");
  EXPECT_EQ(outro.espera("lance"), feito);
}

TEST(Partidas, SeatsAndNamesAreCheckedWhenJoining) {
  sala s;
  cliente& a = s.novo();
  const QString codigo = a.cria("bambu", 2).value("codigo").toString();
  ASSERT_EQ(codigo.size(), 5);
  auto erro = [](cliente& c, const QJsonObject& o) {
    c.manda(o);
    return c.espera("erro").value("erro").toString().toStdString();
  };
  cliente& b = s.novo();
  // Pairs take four players.
  EXPECT_EQ(erro(b, {{"tipo", "cria"}, {"nome", "quati"}, {"jogadores", 3}, {"duplas", true}}),
            "duplas");
  EXPECT_EQ(erro(a, {{"tipo", "arruma"}, {"jogadores", 2}, {"duplas", true}}), "duplas");
  EXPECT_EQ(erro(b, {{"tipo", "entra"}, {"codigo", "00000"}, {"nome", "quati"}}), "mesa");
  EXPECT_EQ(erro(b, {{"tipo", "entra"}, {"codigo", codigo}, {"nome", "bambu"}}), "nome");
  EXPECT_EQ(erro(b, {{"tipo", "entra"}, {"codigo", codigo}, {"nome", "quati"}, {"assento", 1}}),
            "lotada");
  EXPECT_EQ(erro(b, {{"tipo", "comeca"}}), "sentado");
  EXPECT_EQ(b.entra(codigo, "quati").value("assento").toInt(), 2);
  EXPECT_EQ(erro(b, {{"tipo", "arruma"}, {"jogadores", 3}}), "criador");
  EXPECT_EQ(erro(b, {{"tipo", "cria"}, {"nome", "dardo"}}), "sentado");
  cliente& c = s.novo();
  EXPECT_EQ(erro(c, {{"tipo", "entra"}, {"codigo", codigo}, {"nome", "dardo"}}), "lotada");
  // Three players now: the third person finds a seat.
  a.manda({{"tipo", "arruma"}, {"jogadores", 3}, {"computadores", QJsonArray{"nevoa"}}});
  EXPECT_FALSE(a.espera("arrumada").isEmpty());
  EXPECT_EQ(c.entra(codigo, "dardo").value("assento").toInt(), 3);
  EXPECT_EQ(erro(a, {{"tipo", "arruma"}, {"jogadores", 2}}), "lotada");
  // The third person leaves; its seat gets the computer the creator named.
  c.manda({{"tipo", "sai"}});
  EXPECT_FALSE(c.espera("saiu").isEmpty());
  a.manda({{"tipo", "comeca"}});
  EXPECT_FALSE(a.espera("rodada").isEmpty());
  const QJsonArray assentos = a.todas("lugares").back().value("assentos").toArray();
  ASSERT_EQ(assentos.size(), 3);
  EXPECT_EQ(assentos[2].toObject().value("nome").toString(), "nevoa");
  EXPECT_EQ(assentos[2].toObject().value("quem").toString(), "computador");
  cliente& d = s.novo();
  EXPECT_EQ(erro(d, {{"tipo", "entra"}, {"codigo", codigo}, {"nome", "lontra"}}), "comecou");
}

}  // namespace

namespace {

// Coming back while the old connection still looks alive: the seat moves to the new one, the
// old one is closed, and the table goes on with the new one.
TEST(Partidas, ComingBackTakesTheSeatFromAConnectionNotYetSeenGone) {
  sala s;
  auto pessoas = s.mesa(2, 2, false);
  cliente& a = *pessoas[0];
  cliente& velho = *pessoas[1];
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 1; }));
  cliente& novo = s.novo();
  novo.manda({{"tipo", "volta"}, {"codigo", velho.codigo}, {"bilhete", velho.bilhete}});
  EXPECT_EQ(novo.espera("sentado").value("assento").toInt(), 2);
  EXPECT_FALSE(novo.espera("estado").isEmpty());
  EXPECT_TRUE(teste::ate([&] { return !velho.ligado(); }, 5000));
  // The new connection plays the match out with the first.
  a.automatico = novo.automatico = true;
  a.jogaum();
  novo.jogaum();
  ASSERT_TRUE(teste::ate([&] { return a.acabou && novo.acabou; }, 30000));
  EXPECT_EQ(a.erros, 0);
  EXPECT_EQ(novo.erros, 0);
}

// Leaving for good during a match: the computer plays the seat to the end and the ticket no
// longer takes it back.
TEST(Partidas, APersonWhoLeavesIsReplacedForGoodAndTheTicketStopsWorking) {
  sala s;
  auto pessoas = s.mesa(2, 2, false);
  cliente& a = *pessoas[0];
  cliente& b = *pessoas[1];
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 1; }));
  b.manda({{"tipo", "sai"}});
  EXPECT_FALSE(b.espera("saiu").isEmpty());
  b.manda({{"tipo", "estado"}});
  EXPECT_EQ(b.espera("erro").value("erro").toString(), "sentado");
  a.automatico = true;
  a.jogaum();
  ASSERT_TRUE(teste::ate([&] { return a.acabou; }, 30000));
  for (const QJsonObject& l : a.todas("lance")) {
    if (l.value("assento").toInt() == 2 && l.value("lance").toInteger() > 1) {
      EXPECT_TRUE(l.value("computador").toBool());
    }
  }
  cliente& c = s.novo();
  c.manda({{"tipo", "volta"}, {"codigo", b.codigo}, {"bilhete", b.bilhete}});
  EXPECT_EQ(c.espera("erro").value("erro").toString(), "mesa");
  EXPECT_EQ(a.erros, 0);
}

}  // namespace

namespace {

// A whole match in pairs, seats 1 and 3 against 2 and 4, with two people who are partners or
// opponents and computers in the other seats. Every person hears one score per pair: both
// partners show it, it only grows, by what the round's winner won for its pair, and the match
// ends with the round that takes a pair to 4.
class Duplas : public testing::TestWithParam<int> {};

TEST_P(Duplas, APairScoresTogetherAndWinsAtFourPoints) {
  const int segundo = GetParam();  // the second person's seat: 3 is the first one's partner
  sala s;
  cliente& a = s.novo();
  a.automatico = true;
  ASSERT_EQ(a.cria("bambu", 4, true).value("assento").toInt(), 1);
  cliente& b = s.novo();
  b.automatico = true;
  b.manda({{"tipo", "entra"}, {"codigo", a.codigo}, {"nome", "dardo"}, {"assento", segundo}});
  ASSERT_EQ(b.espera("sentado").value("assento").toInt(), segundo);
  EXPECT_TRUE(a.todas("lugares").back().value("duplas").toBool());
  a.manda({{"tipo", "comeca"}});
  ASSERT_TRUE(teste::ate([&] { return a.acabou && b.acabou; }, 30000));
  const std::vector<cliente*> pessoas{&a, &b};
  confere(pessoas, 4);

  const QJsonArray assentos = a.todas("lugares").back().value("assentos").toArray();
  ASSERT_EQ(assentos.size(), 4);
  auto nome = [&](int a) { return assentos[a - 1].toObject().value("nome").toString(); };
  EXPECT_EQ(nome(segundo), "dardo");

  // Both people heard the same rounds end the same way.
  const auto rodadas = a.todas("fim_rodada");
  ASSERT_EQ(b.todas("fim_rodada"), rodadas);
  const auto fins = a.todas("fim_partida");
  ASSERT_EQ(b.todas("fim_partida"), fins);
  ASSERT_EQ(fins.size(), 1u);
  // The log says from the start who plays with whom.
  const QString quem =
      QStringLiteral("Duplas: %1 e %2 contra %3 e %4.").arg(nome(1), nome(3), nome(2), nome(4));
  EXPECT_EQ(fins[0].value("placar").toArray().at(1).toString(), quem);

  auto pares = [](const QJsonArray& pontos) {
    EXPECT_EQ(pontos.size(), 4);
    EXPECT_EQ(pontos.at(0).toInt(), pontos.at(2).toInt()) << "seats 1 and 3 are one pair";
    EXPECT_EQ(pontos.at(1).toInt(), pontos.at(3).toInt()) << "seats 2 and 4 are one pair";
    return std::array<int, 2>{pontos.at(0).toInt(), pontos.at(1).toInt()};
  };
  std::array<int, 2> antes{0, 0};
  for (size_t i = 0; i < rodadas.size(); ++i) {
    const QJsonObject& r = rodadas[i];
    const std::array<int, 2> agora = pares(r.value("pontos").toArray());
    const int w = r.value("assento").toInt();
    const QString resultado = r.value("resultado").toString();
    std::array<int, 2> esperado = antes;
    if (resultado == "anulada") {
      EXPECT_EQ(w, 0);
      EXPECT_FALSE(r.contains("dupla"));
    } else {
      ASSERT_GE(w, 1);
      ASSERT_LE(w, 4);
      const int parceiro = (w + 1) % 4 + 1;
      EXPECT_EQ(r.value("dupla").toArray(),
                (QJsonArray{std::min(w, parceiro), std::max(w, parceiro)}));
      esperado[static_cast<size_t>((w - 1) % 2)] += r.value("ganhos").toInt();
      // The log names the pair with its points.
      const QString linha = r.value("placar").toString();
      EXPECT_TRUE(linha.startsWith(nome(w) + " ")) << linha.toStdString();
      const QString dupla = QStringLiteral("A dupla de %1 e %2 tem ")
                                .arg(nome(std::min(w, parceiro)), nome(std::max(w, parceiro)));
      EXPECT_TRUE(linha.contains(dupla)) << linha.toStdString();
    }
    EXPECT_EQ(agora, esperado) << "round " << i + 1;
    const bool ultima = i + 1 == rodadas.size();
    EXPECT_EQ(std::max(agora[0], agora[1]) >= 4, ultima) << "round " << i + 1;
    antes = agora;
  }
  // Each round began with the points the last one left.
  for (cliente* c : pessoas) {
    const auto comecos = c->todas("rodada");
    ASSERT_EQ(comecos.size(), rodadas.size());
    for (size_t i = 1; i < comecos.size(); ++i)
      EXPECT_EQ(comecos[i].value("pontos"), rodadas[i - 1].value("pontos"));
  }

  const QJsonObject& fim = fins[0];
  EXPECT_EQ(fim.value("pontos"), rodadas.back().value("pontos"));
  const int v = fim.value("vencedor").toInt();
  EXPECT_EQ(v, rodadas.back().value("assento").toInt());
  const int lado = (v - 1) % 2;
  EXPECT_GE(antes[static_cast<size_t>(lado)], 4);
  EXPECT_LT(antes[static_cast<size_t>(1 - lado)], 4);
  const QJsonArray dupla = fim.value("dupla").toArray();
  EXPECT_EQ(dupla, (QJsonArray{lado + 1, lado + 3}));
  EXPECT_EQ(fim.value("placar").toArray().last().toString(),
            QStringLiteral("** A dupla de %1 e %2 Venceu a partida. **")
                .arg(nome(lado + 1), nome(lado + 3)));
}

INSTANTIATE_TEST_SUITE_P(servidor, Duplas, testing::Values(3, 2));

}  // namespace
