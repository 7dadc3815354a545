// The network of the Windows edition: TCP on the loopback and TLS through Windows' own schannel,
// as the game server and its players speak wss. A server and a client in one process; under
// wine, whose schannel serves no certificate, the client against the build machine's openssl.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <windows.h>

#include "../rede/confiavel.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QCoreApplication& aplicacao() {
  static int argc = 1;
  static char nome[] = "testes_tls_windows";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Runs the event loop until the condition holds or the time is up.
bool ate(const std::function<bool()>& condicao, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!condicao()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Wine's own version call, which Windows does not have.
const char* wine() {
  using versao = const char* (*)();
  const auto f = reinterpret_cast<versao>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return f ? f() : nullptr;
}

// Schannel picks the server's certificate with CertFindChainInStore, which wine 8 leaves as a
// stub: under wine a TLS server gets no certificate, so no handshake can finish.
#define SEM_SERVIDOR_TLS_NO_WINE()                                                            \
  if (const char* v = wine())                                                                 \
  GTEST_SKIP() << "wine " << v                                                                \
               << ": CertFindChainInStore is a stub, so schannel cannot serve a certificate"

QByteArray le(const char* caminho) {
  QFile f(QString::fromUtf8(caminho));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho;
  return f.readAll();
}

// A TLS server on a free loopback port that echoes every byte back in capitals.
struct servidor {
  QSslServer s;
  std::unique_ptr<QSslSocket> lado;
  QString erro;

  explicit servidor(const QSslConfiguration& tls) {
    s.setSslConfiguration(tls);
    QObject::connect(&s, &QSslServer::errorOccurred, &s,
                     [this](QSslSocket*, QAbstractSocket::SocketError) { erro = "socket"; });
    QObject::connect(&s, &QSslServer::sslErrors, &s,
                     [this](QSslSocket*, const QList<QSslError>& e) { erro = e.first().errorString(); });
    QObject::connect(&s, &QTcpServer::pendingConnectionAvailable, &s, [this] {
      lado.reset(static_cast<QSslSocket*>(s.nextPendingConnection()));
      QObject::connect(lado.get(), &QIODevice::readyRead, lado.get(),
                       [this] { lado->write(lado->readAll().toUpper()); });
    });
  }
};

QSslConfiguration doservidor() {
  QSslConfiguration c = QSslConfiguration::defaultConfiguration();
  const auto certificados = QSslCertificate::fromData(le(CERTIFICADO));
  EXPECT_EQ(certificados.size(), 1);
  if (!certificados.isEmpty()) c.setLocalCertificate(certificados.first());
  const QSslKey chave(le(CHAVE), QSsl::Rsa);
  EXPECT_FALSE(chave.isNull());
  c.setPrivateKey(chave);
  return c;
}

TEST(Windows, LoopbackTcpCarriesBytesBothWays) {
  aplicacao();
  QTcpServer s;
  ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0)) << s.errorString().toStdString();
  QTcpSocket c;
  c.connectToHost(QHostAddress::LocalHost, s.serverPort());
  ASSERT_TRUE(ate([&] { return s.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> lado(s.nextPendingConnection());
  // More than one segment, so that reads come in pieces.
  const QByteArray muito(300'000, 'z');
  c.write(muito);
  QByteArray recebido;
  ASSERT_TRUE(ate([&] {
    recebido += lado->readAll();
    return recebido.size() >= muito.size();
  }));
  EXPECT_EQ(recebido, muito);
  lado->write("de volta");
  ASSERT_TRUE(ate([&] { return c.bytesAvailable() >= 8; }));
  EXPECT_EQ(c.readAll(), "de volta");
  // The other side closing is seen.
  lado->disconnectFromHost();
  EXPECT_TRUE(ate([&] { return c.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(Windows, TlsGoesThroughSchannelWithNoOpenSsl) {
  aplicacao();
  EXPECT_EQ(QSslSocket::activeBackend(), "schannel");
  EXPECT_FALSE(QSslSocket::availableBackends().contains("openssl"));
  EXPECT_TRUE(QSslSocket::supportsSsl());
}

// The client trusts the authority it is given, not the system's. Under wine that could not work
// either: schannel takes the authority through PFXImportCertStore, which in wine 8 imports no
// file without a private key (tried against the build machine's server: "The issuer
// certificate could not be found").
TEST(Windows, TlsServerAndClientOnTheLoopback) {
  aplicacao();
  SEM_SERVIDOR_TLS_NO_WINE();
  servidor s(doservidor());
  ASSERT_TRUE(s.s.listen(QHostAddress::LocalHost, 0));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromData(le(AUTORIDADE)));
  QSslSocket c;
  c.setSslConfiguration(tls);
  QList<QSslError> erros;
  QObject::connect(&c, &QSslSocket::sslErrors, &c, [&](const QList<QSslError>& e) { erros = e; });
  c.connectToHostEncrypted("127.0.0.1", s.s.serverPort());
  ASSERT_TRUE(ate([&] { return c.isEncrypted() || c.state() == QAbstractSocket::UnconnectedState; }))
      << c.errorString().toStdString();
  ASSERT_TRUE(c.isEncrypted()) << c.errorString().toStdString() << " / server: "
                               << s.erro.toStdString();
  EXPECT_TRUE(erros.isEmpty());
  EXPECT_GE(c.sessionProtocol(), QSsl::TlsV1_2);
  EXPECT_EQ(c.peerCertificate(), QSslCertificate::fromData(le(CERTIFICADO)).value(0));
  c.write("domino");
  QByteArray r;
  ASSERT_TRUE(ate([&] {
    r += c.readAll();
    return r.size() >= 6;
  }));
  EXPECT_EQ(r, "DOMINO");
}

TEST(Windows, TlsClientRefusesACertificateItDoesNotTrust) {
  aplicacao();
  SEM_SERVIDOR_TLS_NO_WINE();
  servidor s(doservidor());
  ASSERT_TRUE(s.s.listen(QHostAddress::LocalHost, 0));
  QSslSocket c;
  QList<QSslError> erros;
  QObject::connect(&c, &QSslSocket::sslErrors, &c, [&](const QList<QSslError>& e) { erros = e; });
  c.connectToHostEncrypted("127.0.0.1", s.s.serverPort());
  ASSERT_TRUE(ate([&] { return c.isEncrypted() || c.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_FALSE(c.isEncrypted());
  ASSERT_FALSE(erros.isEmpty());
  EXPECT_TRUE(std::any_of(erros.begin(), erros.end(), [](const QSslError& e) {
    return e.error() == QSslError::SelfSignedCertificate ||
           e.error() == QSslError::CertificateUntrusted ||
           e.error() == QSslError::UnableToGetLocalIssuerCertificate ||
           e.error() == QSslError::UnableToGetIssuerCertificate;
  })) << erros.first().errorString().toStdString();
}

// The port of the build machine's TLS server (servidor_tls.sh), 0 when it is not there.
quint16 portadolinux() {
  QFile f(QStringLiteral(PORTA));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return quint16(f.readAll().trimmed().toUInt());
}

using teste::confiavel;

#define SO_NO_WINE_COM_O_SERVIDOR_DO_LINUX(porta)                                            \
  if (!wine()) GTEST_SKIP() << "the build machine's TLS server serves the wine suite only"; \
  const quint16 porta = portadolinux();                                                     \
  ASSERT_NE(porta, 0) << "no port in " << PORTA << ": servidor_tls.sh did not start"

TEST(Windows, TlsClientRefusesAServerTheSystemDoesNotTrust) {
  aplicacao();
  SO_NO_WINE_COM_O_SERVIDOR_DO_LINUX(porta);
  confiavel::esquece(QSslCertificate::fromData(le(AUTORIDADE)).value(0));
  QSslSocket c;
  QList<QSslError> erros;
  QObject::connect(&c, &QSslSocket::sslErrors, &c, [&](const QList<QSslError>& e) { erros = e; });
  c.connectToHostEncrypted("127.0.0.1", porta);
  ASSERT_TRUE(ate([&] { return c.isEncrypted() || c.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_FALSE(c.isEncrypted());
  ASSERT_FALSE(erros.isEmpty()) << c.errorString().toStdString();
  EXPECT_TRUE(std::any_of(erros.begin(), erros.end(), [](const QSslError& e) {
    return e.error() == QSslError::SelfSignedCertificate ||
           e.error() == QSslError::CertificateUntrusted ||
           e.error() == QSslError::UnableToGetLocalIssuerCertificate ||
           e.error() == QSslError::UnableToGetIssuerCertificate;
  })) << erros.first().errorString().toStdString();
}

TEST(Windows, TlsClientSpeaksToAServerTheSystemTrusts) {
  aplicacao();
  SO_NO_WINE_COM_O_SERVIDOR_DO_LINUX(porta);
  const QSslCertificate certificado = QSslCertificate::fromData(le(CERTIFICADO)).value(0);
  confiavel raiz(QSslCertificate::fromData(le(AUTORIDADE)).value(0));
  ASSERT_TRUE(raiz.ok());
  QSslSocket c;
  QList<QSslError> erros;
  QObject::connect(&c, &QSslSocket::sslErrors, &c, [&](const QList<QSslError>& e) { erros = e; });
  c.connectToHostEncrypted("127.0.0.1", porta);
  ASSERT_TRUE(ate([&] { return c.isEncrypted() || c.state() == QAbstractSocket::UnconnectedState; }));
  ASSERT_TRUE(c.isEncrypted()) << c.errorString().toStdString();
  EXPECT_TRUE(erros.isEmpty()) << erros.value(0).errorString().toStdString();
  EXPECT_GE(c.sessionProtocol(), QSsl::TlsV1_2);
  EXPECT_EQ(c.peerCertificate(), certificado);
  // Bytes both ways through the tunnel: the server sends each line back reversed.
  c.write("domino\n");
  QByteArray r;
  ASSERT_TRUE(ate([&] {
    r += c.readAll();
    return r.endsWith('\n');
  }));
  EXPECT_EQ(r, "onimod\n");
}

}  // namespace
