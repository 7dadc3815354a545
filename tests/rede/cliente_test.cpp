// The game's client of a table of people, against the real server program on the loopback.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "apoio.h"
#include "cliente.h"
#include "../apoio/certificado.h"
#ifdef Q_OS_WIN
#include "confiavel.h"
#endif

namespace {

using teste::ate;
using teste::ouvinte;

// Quick attempts and pings, so a lost connection is noticed and brought back within a test.
rede::cliente::ritmo depressa() {
  rede::cliente::ritmo r;
  r.primeira = 50;
  r.maxima = 400;
  r.prazo = 2000;
  r.ping = 200;
  return r;
}

struct pessoa {
  rede::cliente c;
  ouvinte o{c};
  explicit pessoa(const QUrl& url) {
    c.defineritmo(depressa());
    c.liga(url);
  }
  bool pronta() {
    return ate([this] { return c.pronto(); });
  }
};

TEST(Cliente, CreatesAndJoinsByCodeAndHearsEverythingInOrder) {
  teste::servidor srv;
  pessoa a(srv.url);
  // Asked before the hello is answered: it waits for it.
  EXPECT_GT(a.c.cria("bambu", 3), 0);
  ASSERT_TRUE(a.pronta());
  const QJsonObject sentado = a.o.espera("sentado");
  ASSERT_FALSE(sentado.isEmpty());
  EXPECT_EQ(a.o.msgs.front().value("tipo").toString(), "ola");
  EXPECT_EQ(sentado.value("assento").toInt(), 1);
  EXPECT_TRUE(sentado.value("criador").toBool());
  const QString codigo = sentado.value("codigo").toString();
  EXPECT_EQ(codigo.size(), 5);
  EXPECT_EQ(a.c.codigo(), codigo);
  EXPECT_EQ(a.c.assento(), 1);
  EXPECT_TRUE(a.c.criador());
  EXPECT_TRUE(a.c.sentado());
  EXPECT_EQ(a.c.bilhete().size(), 32);

  pessoa b(srv.url);
  const std::size_t antes = a.o.msgs.size();
  b.c.entra(codigo, "nevoa");
  const QJsonObject bs = b.o.espera("sentado");
  EXPECT_EQ(bs.value("assento").toInt(), 2);
  EXPECT_FALSE(bs.value("criador").toBool());
  EXPECT_FALSE(b.c.criador());
  EXPECT_NE(b.c.bilhete(), a.c.bilhete());
  // The creator hears the new seat (after the seats of its own creation, which may come after
  // its seat).
  QJsonArray s;
  ASSERT_TRUE(ate([&] {
    for (std::size_t i = antes; i < a.o.msgs.size(); ++i)
      if (a.o.msgs[i].value("tipo").toString() == "lugares") {
        s = a.o.msgs[i].value("assentos").toArray();
        if (s.size() == 3 && s[1].toObject().value("quem").toString() == "pessoa") return true;
      }
    return false;
  }));
  EXPECT_EQ(s[1].toObject().value("nome").toString(), "nevoa");
  EXPECT_EQ(s[2].toObject().value("quem").toString(), "livre");

  // The match: each gets its own hand, in order after the seats, and a move is heard by both.
  a.c.comeca();
  const QJsonObject ra = a.o.espera("rodada");
  const QJsonObject rb = b.o.espera("rodada");
  ASSERT_FALSE(ra.isEmpty());
  ASSERT_FALSE(rb.isEmpty());
  EXPECT_EQ(ra.value("mao").toArray().size(), 9);
  EXPECT_NE(ra.value("mao"), rb.value("mao"));
  EXPECT_FALSE(a.o.espera("lance").isEmpty());
  EXPECT_FALSE(b.o.espera("lance").isEmpty());
  EXPECT_EQ(a.o.conta("caiu"), 0);
  EXPECT_EQ(a.o.conta("conectado"), 1);
}

// Refusals come back as the server's errors, with the request's id; nothing else changes.
TEST(Cliente, RefusalsComeBackWithTheirReasons) {
  teste::servidor srv;
  pessoa a(srv.url);
  a.c.cria("bambu", 2);
  ASSERT_FALSE(a.o.espera("sentado").isEmpty());
  const QString codigo = a.c.codigo();
  struct caso {
    const char* nome;
    std::function<int(rede::cliente&)> pede;
    const char* erro;
  };
  const QString outro = codigo == "00000" ? "11111" : "00000";
  const std::vector<caso> casos = {
      {"no table by that code", [&](rede::cliente& c) { return c.entra(outro, "nevoa"); }, "mesa"},
      {"a name already there", [&](rede::cliente& c) { return c.entra(codigo, "bambu"); }, "nome"},
      {"not a roster name", [&](rede::cliente& c) { return c.entra(codigo, "fulano"); }, "nome"},
      {"a ticket that is not for the table",
       [&](rede::cliente& c) { return c.volta(codigo, QString(32, 'a')); }, "mesa"},
      {"starting without a seat", [](rede::cliente& c) { return c.comeca(); }, "sentado"},
  };
  pessoa b(srv.url);
  ASSERT_TRUE(b.pronta());
  for (const caso& k : casos) {
    SCOPED_TRACE(k.nome);
    const std::size_t de = b.o.msgs.size();
    const int id = k.pede(b.c);
    const QJsonObject e = b.o.espera("erro", de);
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e.value("erro").toString(), k.erro);
    EXPECT_EQ(e.value("id").toInt(), id);
    EXPECT_FALSE(b.c.sentado());
  }
  // Only the creator starts; the second player is told so and the table waits.
  b.c.entra(codigo, "nevoa");
  ASSERT_FALSE(b.o.espera("sentado").isEmpty());
  const std::size_t de = b.o.msgs.size();
  const int id = b.c.comeca();
  const QJsonObject e = b.o.espera("erro", de);
  EXPECT_EQ(e.value("erro").toString(), "criador");
  EXPECT_EQ(e.value("id").toInt(), id);
  EXPECT_TRUE(b.o.espera("rodada", de, 300).isEmpty());
  EXPECT_TRUE(b.c.pronto());
}

// The network drops a player in the middle of a match: the client notices, comes back by
// itself with its ticket, takes its own seat again and is told the whole state. The other
// player, connected past the relay, holds the match: nobody plays that seat while it waits.
TEST(Cliente, ComesBackBySelfWithTheTicketAfterADrop) {
  teste::servidor srv;
  teste::rele r(srv.porta());
  pessoa a(r.url());
  a.c.cria("bambu", 4);
  ASSERT_FALSE(a.o.espera("sentado").isEmpty());
  pessoa b(srv.url);
  b.c.entra(a.c.codigo(), "nevoa");
  ASSERT_FALSE(b.o.espera("sentado").isEmpty());
  const QString bilhete = a.c.bilhete();
  a.c.comeca();
  const QJsonObject rodada = a.o.espera("rodada");
  ASSERT_FALSE(rodada.isEmpty());
  ASSERT_FALSE(b.o.espera("rodada").isEmpty());

  const std::size_t de = a.o.msgs.size();
  r.corta();
  ASSERT_TRUE(ate([&] { return a.o.conta("voltou") == 1; }));
  EXPECT_EQ(a.o.conta("caiu"), 1);
  EXPECT_EQ(b.o.conta("caiu"), 0);
  // The order of the return: the hello, then the seat, then the whole state of the match.
  const QJsonObject s = a.o.espera("sentado", de);
  ASSERT_FALSE(s.isEmpty());
  EXPECT_EQ(s.value("assento").toInt(), 1);
  EXPECT_EQ(s.value("codigo").toString(), a.c.codigo());
  EXPECT_EQ(a.c.bilhete(), bilhete);
  const QJsonObject e = a.o.espera("estado", de);
  ASSERT_FALSE(e.isEmpty());
  EXPECT_EQ(e.value("fase").toString(), "jogo");
  EXPECT_EQ(e.value("assento").toInt(), 1);
  EXPECT_GE(e.value("mao").toArray().size(), 6);
  std::vector<QString> t = a.o.tipos(de);
  const auto ola = std::find(t.begin(), t.end(), "ola");
  const auto sent = std::find(t.begin(), t.end(), "sentado");
  const auto est = std::find(t.begin(), t.end(), "estado");
  EXPECT_TRUE(ola < sent && sent < est);
  // The other player saw the seat away, then connected again.
  std::vector<bool> ligado;
  ASSERT_TRUE(ate([&] {
    ligado.clear();
    for (const QJsonObject& m : b.o.msgs) {
      if (m.value("tipo").toString() != "lugares") continue;
      const QJsonArray v = m.value("assentos").toArray();
      if (v.size() == 4) ligado.push_back(v[0].toObject().value("ligado").toBool());
    }
    return !ligado.empty() && ligado.back();
  }));
  EXPECT_NE(std::find(ligado.begin(), ligado.end(), false), ligado.end());
  // And the table goes on: a request is answered on the new connection.
  const std::size_t depois = a.o.msgs.size();
  a.c.estado();
  EXPECT_FALSE(a.o.espera("estado", depois).isEmpty());
}

// A network that goes away without a word (nothing closed, nothing delivered) is noticed by
// the pings and the client comes back once bytes flow again.
TEST(Cliente, ASilentNetworkIsNoticedAndLeftBehind) {
  teste::servidor srv;
  teste::rele r(srv.porta());
  pessoa a(r.url());
  a.c.cria("bambu", 2);
  ASSERT_FALSE(a.o.espera("sentado").isEmpty());
  r.congela(true);
  ASSERT_TRUE(ate([&] { return a.o.conta("caiu") == 1; }, 5000));
  EXPECT_FALSE(a.c.pronto());
  r.congela(false);
  ASSERT_TRUE(ate([&] { return a.o.conta("voltou") == 1; }));
  EXPECT_EQ(a.c.assento(), 1);
  EXPECT_TRUE(a.c.pronto());
}

// A server restarted in the meantime has forgotten the table: the ticket is refused, the client
// forgets it too and stays connected at no table, and says so once.
TEST(Cliente, ATableTheServerForgotEndsTheTicket) {
  auto srv = std::make_unique<teste::servidor>();
  const int porta = srv->porta();
  pessoa a(srv->url);
  a.c.cria("bambu", 2);
  ASSERT_FALSE(a.o.espera("sentado").isEmpty());
  const std::size_t de = a.o.msgs.size();
  srv->mata();
  ASSERT_TRUE(ate([&] { return a.o.conta("caiu") == 1; }));
  // While no server listens, attempts fail and go on.
  ASSERT_TRUE(ate([&] { return a.o.conta("falhou") >= 2; }));
  ASSERT_TRUE(srv->sobe(porta));
  const QJsonObject e = a.o.espera("erro", de);
  ASSERT_FALSE(e.isEmpty());
  EXPECT_EQ(e.value("pedido").toString(), "volta");
  EXPECT_EQ(e.value("erro").toString(), "mesa");
  EXPECT_FALSE(a.c.sentado());
  EXPECT_TRUE(a.c.bilhete().isEmpty());
  EXPECT_EQ(a.c.assento(), 0);
  EXPECT_EQ(a.o.conta("voltou"), 1);
  // No second attempt with the dead ticket.
  ate([] { return false; }, 500);
  int voltas = 0;
  for (const QJsonObject& m : a.o.msgs)
    if (m.value("tipo").toString() == "erro") ++voltas;
  EXPECT_EQ(voltas, 1);
  // A new table can be made on the same connection.
  a.c.cria("bambu", 2);
  EXPECT_FALSE(a.o.espera("sentado", de).isEmpty());
}

// A second program that comes back with the same ticket takes the seat; the first is closed
// by the server and does not fight for it again.
TEST(Cliente, ASeatTakenBackElsewhereIsNotFoughtOver) {
  teste::servidor srv;
  pessoa a(srv.url);
  a.c.cria("bambu", 2);
  ASSERT_FALSE(a.o.espera("sentado").isEmpty());
  pessoa b(srv.url);
  b.c.volta(a.c.codigo(), a.c.bilhete());
  ASSERT_FALSE(b.o.espera("sentado").isEmpty());
  EXPECT_EQ(b.c.assento(), 1);
  ASSERT_TRUE(ate([&] { return a.o.conta("encerrada") == 1; }));
  ate([] { return false; }, 600);
  EXPECT_EQ(a.o.conta("conectado"), 1);
  EXPECT_FALSE(a.c.ligando());
  EXPECT_EQ(b.o.conta("encerrada"), 0);
  EXPECT_TRUE(b.c.pronto());
}

// Something that accepts the connection and never answers: the attempt is given up after its
// time and tried again, and meanwhile the event loop runs on (the caller never waits).
TEST(Cliente, AnAttemptThatNeverGetsAnAnswerIsGivenUp) {
  teste::aplicacao();
  QTcpServer mudo;
  ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
  std::vector<QTcpSocket*> aceitos;
  QObject::connect(&mudo, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = mudo.nextPendingConnection()) aceitos.push_back(s);
  });
  rede::cliente c;
  ouvinte o(c);
  auto r = depressa();
  r.prazo = 300;
  c.defineritmo(r);
  int tiques = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++tiques; });
  relogio.start(10);
  QElapsedTimer t;
  t.start();
  c.liga(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(mudo.serverPort())));
  EXPECT_LT(t.elapsed(), 100);
  ASSERT_TRUE(ate([&] { return o.conta("falhou") >= 2; }, 5000));
  EXPECT_GE(aceitos.size(), 2u);
  EXPECT_GT(tiques, 20);
  EXPECT_EQ(o.conta("conectado"), 0);
  c.desliga();
  const std::size_t n = aceitos.size();
  ate([] { return false; }, 800);
  EXPECT_EQ(aceitos.size(), n);
}

// Asked to leave, the client tries no more, whatever happens to the network.
TEST(Cliente, DesligaStopsForGood) {
  teste::servidor srv;
  teste::rele r(srv.porta());
  pessoa a(r.url());
  a.c.cria("bambu", 2);
  ASSERT_FALSE(a.o.espera("sentado").isEmpty());
  a.c.desliga();
  ASSERT_TRUE(ate([&] { return r.abertas() == 0; }));
  ate([] { return false; }, 500);
  EXPECT_EQ(r.abertas(), 0);
  EXPECT_EQ(a.o.conta("caiu"), 0);
  EXPECT_EQ(a.c.comeca(), -1);
  // Connected again later, it comes back to the seat it kept.
  const std::size_t de = a.o.msgs.size();
  a.c.liga(r.url());
  const QJsonObject s = a.o.espera("sentado", de);
  EXPECT_EQ(s.value("assento").toInt(), 1);
}

}  // namespace

namespace {

// A certificate for 127.0.0.1 and its key: made here by openssl, or, in the cross-built suite
// (which runs no program of the build machine), by the build.
struct certificado {
  QTemporaryDir d;
  QString crt, key;
  certificado() {
#ifdef CERTIFICADO_TESTE
    crt = QStringLiteral(CERTIFICADO_TESTE);
    key = QStringLiteral(CHAVE_TESTE);
#else
    crt = d.filePath("servidor.crt");
    key = d.filePath("servidor.key");
    EXPECT_EQ(apoio::autoassinado(crt, key), "");
#endif
  }
};

// Wine's version, when the test runs under it.
const char* wine() {
#ifdef Q_OS_WIN
  using versao = const char* (*)();
  const auto f = reinterpret_cast<versao>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return f ? f() : nullptr;
#else
  return nullptr;
#endif
}

#ifdef Q_OS_WIN
using teste::confiavel;
#endif

// Over wss:// with a certificate the client is told to trust. Under wine, whose schannel takes
// no authority from the program (it loads it with PFXImportCertStore, which in wine 8 imports no
// file without a private key), with one the system trusts, as the game itself does.
TEST(Cliente, SpeaksWssWithACertificateItTrusts) {
  certificado k;
  teste::servidor srv({"--certificado", teste::servidor::caminho(k.crt), "--chave",
                       teste::servidor::caminho(k.key)});
  ASSERT_EQ(srv.url.scheme(), "wss");
  rede::cliente c;
  ouvinte ov(c);
  QFile f(k.crt);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QSslCertificate> cadeia = QSslCertificate::fromData(f.readAll());
  ASSERT_FALSE(cadeia.isEmpty());
#ifdef Q_OS_WIN
  std::unique_ptr<confiavel> raiz;
  if (wine()) {
    raiz = std::make_unique<confiavel>(cadeia.first());
    ASSERT_TRUE(raiz->ok());
  }
#endif
  if (!wine()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(cadeia);
    c.definetls(tls);
  }
  c.defineritmo(depressa());
  c.liga(srv.url);
  c.cria("bambu", 2);
  EXPECT_FALSE(ov.espera("sentado").isEmpty());
}

// One it does not trust is refused, said as a failed attempt, and never reaches the hello.
TEST(Cliente, RefusesACertificateItDoesNotTrust) {
  certificado k;
#ifdef Q_OS_WIN
  // Out of the roots, where a run of the test above that died may have left it.
  if (wine()) {
    QFile f(k.crt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    confiavel::esquece(QSslCertificate::fromData(f.readAll()).value(0));
  }
#endif
  teste::servidor srv({"--certificado", teste::servidor::caminho(k.crt), "--chave",
                       teste::servidor::caminho(k.key)});
  ASSERT_EQ(srv.url.scheme(), "wss");
  rede::cliente semconfianca;
  ouvinte os(semconfianca);
  semconfianca.defineritmo(depressa());
  semconfianca.liga(srv.url);
  ASSERT_TRUE(ate([&] { return os.conta("falhou") >= 1; }));
  EXPECT_EQ(os.conta("conectado"), 0);
  EXPECT_TRUE(os.msgs.empty());
  semconfianca.desliga();
}

}  // namespace
