// The helper that starts the build machine's game server for the Windows edition's tests under
// wine, tried on the build machine itself: servers it starts are real and reachable, go when
// asked, when the test's connection goes and when the helper goes; it takes only the server's
// own options, and nothing from anyone without its key.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "apoio.h"
#include "cliente.h"
#include "../apoio/certificado.h"

namespace {

using teste::ate;

class Hospedeiro : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.isValid());
    arquivo = d.filePath("endereco");
    h.setProcessChannelMode(QProcess::ForwardedChannels);
    h.start(QStringLiteral(ZUMBAR_HOSPEDEIRO_PROGRAMA),
            {QStringLiteral(ZUMBAR_SERVIDOR), arquivo, "120"});
    ASSERT_TRUE(h.waitForStarted(5000));
    ASSERT_TRUE(ate([&] { return QFile(arquivo).size() > 0; }, 10000)) << "no address file";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    ASSERT_EQ(v.size(), 2);
    porta = static_cast<quint16>(v[0].toUInt());
    chave = QString::fromLatin1(v[1]);
    teste::servidor::usahospedeiro(arquivo);
  }
  void TearDown() override {
    h.kill();
    h.waitForFinished(5000);
  }

  // One raw request on a connection of its own; the answer, or empty when the helper closed.
  QJsonObject pede(QJsonObject o, QTcpSocket& s) {
    if (s.state() != QAbstractSocket::ConnectedState) {
      s.connectToHost(QHostAddress::LocalHost, porta);
      if (!s.waitForConnected(5000)) return {};
    }
    s.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    while (!s.canReadLine() && s.waitForReadyRead(5000)) {
    }
    if (!s.canReadLine()) return {};
    return QJsonDocument::fromJson(s.readLine()).object();
  }

  // Whether something accepts connections on the port (a server that went frees it at once).
  static bool escuta(int p) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(p));
    return s.waitForConnected(2000);
  }

  QTemporaryDir d;
  QString arquivo;
  QProcess h;
  quint16 porta = 0;
  QString chave;
};

TEST_F(Hospedeiro, WritesItsAddressForItsOwnerOnly) {
  EXPECT_EQ(QFile(arquivo).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
            QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(chave.size(), 64);
}

// A real server, where the test's client plays; killed when asked; started again on the port it
// had; and gone with the test's connection.
TEST_F(Hospedeiro, StartsARealServerAndKillsIt) {
  int p = 0;
  {
    teste::servidor srv({"--por-segundo", "10000"});
    ASSERT_EQ(srv.url.scheme(), "ws");
    ASSERT_EQ(srv.url.host(), "127.0.0.1");
    p = srv.porta();
    rede::cliente c;
    teste::ouvinte o(c);
    c.liga(srv.url);
    c.cria("bambu", 2);
    EXPECT_FALSE(o.espera("sentado").isEmpty());
    srv.mata();
    EXPECT_FALSE(escuta(p));
    ASSERT_TRUE(srv.sobe(p));
    EXPECT_EQ(srv.porta(), p);
    EXPECT_TRUE(escuta(p));
  }
  EXPECT_TRUE(ate([&] { return !escuta(p); }, 5000)) << "the server outlived its test";
}

// The server's options reach it: a certificate makes it speak wss.
TEST_F(Hospedeiro, PassesTheServersOwnOptions) {
  const QString crt = d.filePath("s.crt"), key = d.filePath("s.key");
  ASSERT_EQ(apoio::autoassinado(crt, key), "");
  teste::servidor srv({"--certificado", crt, "--chave", key});
  EXPECT_EQ(srv.url.scheme(), "wss");
}

// Whatever is not one of the server's options with a sound value is refused, and nothing
// starts; a request without the key gets no answer at all.
TEST_F(Hospedeiro, RefusesAnythingButTheServersOptions) {
  struct caso {
    const char* nome;
    QJsonArray argumentos;
    int porta;
  };
  const std::vector<caso> casos = {
      {"an address to listen on", {"--endereco", "0.0.0.0"}, 0},
      {"the port among the arguments", {"--porta", "7412"}, 0},
      {"a help option", {"--help"}, 0},
      {"a positional argument", {"/bin/sh"}, 0},
      {"an option without its value", {"--rajada"}, 0},
      {"a number with more after it", {"--rajada", "10;touch x"}, 0},
      {"a number that is not one", {"--rajada", "1e3"}, 0},
      {"an option twice", {"--rajada", "10", "--rajada", "20"}, 0},
      {"a value that is not a string", {"--rajada", 10}, 0},
      {"a relative file", {"--certificado", "s.crt", "--chave", "s.key"}, 0},
      {"a file that is not there", {"--certificado", "/nada/s.crt"}, 0},
      {"a folder for a file", {"--chave", "/tmp"}, 0},
      {"a port out of range", {}, 70000},
      {"no port", {}, -1},
  };
  QTcpSocket s;
  for (const caso& k : casos) {
    SCOPED_TRACE(k.nome);
    QJsonObject o{{"chave", chave}, {"pede", "sobe"}, {"argumentos", k.argumentos}};
    if (k.porta >= 0) o.insert("porta", k.porta);
    const QJsonObject r = pede(o, s);
    EXPECT_FALSE(r.value("erro").toString().isEmpty()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_FALSE(r.contains("url"));
  }
  // The same connection still starts a server when asked as it should be.
  EXPECT_TRUE(pede({{"chave", chave}, {"pede", "sobe"}, {"porta", 0}}, s).contains("url"));

  for (const QString& errada : {QString(), QString(64, '0'), chave.left(63)}) {
    QTcpSocket t;
    EXPECT_TRUE(pede({{"chave", errada}, {"pede", "sobe"}, {"porta", 0}}, t).isEmpty());
    EXPECT_TRUE(t.state() == QAbstractSocket::UnconnectedState || !t.waitForReadyRead(500));
  }
}

// When the helper goes, every server it started goes with it.
TEST_F(Hospedeiro, ItsServersGoWithIt) {
  teste::servidor a, b;
  ASSERT_TRUE(escuta(a.porta()));
  ASSERT_TRUE(escuta(b.porta()));
  h.terminate();
  ASSERT_TRUE(h.waitForFinished(5000));
  EXPECT_TRUE(ate([&] { return !escuta(a.porta()) && !escuta(b.porta()); }, 5000));
}

}  // namespace
