// What cmake --install puts on a machine: the launchers, and a menu entry that starts the game
// by its installed path and shows the icon drawn by the game's own tiles.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(Instalacao, MenuComIconeECaminhoInstalado) {
  QTemporaryDir destino;
  ASSERT_TRUE(destino.isValid());
  // A prefix given at install time, not the one the build was configured with.
  const QString prefixo = destino.filePath("usr");
  QProcess p;
  p.start(CMAKE_BIN, {"--install", ZUMBAR_BUILD, "--prefix", prefixo});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

  QFile f(prefixo + "/share/applications/zumbar.desktop");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList linhas = QString::fromUtf8(f.readAll()).split('\n');
  EXPECT_TRUE(linhas.contains("Exec=" + prefixo + "/bin/zumbar"))
      << linhas.join('\n').toStdString();
  EXPECT_TRUE(linhas.contains("Icon=zumbar"));
  EXPECT_TRUE(QFileInfo(prefixo + "/bin/zumbar").isExecutable());

  for (int lado : {64, 128}) {
    SCOPED_TRACE(lado);
    const QImage i(prefixo +
                   QStringLiteral("/share/icons/hicolor/%1x%1/apps/zumbar.png").arg(lado));
    ASSERT_FALSE(i.isNull());
    EXPECT_EQ(i.size(), QSize(lado, lado));
    // Two tiles on the table: black faces with white pips on the table's colour.
    int pretos = 0, brancos = 0;
    for (int y = 0; y < lado; ++y)
      for (int x = 0; x < lado; ++x) {
        const QRgb c = i.pixel(x, y);
        if (qGray(c) < 20) ++pretos;
        if (qGray(c) > 235) ++brancos;
      }
    EXPECT_GT(pretos, lado * lado / 4);
    EXPECT_GT(brancos, lado * lado / 40);
  }
}

}  // namespace
