// baralho [CLIPDIR] [ROUNDS]: times the shuffle and the deal of the table for two, three and
// four players, in CLIPDIR (its clips are heard, so the deal lasts as long as they do) or, without
// it, in an empty folder where nothing waits.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "mplib.h"
#include "pedradomino.h"

int main(int argc, char** argv) {
  if (argc > 3) {
    std::fprintf(stderr, "usage: baralho [CLIPDIR] [ROUNDS]\n");
    return 2;
  }
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qgetenv("SDL_AUDIODRIVER").isEmpty()) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  QTemporaryDir vazia;
  const QString pasta = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : vazia.path();
  if (!QDir::setCurrent(pasta)) {
    std::fprintf(stderr, "baralho: cannot enter %s\n", pasta.toLocal8Bit().constData());
    return 1;
  }
  const int rodadas = argc >= 3 ? std::atoi(argv[2]) : (argc >= 2 ? 1 : 1000);
  if (rodadas < 1) {
    std::fprintf(stderr, "baralho: ROUNDS must be a positive number\n");
    return 2;
  }

  // Hidden, the tiles are not painted (as in the match runner); shown, every scatter paints.
  for (bool visivel : {false, true}) {
    QWidget janela;
    janela.resize(632, 453);
    auto* d = new tdomino(&janela);
    if (visivel) janela.show();
    std::printf("%s, %s, %d round(s) each\n", argc >= 2 ? "with clips" : "no clips",
                visivel ? "table shown" : "table hidden", rodadas);
    for (int n = 2; n <= 4; ++n) {
      d->jogadores = n;
      const std::clock_t cpu0 = std::clock();
      QElapsedTimer relogio;
      relogio.start();
      for (int r = 0; r < rodadas; ++r) {
        d->embaralha();
        d->distribui();
      }
      const double ms = static_cast<double>(relogio.nsecsElapsed()) / 1e6 / rodadas;
      const double cpu =
          1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC / rodadas;
      std::printf("%d players: %.3f ms per shuffle and deal, %.3f ms of processor\n", n, ms, cpu);
      if (!d->confere().empty()) {
        std::fprintf(stderr, "baralho: %s\n", d->confere().c_str());
        return 1;
      }
    }
  }
  return 0;
}
