// Clients that misbehave: garbage, floods, a client that never reads, too many of anything.
// Each gets a clear answer or is cut off, and every table stays as it was.

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>

#include <algorithm>

#include <gtest/gtest.h>

#include "apoio.h"
#include "cru.h"

namespace {

using teste::cliente;
using teste::sala;

QJsonObject estadode(cliente& c) {
  c.manda({{"tipo", "estado"}});
  QJsonObject e = c.espera("estado");
  e.remove("id");
  return e;
}

TEST(Abusos, GarbageGetsAClearErrorAndTheTablePlaysOn) {
  sala s(teste::rapido(), 7);
  auto pessoas = s.mesa(2, 2, false);
  cliente& a = *pessoas[0];
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 1; }));
  const QJsonObject antes = estadode(a);
  struct caso {
    QString texto;
    const char* codigo;
  };
  const caso casos[] = {
      {"", "json"},
      {"{{{{", "json"},
      {QString(5000, u'x'), "grande"},
      {"{\"tipo\":\"joga\",\"pedra\":\"9-9\",\"lance\":1}", "campo"},
      {"{\"tipo\":\"joga\",\"pedra\":\"1-1\",\"lance\":\"um\"}", "campo"},
      {"{\"tipo\":\"entra\",\"codigo\":\"12345\",\"nome\":\"quati\"}", "sentado"},
      {"{\"tipo\":\"ola\",\"versao\":1}", "ola"},
      {"{\"tipo\":\"\\u0000\"}", "tipo"},
      {QString::fromUtf8("{\"tipo\":\"ol\xc3\xa1\"}"), "tipo"},
      {QString(QString(2000, u'[') + QString(2000, u']')), "json"},
  };
  for (const caso& c : casos) {
    a.mandatexto(c.texto);
    EXPECT_EQ(a.espera("erro").value("erro").toString(), c.codigo) << c.texto.left(60).toStdString();
  }
  a.s.sendBinaryMessage(QByteArray("\x01\x02\x03", 3));
  EXPECT_EQ(a.espera("erro").value("erro").toString(), "json");
  EXPECT_EQ(estadode(a), antes);
  // Both still play the match to its end.
  a.automatico = pessoas[1]->automatico = true;
  a.manda({{"tipo", "estado"}});
  pessoas[1]->manda({{"tipo", "estado"}});
  EXPECT_TRUE(teste::ate([&] { return a.acabou && pessoas[1]->acabou; }, 30000));
}

TEST(Abusos, ABadMessageTooManyOrTooLargeClosesTheConnection) {
  servidor::limites l = teste::rapido();
  l.ruins = 5;
  sala s(l);
  cliente& a = s.novo();
  for (int i = 0; i < 4; ++i) a.mandatexto("lixo");
  a.manda({{"tipo", "estado"}});  // a good one between resets the count
  for (int i = 0; i < 4; ++i) a.mandatexto("lixo");
  EXPECT_FALSE(teste::ate([&] { return !a.ligado(); }, 500));
  a.mandatexto("lixo");
  EXPECT_TRUE(teste::ate([&] { return !a.ligado(); }, 5000));
  EXPECT_EQ(a.s.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);

  cliente& b = s.novo();
  b.mandatexto(QString(70000, u'x'));
  EXPECT_TRUE(teste::ate([&] { return !b.ligado(); }, 5000));
  EXPECT_EQ(b.s.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
  EXPECT_TRUE(teste::ate([&] { return s.srv->conexoes() == 0; }, 5000));
}

TEST(Abusos, AFloodIsSlowedThenCutOffWhileTheTableGoesOn) {
  servidor::limites l;
  l.porsegundo = 20;
  l.rajada = 40;
  l.descartes = 200;
  sala s(l);
  auto pessoas = s.mesa(2, 2, false);
  cliente& a = *pessoas[0];
  cliente& b = *pessoas[1];
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 1 && b.lance >= 1; }));
  // A burst a little above the limit, once the bucket is full again: answered up to it, one
  // warning, the connection kept.
  teste::ate([] { return false; }, 2100);
  for (int i = 0; i < 60; ++i) a.manda({{"tipo", "estado"}});
  ASSERT_TRUE(teste::ate([&] { return !a.todas("erro").empty(); }));
  teste::ate([] { return false; }, 300);
  EXPECT_GE(a.todas("estado").size(), 40u);
  EXPECT_LE(a.todas("estado").size(), 50u);
  ASSERT_EQ(a.todas("erro").size(), 1u);
  EXPECT_EQ(a.todas("erro")[0].value("erro").toString(), "taxa");
  EXPECT_TRUE(a.ligado());
  // A flood: cut off; the other person's seat is untouched and the match goes on.
  for (int i = 0; i < 400; ++i) a.manda({{"tipo", "estado"}});
  EXPECT_TRUE(teste::ate([&] { return !a.ligado(); }, 5000));
  EXPECT_EQ(a.s.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  // At a person's pace: a machine playing out a match would pass the limit itself.
  b.automatico = true;
  b.pausa = 60;
  b.manda({{"tipo", "estado"}});
  EXPECT_TRUE(teste::ate([&] { return b.acabou; }, 60000));
  for (const QJsonObject& e : b.todas("erro")) ADD_FAILURE() << QJsonDocument(e).toJson().toStdString();
}

// The receive buffer of a raw connection that reads what the server sends only when told.
constexpr int pequeno = 1024;

TEST(Abusos, AClientThatNeverReadsIsDroppedAndItsSeatPlayedByTheComputer) {
  servidor::limites l;
  l.pendente = 16 * 1024;
  l.porsegundo = 100000;
  l.rajada = 100000;
  sala s(l);
  cliente& a = s.novo();
  a.automatico = true;
  const QString codigo = a.cria("bambu", 2).value("codigo").toString();
  teste::cru z(s.srv->porta(), nullptr, pequeno);
  ASSERT_TRUE(z.ligado());
  ASSERT_TRUE(z.aceito());
  z.texto(R"({"tipo":"ola","versao":1})");
  z.texto(QStringLiteral(R"({"tipo":"entra","codigo":"%1","nome":"quati"})").arg(codigo).toUtf8());
  ASSERT_TRUE(teste::ate([&] {
    for (const QJsonObject& o : a.todas("lugares"))
      if (o.value("assentos").toArray().at(1).toObject().value("quem") == "pessoa") return true;
    return false;
  }));
  a.manda({{"tipo", "comeca"}});
  // It asks for the table again and again, and reads none of the answers.
  for (int i = 0; i < 3000; ++i) z.texto(R"({"tipo":"estado"})");
  ASSERT_TRUE(teste::ate([&] { return s.srv->conexoes() == 1; }, 10000))
      << "the server still holds the client that does not read";
  ASSERT_TRUE(teste::ate([&] { return a.acabou; }, 30000));
  EXPECT_EQ(a.erros, 0);
  const QJsonObject ultimo = a.todas("lugares").back();
  EXPECT_FALSE(ultimo.value("assentos").toArray().at(1).toObject().value("ligado").toBool());
}

using teste::quadros;

// What the kernel could not take at once waits in the server and goes out whole and in order
// once the client reads again.
TEST(Abusos, AClientThatReadsLateGetsEveryAnswerWholeAndInOrder) {
  servidor::limites l;
  l.pendente = 4 * 1024 * 1024;
  l.porsegundo = 100000;
  l.rajada = 100000;
  sala s(l);
  teste::cru z(s.srv->porta(), nullptr, pequeno);
  ASSERT_TRUE(z.ligado());
  ASSERT_TRUE(z.aceito());
  z.texto(R"({"tipo":"ola","versao":1,"id":0})");
  z.texto(R"({"tipo":"cria","nome":"bambu","jogadores":4,"id":0})");
  // Far more answers than the kernel's buffers of both ends hold, asked without reading.
  constexpr int pedidos = 4000;
  for (int i = 1; i <= pedidos; ++i)
    z.texto(QStringLiteral(R"({"tipo":"estado","id":%1})").arg(i).toUtf8());
  QByteArray fluxo;
  std::vector<QJsonObject> estados;
  qsizetype maior = 0;
  // The server answers while the client still does not read.
  teste::ate([] { return false; }, 1500);
  const bool todos = teste::ate([&] {
    fluxo += z.recebe();
    for (const QByteArray& q : quadros(fluxo)) {
      QJsonParseError e{};
      const QJsonObject o = QJsonDocument::fromJson(q, &e).object();
      EXPECT_EQ(e.error, QJsonParseError::NoError) << q.left(200).toStdString();
      if (o.value("tipo") == "estado") {
        estados.push_back(o);
        maior = std::max(maior, q.size());
      }
    }
    return estados.size() == pedidos;
  }, 20000);
  ASSERT_TRUE(todos) << estados.size() << " answers of " << pedidos;
  ASSERT_GE(maior * pedidos, 512 * 1024) << "too little to fill the kernel's buffers";
  for (int i = 0; i < pedidos; ++i) ASSERT_EQ(estados[i].value("id").toInt(), i + 1);
  EXPECT_EQ(s.srv->conexoes(), 1);
}

TEST(Abusos, LimitsOnTablesConnectionsAndTime) {
  servidor::limites l = teste::rapido();
  l.mesas = 2;
  l.porendereco = 4;
  l.ociosa = 300;
  sala s(l);
  cliente& a = s.novo();
  // This process stalls between connecting and saying hello, as it may on a loaded machine,
  // past a tick of the server's once-a-second check: the limits checked here must not hang on
  // how quickly the test's own clients speak.
  cliente& b = s.novo(1100);
  cliente& c = s.novo();
  const QString codigo = a.cria("bambu", 2).value("codigo").toString();
  b.cria("bambu", 2);
  c.manda({{"tipo", "cria"}, {"nome", "quati"}});
  EXPECT_EQ(c.espera("erro").value("erro").toString(), "cheio");
  // The fourth connection from this address is taken, even before its hello; the fifth is
  // closed at once.
  cliente quieto;
  ASSERT_TRUE(quieto.liga(s.url));
  cliente demais;
  QSignalSpy fora(&demais.s, &QWebSocket::disconnected);
  demais.s.open(s.url);
  ASSERT_TRUE(teste::ate([&] { return fora.count() == 1; }, 5000));
  EXPECT_EQ(demais.s.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  EXPECT_EQ(demais.s.closeReason(), "too many connections");
  EXPECT_TRUE(quieto.ligado());
  EXPECT_EQ(s.srv->conexoes(), 4);
  // A table nobody is connected to any more is closed; its code is then unknown.
  QSignalSpy fechadas(s.srv.get(), &servidor::servidor::mesafechada);
  a.fecha();
  ASSERT_TRUE(teste::ate([&] { return fechadas.count() == 1; }, 5000));
  EXPECT_EQ(fechadas.at(0).at(0).toString(), codigo);
  EXPECT_EQ(s.srv->mesas(), 1);
  c.manda({{"tipo", "entra"}, {"codigo", codigo}, {"nome", "quati"}});
  EXPECT_EQ(c.espera("erro").value("erro").toString(), "mesa");
  // And a new table can be made in its place.
  c.manda({{"tipo", "cria"}, {"nome", "quati"}});
  EXPECT_FALSE(c.espera("sentado").isEmpty());
}

// Alone on its server with the short limit: a client that had to stay would itself be cut off
// whenever this process stalled longer than the limit between connecting and saying hello.
TEST(Abusos, AConnectionThatNeverSaysHelloIsClosed) {
  servidor::limites l = teste::rapido();
  l.ola = 300;
  sala s(l);
  cliente quieto;
  ASSERT_TRUE(quieto.liga(s.url));
  ASSERT_TRUE(teste::ate([&] { return !quieto.ligado(); }, 5000));
  EXPECT_EQ(quieto.s.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
  EXPECT_EQ(quieto.s.closeReason(), "no hello");
  EXPECT_TRUE(teste::ate([&] { return s.srv->conexoes() == 0; }, 5000));
}

TEST(Abusos, AWrongVersionIsRefusedAndClosed) {
  sala s;
  cliente a;
  ASSERT_TRUE(a.liga(s.url));
  a.manda({{"tipo", "cria"}, {"nome", "bambu"}});
  EXPECT_EQ(a.espera("erro").value("erro").toString(), "ola");
  a.manda({{"tipo", "ola"}, {"versao", 2}});
  EXPECT_EQ(a.espera("erro").value("erro").toString(), "versao");
  EXPECT_TRUE(teste::ate([&] { return !a.ligado(); }, 5000));
}

TEST(Abusos, GuessingCodesIsCutOff) {
  servidor::limites l = teste::rapido();
  l.tentativas = 3;
  sala s(l);
  cliente& a = s.novo();
  for (int i = 0; i < 3; ++i)
    a.manda({{"tipo", "entra"}, {"codigo", QString::number(10000 + i)}, {"nome", "bambu"}});
  EXPECT_TRUE(teste::ate([&] { return !a.ligado(); }, 5000));
  EXPECT_EQ(a.todas("erro").size(), 3u);
}

}  // namespace
