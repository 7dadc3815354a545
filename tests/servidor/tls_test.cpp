// The program itself: listens on the loopback by default, and speaks wss with a certificate.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cliente.h"
#include "../apoio/certificado.h"

namespace {

using teste::cliente;

// Starts zumbar-servidor with these arguments on a free port; returns the URL its first line
// gives, empty when it did not start.
QString sobe(QProcess& p, QStringList argumentos) {
  argumentos << "--porta" << "0";
  p.start(QStringLiteral(ZUMBAR_SERVIDOR), argumentos);
  if (!p.waitForStarted(5000)) return {};
  QString linha;
  teste::ate([&] {
    if (p.canReadLine()) linha = QString::fromUtf8(p.readLine()).trimmed();
    return !linha.isEmpty() || p.state() == QProcess::NotRunning;
  });
  const QString prefixo = "zumbar-servidor: listening on ";
  return linha.startsWith(prefixo) ? linha.mid(prefixo.size()) : QString();
}

TEST(Programa, ListensOnTheLoopbackOnlyByDefault) {
  teste::aplicacao();
  QProcess p;
  const QString url = sobe(p, {});
  ASSERT_TRUE(url.startsWith("ws://127.0.0.1:")) << url.toStdString();
  cliente c;
  ASSERT_TRUE(c.liga(QUrl(url)));
  EXPECT_EQ(c.ola().value("servidor").toString(), "zumbar-servidor");
  p.kill();
  p.waitForFinished();
}

TEST(Programa, BadOptionsAreRefusedWithAReason) {
  teste::aplicacao();
  const QStringList casos[] = {{"--porta", "70000"},
                               {"--mesas", "dez"},
                               {"--certificado", "/nao/existe.pem"},
                               {"--certificado", "/nao/existe.pem", "--chave", "/nao/existe.key"},
                               {"--endereco", "aqui"}};
  for (const QStringList& a : casos) {
    QProcess p;
    p.start(QStringLiteral(ZUMBAR_SERVIDOR), a);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2) << a.join(' ').toStdString();
    EXPECT_TRUE(p.readAllStandardError().startsWith("zumbar-servidor: ")) << a.join(' ').toStdString();
  }
}

TEST(Programa, SpeaksWssWithTheCertificateItIsGiven) {
  teste::aplicacao();
  QTemporaryDir d;
  const QString crt = d.filePath("servidor.crt");
  const QString key = d.filePath("servidor.key");
  ASSERT_EQ(apoio::autoassinado(crt, key), "");

  QProcess p;
  const QString url = sobe(p, {"--certificado", crt, "--chave", key});
  ASSERT_TRUE(url.startsWith("wss://127.0.0.1:")) << url.toStdString();
  QFile f(crt);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setCaCertificates(QSslCertificate::fromData(f.readAll()));
  cliente c;
  ASSERT_TRUE(c.liga(QUrl(url), tls));
  EXPECT_EQ(c.ola().value("versao").toInt(), 1);
  EXPECT_FALSE(c.cria("bambu", 2).value("codigo").toString().isEmpty());

  // A client that does not trust the certificate gets no connection.
  cliente desconfiado;
  EXPECT_FALSE(desconfiado.liga(QUrl(url), QSslConfiguration::defaultConfiguration(), 3000));
  // Nor does one that speaks plain ws to it.
  cliente semtls;
  QString ws = url;
  ws.replace("wss://", "ws://");
  semtls.liga(QUrl(ws), std::nullopt, 3000);
  semtls.manda({{"tipo", "ola"}, {"versao", 1}});
  EXPECT_TRUE(semtls.espera("ola", 1000).isEmpty());
  p.kill();
  p.waitForFinished();
}

}  // namespace
