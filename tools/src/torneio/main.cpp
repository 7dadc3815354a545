// torneio [--mesa] [--confere] [--semente S] [--duplas] N NAME NAME [NAME [NAME]]
// Plays N whole matches on the rules library (with --mesa on the real table, offscreen and in
// silence), every seat moved by the strategy of its own name, and prints for every seat the
// matches won with a 95% interval and the rounds won.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mplib.h"
#include "torneio.h"

namespace {

void uso(const std::string& erro) {
  std::fprintf(
      stderr,
      "torneio: %s\n"
      "usage: torneio [--mesa] [--confere] [--semente S] [--duplas] N NAME NAME [NAME [NAME]]\n"
      "  N        number of whole matches to play (1 to 1000000000)\n"
      "  NAME     2 to 4 roster names, seat 1 first: bambu dardo espora faisca gaviao\n"
      "           jabuti lontra marreco nevoa pipoca quati tucano vagalume\n"
      "  --mesa     play through the real table, offscreen and muted, not the rules alone\n"
      "  --confere  check the invariants after every move\n"
      "  --semente  replay the same deals from seed S\n"
      "  --duplas   four players in pairs, seats 1 and 3 against 2 and 4\n",
      erro.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string erro;
  const auto p = torneio::le(std::vector<std::string>(argv + 1, argv + argc), erro);
  if (!p) {
    uso(erro);
    return 2;
  }
  if (!p->mesa) {
    const torneio::placar r = torneio::joga(*p);
    std::fputs(torneio::relata(*p, r).c_str(), stdout);
    if (!r.falha.empty()) {
      std::fprintf(stderr, "torneio: %s\n", r.falha.c_str());
      return 1;
    }
    return 0;
  }
  // No display, no sound card and no clip files: nothing waits and nothing is heard.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  // Qt's own event dispatcher: every wait for the voice processes events once, and the glib one
  // costs several times more per call.
  qputenv("QT_NO_GLIB", "1");
  QTemporaryDir vazia;
  if (!vazia.isValid() || !QDir::setCurrent(vazia.path())) {
    std::fprintf(stderr, "torneio: cannot make an empty working folder\n");
    return 1;
  }
  // Qt wants a private runtime folder and complains on stderr without one.
  if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    qputenv("XDG_RUNTIME_DIR", vazia.path().toLocal8Bit());
  mplib::defineedicao(edicao::zumbar);
  mplib::usatocador(mplib::tocadorsemsom());
  mplib::mudo = true;
  QApplication app(argc, argv);
  const torneio::placar r = torneio::joga(*p);
  std::fputs(torneio::relata(*p, r).c_str(), stdout);
  if (!r.falha.empty()) {
    std::fprintf(stderr, "torneio: %s\n", r.falha.c_str());
    return 1;
  }
  return 0;
}
