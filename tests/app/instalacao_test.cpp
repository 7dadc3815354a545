// What cmake --install puts on a machine: the launchers, and a menu entry that starts the game
// by its installed path and shows the icon drawn by the game's own tiles.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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

// The Exec= value as a reader of menu entries takes it: the escapes of every string value first,
// then the arguments, split at spaces outside double quotes, where a backslash keeps ", `, $ and
// the backslash itself from their meaning; a %% is a percent sign.
QStringList argumentos(const QString& valor) {
  QString s;
  for (int i = 0; i < valor.size(); ++i) {
    if (valor[i] != '\\' || i + 1 == valor.size()) {
      s += valor[i];
      continue;
    }
    const QChar c = valor[++i];
    s += c == 's' ? QChar(' ') : c == 'n' ? QChar('\n') : c == 't' ? QChar('\t')
       : c == 'r' ? QChar('\r') : c;
  }
  QStringList r;
  QString atual;
  bool ha = false, aspas = false;
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (aspas) {
      if (c == '"') {
        aspas = false;
      } else if (c == '\\' && i + 1 < s.size() && QStringLiteral("\"`$\\").contains(s[i + 1])) {
        atual += s[++i];
      } else {
        atual += c;
      }
    } else if (c == ' ') {
      if (ha) r << atual;
      atual.clear();
      ha = false;
    } else if (c == '"') {
      aspas = ha = true;
    } else {
      atual += c;
      ha = true;
    }
  }
  if (ha) r << atual;
  for (QString& a : r) a.replace(QStringLiteral("%%"), QStringLiteral("%"));
  return r;
}

// Prefixes with a space or the characters a shell or the entry itself gives a meaning: the entry
// is still valid, its Exec= names the launcher as one argument, and the desktop's own launcher
// starts the game through it (the game, given no screen, says so and ends).
TEST(Instalacao, ExecDoMenuCitadoComoAEntradaPede) {
  struct caso {
    const char* nome;
    const char* pasta;
    bool lanca;  // started through gio as well
  };
  // GLib looks the program up with %% still doubled, so it cannot start a path with a percent
  // sign whatever the entry says; that case is checked against the format only.
  const caso casos[] = {
      {"plain", "usr", true},
      {"a space", "meus jogos/usr", true},
      // No backslash: cmake --install takes it for a folder separator.
      {"shell characters", "a$b \"c\" it's `x` (1);&|<>~*?#/usr", true},
      {"a percent sign", "100% dominó/usr", false},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    QTemporaryDir destino;
    ASSERT_TRUE(destino.isValid());
    const QString prefixo = destino.filePath(QString::fromUtf8(c.pasta));
    QProcess p;
    p.start(CMAKE_BIN, {"--install", ZUMBAR_BUILD, "--prefix", prefixo});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString entrada = prefixo + "/share/applications/zumbar.desktop";

    QFile f(entrada);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString exec;
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n'))
      if (l.startsWith("Exec=")) exec = l.mid(5);
    // One argument, the launcher's path; the arguments shown one a line when not.
    EXPECT_EQ(argumentos(exec).join('\n').toStdString(), (prefixo + "/bin/zumbar").toStdString())
        << exec.toStdString();
    // A plain path stays as it was.
    if (QString(c.pasta) == "usr") {
      EXPECT_EQ(exec, prefixo + "/bin/zumbar");
    }

    QProcess v;
    v.setProcessChannelMode(QProcess::MergedChannels);
    v.start("desktop-file-validate", {entrada});
    ASSERT_TRUE(v.waitForStarted(10000)) << "desktop-file-validate (desktop-file-utils) is missing";
    ASSERT_TRUE(v.waitForFinished(30000));
    EXPECT_EQ(v.exitCode(), 0);
    EXPECT_EQ(v.readAll().toStdString(), "");

    if (!c.lanca) continue;
    // gio hands its own stderr to the program it starts: into a file, read until the game has
    // spoken or 20 s have passed.
    const QString erro = destino.filePath("erro.txt");
    QProcess g;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* n : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(n);
    g.setProcessEnvironment(env);
    g.start("sh", {"-c", "exec gio launch \"$1\" 2>\"$2\"", "sh", entrada, erro});
    ASSERT_TRUE(g.waitForStarted(10000));
    ASSERT_TRUE(g.waitForFinished(30000));
    EXPECT_EQ(g.exitCode(), 0) << "gio (libglib2.0-bin) could not start the entry";
    QString dito;
    for (int i = 0; i < 200 && !dito.contains("precisa de uma tela"); ++i) {
      QThread::msleep(100);
      QFile e(erro);
      if (e.open(QIODevice::ReadOnly)) dito = QString::fromUtf8(e.readAll());
    }
    EXPECT_TRUE(dito.startsWith("zumbar: o jogo precisa de uma tela")) << dito.toStdString();
  }
}

}  // namespace
