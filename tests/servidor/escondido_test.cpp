// The hidden-hand test: every byte one client receives in a whole match, read back frame by
// frame, names no tile of another hand before that tile was played.

#include <QJsonDocument>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "apoio.h"

namespace {

using teste::cliente;

// Sits between one client and the server and keeps every byte the server sends that client.
class gravador : public QObject {
 public:
  explicit gravador(quint16 destino) : destino_(destino) {
    escuta_.listen(QHostAddress::LocalHost, 0);
    connect(&escuta_, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* cliente = escuta_.nextPendingConnection();
      auto* servidor = new QTcpSocket(cliente);
      servidor->connectToHost(QHostAddress::LocalHost, destino_);
      connect(cliente, &QTcpSocket::readyRead, servidor, [this, cliente, servidor] {
        pendente_ += cliente->readAll();
        if (servidor->state() == QAbstractSocket::ConnectedState)
          servidor->write(std::exchange(pendente_, {}));
      });
      connect(servidor, &QTcpSocket::connected, servidor,
              [this, servidor] { servidor->write(std::exchange(pendente_, {})); });
      connect(servidor, &QTcpSocket::readyRead, cliente, [this, cliente, servidor] {
        const QByteArray b = servidor->readAll();
        bytes += b;
        cliente->write(b);
      });
    });
  }
  quint16 porta() const { return escuta_.serverPort(); }
  QByteArray bytes;

 private:
  QByteArray pendente_;  // what the client sent before the server answered the connection
  QTcpServer escuta_;
  quint16 destino_;
};

// The text messages of a server's byte stream: the handshake's answer, then unmasked frames.
// Fails when a byte is left over or a frame is not what a server sends.
std::vector<QByteArray> quadros(const QByteArray& b) {
  std::vector<QByteArray> v;
  qsizetype i = b.indexOf("\r\n\r\n");
  EXPECT_TRUE(b.startsWith("HTTP/1.1 101"));
  if (i < 0) return v;
  i += 4;
  QByteArray junta;
  while (i < b.size()) {
    if (b.size() - i < 2) {
      ADD_FAILURE() << "a frame cut short";
      return v;
    }
    const auto b0 = static_cast<unsigned char>(b[i]);
    const auto b1 = static_cast<unsigned char>(b[i + 1]);
    EXPECT_EQ(b1 & 0x80, 0) << "a server's frame is never masked";
    quint64 n = b1 & 0x7f;
    i += 2;
    if (n == 126) {
      n = (quint64(static_cast<unsigned char>(b[i])) << 8) | static_cast<unsigned char>(b[i + 1]);
      i += 2;
    } else if (n == 127) {
      n = 0;
      for (int k = 0; k < 8; ++k) n = (n << 8) | static_cast<unsigned char>(b[i + k]);
      i += 8;
    }
    if (static_cast<quint64>(b.size() - i) < n) {
      ADD_FAILURE() << "a frame cut short";
      return v;
    }
    const int codigo = b0 & 0x0f;
    if (codigo == 1 || codigo == 0) {
      junta += b.mid(i, static_cast<qsizetype>(n));
      if (b0 & 0x80) v.push_back(std::exchange(junta, {}));
    } else {
      EXPECT_TRUE(codigo == 8 || codigo == 9 || codigo == 10) << "frame type " << codigo;
    }
    i += static_cast<qsizetype>(n);
  }
  EXPECT_TRUE(junta.isEmpty());
  return v;
}

// Every tile a message names that is neither in this seat's hand of the round nor played yet.
QStringList vazamentos(const std::vector<QByteArray>& mensagens, int* outrasjogadas) {
  QStringList fora;
  QSet<QString> minha, jogadas;
  for (const QByteArray& m : mensagens) {
    const QJsonObject o = QJsonDocument::fromJson(m).object();
    const QString tipo = o.value("tipo").toString();
    if (tipo == "rodada") {
      minha.clear();
      jogadas.clear();
      for (const QJsonValue& p : o.value("mao").toArray()) minha.insert(teste::normal(p.toString()));
    }
    if (tipo == "lance" && o.value("acao") == "joga") {
      const QString p = teste::normal(o.value("pedra").toString());
      jogadas.insert(p);
      if (!minha.contains(p) && outrasjogadas) ++*outrasjogadas;
    }
    for (const QString& p : teste::pedrasem(m))
      if (!minha.contains(p) && !jogadas.contains(p)) fora.append(tipo + ": " + p);
  }
  return fora;
}

TEST(Escondido, NoTileOfAnotherHandReachesAClientBeforeItIsPlayed) {
  teste::sala s;
  gravador g(s.srv->porta());
  cliente a;
  ASSERT_TRUE(a.liga(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(g.porta()))));
  a.ola();
  a.automatico = true;
  const QString codigo = a.cria("bambu", 4).value("codigo").toString();
  cliente& b = s.novo();
  b.automatico = true;
  b.entra(codigo, "nevoa");
  a.manda({{"tipo", "comeca"}});
  ASSERT_TRUE(teste::ate([&] { return a.lance >= 4; }));
  a.manda({{"tipo", "estado"}});
  ASSERT_TRUE(teste::ate([&] { return a.acabou && b.acabou; }, 30000));
  a.fecha();

  const std::vector<QByteArray> mensagens = quadros(g.bytes);
  ASSERT_EQ(mensagens.size(), a.recebidas.size());
  int outras = 0;
  const QStringList fora = vazamentos(mensagens, &outras);
  EXPECT_TRUE(fora.isEmpty()) << fora.join(", ").toStdString();
  // Not vacuous: the others' tiles did reach this client, each once it was played...
  EXPECT_GT(outras, 20);
  // ...and a tile of another hand slipped in before its time would have been found.
  const QStringList dela = [&] {
    QStringList v;
    for (const QJsonValue& p : b.todas("rodada")[0].value("mao").toArray()) v.append(p.toString());
    return v;
  }();
  std::vector<QByteArray> comvazamento = mensagens;
  for (size_t i = 0; i < comvazamento.size(); ++i)
    if (QJsonDocument::fromJson(comvazamento[i]).object().value("tipo") == "rodada") {
      comvazamento.insert(comvazamento.begin() + static_cast<long>(i) + 1,
                          QByteArray("{\"tipo\":\"lugares\",\"x\":\"") + dela.last().toUtf8() + "\"}");
      break;
    }
  EXPECT_EQ(vazamentos(comvazamento, nullptr).size(), 1);
}

}  // namespace
