// The journal that tools driving the real program read (ZUMBAR_DIARIO): one line an entry, the
// time, the kind and the clip, each line ended by a bare newline on every system. A program of
// its own: the file is opened at the process's first entry.

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "comum.h"

namespace testesom {
namespace {

class diario : public fila {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    caminho_ = dir_.filePath("diario");
    qputenv("ZUMBAR_DIARIO", caminho_.toLocal8Bit());
    fila::SetUp();
  }
  QTemporaryDir dir_;
  QString caminho_;
};

TEST_F(diario, EachEntryIsOneLineEndedByABareNewline) {
  clipes({{"a.wav", 20}, {"b.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  mplib::esperacalado();
  QFile f(caminho_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray tudo = f.readAll();
  EXPECT_FALSE(tudo.contains('\r')) << tudo.toStdString();
  ASSERT_TRUE(tudo.endsWith('\n'));
  const QRegularExpression forma(QStringLiteral("^[0-9]{13} (enfileirado|iniciado) [ab][.]wav$"));
  QStringList vistas;
  for (const QByteArray& l : tudo.chopped(1).split('\n')) {
    const QString s = QString::fromUtf8(l);
    EXPECT_TRUE(forma.match(s).hasMatch()) << s.toStdString();
    vistas << s.section(' ', 1);
  }
  EXPECT_EQ(vistas, (QStringList{"enfileirado a.wav", "iniciado a.wav", "enfileirado b.wav",
                                 "iniciado b.wav"}));
}

}  // namespace
}  // namespace testesom
