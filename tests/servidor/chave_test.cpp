// A certificate given with another certificate's key: the server would say it listens on wss
// and then fail every client's handshake. It refuses to start instead, and says why.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cliente.h"
#include "../apoio/certificado.h"

namespace {

TEST(Programa, AKeyThatIsNotTheCertificatesIsRefused) {
  teste::aplicacao();
  QTemporaryDir d;
  ASSERT_EQ(apoio::autoassinado(d.filePath("um.crt"), d.filePath("um.key")), "");
  ASSERT_EQ(apoio::autoassinado(d.filePath("outro.crt"), d.filePath("outro.key")), "");
  QProcess p;
  p.start(QStringLiteral(ZUMBAR_SERVIDOR), {"--porta", "0", "--certificado", d.filePath("um.crt"),
                                            "--chave", d.filePath("outro.key")});
  ASSERT_TRUE(p.waitForFinished(15000)) << "it went on as if it could speak wss";
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty()) << "it said it listens";
  const QString e = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(e.startsWith("zumbar-servidor: the key ")) << e.toStdString();
  EXPECT_TRUE(e.contains("outro.key")) << e.toStdString();
}

}  // namespace
