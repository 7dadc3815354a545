// retrato DIR: saves pictures of the game into DIR.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "retrato.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: retrato DIR\n  saves pictures of the game as PNG files in DIR\n");
    return 2;
  }
  // Pictures are taken offscreen and in silence whatever the environment says, on a screen of
  // 1366 x 768 pixels, so that a QT_SCALE_FACTOR shows the windows as a laptop screen at that
  // scale would.
  QTemporaryDir config;
  const QString tela = config.filePath("tela.json");
  {
    QFile f(tela);
    if (!config.isValid() || !f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens":[{"name":"retrato","x":0,"y":0,"width":1366,"height":768,)"
                R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})") < 0) {
      std::fprintf(stderr, "retrato: cannot write the screen's description\n");
      return 1;
    }
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + tela).toLocal8Bit());
  qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);

  const QString pasta = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  if (!QDir().mkpath(pasta)) {
    std::fprintf(stderr, "retrato: cannot create %s\n", argv[1]);
    return 1;
  }
  // An empty working folder: no clip is found, so no step waits for the voice.
  QTemporaryDir vazia;
  if (!vazia.isValid() || !QDir::setCurrent(vazia.path())) {
    std::fprintf(stderr, "retrato: cannot make an empty working folder\n");
    return 1;
  }

  const std::vector<std::pair<const char*, bool (*)(const QString&)>> retratos = {
      {"mesa.png", retratamesa}, {"selecao.png", retratoselecao}, {"jogo.png", retratojogo},
      {"fim.png", retratofim},   {"placar.png", retratoplacar},
  };
  int falhas = 0;
  for (const auto& [nome, faz] : retratos) {
    if (faz(pasta)) {
      std::printf("%s\n",
                  QDir(pasta).filePath(QString::fromLatin1(nome)).toLocal8Bit().constData());
    } else {
      std::fprintf(stderr, "retrato: could not make %s\n", nome);
      ++falhas;
    }
  }
  return falhas == 0 ? 0 : 1;
}
