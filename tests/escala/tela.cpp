// The screen and the scale are set before the application object exists: a screen of
// TELA_LARGURA x TELA_ALTURA pixels at QT_SCALE_FACTOR=2.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // Beside the test and named relatively: the platform's arguments are split at colons, and a
  // Windows path has one after its drive letter.
  QTemporaryDir pasta(QDir::currentPath() + QStringLiteral("/telaXXXXXX"));
  const QString tela = QDir::current().relativeFilePath(pasta.filePath("tela.json"));
  QFile f(tela);
  const QByteArray descricao = QByteArray(R"({"screens":[{"name":"laptop","x":0,"y":0,"width":)") +
                               QByteArray::number(TELA_LARGURA) + R"(,"height":)" +
                               QByteArray::number(TELA_ALTURA) +
                               R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
  if (!pasta.isValid() || !f.open(QIODevice::WriteOnly) || f.write(descricao) < 0) return 1;
  f.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + tela).toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
