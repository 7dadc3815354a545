// torneio [--mesa] [--confere] [--semente S] [--duplas] N NAME NAME [NAME [NAME]]
// Plays N whole matches on the rules library (with --mesa on the real table, offscreen and in
// silence), every seat moved by the strategy of its own name, and prints for every seat the
// matches won with a 95% interval and the rounds won.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// Every table size both ways in one run, N matches on the rules and N / 50 through the table
// (at least 100), the same seed for both; one line each with the two rates and their ratio.
int bancada(long n) {
  const struct {
    const char* rotulo;
    std::vector<std::string> nomes;
    bool duplas;
  } mesas[] = {
      {"2 players", {"bambu", "dardo"}, false},
      {"3 players", {"bambu", "dardo", "jabuti"}, false},
      {"4 players", {"quati", "dardo", "jabuti", "pipoca"}, false},
      {"4 in pairs", {"quati", "dardo", "jabuti", "pipoca"}, true},
  };
  for (const auto& m : mesas) {
    torneio::pedido p;
    p.nomes = m.nomes;
    p.duplas = m.duplas;
    p.semente = 1;
    p.partidas = n;
    const torneio::placar regras = torneio::joga(p);
    p.mesa = true;
    p.partidas = std::max(100L, n / 50);
    const torneio::placar mesa = torneio::joga(p);
    if (!regras.falha.empty() || !mesa.falha.empty()) {
      std::fprintf(stderr, "torneio: %s%s\n", regras.falha.c_str(), mesa.falha.c_str());
      return 1;
    }
    const double a =
        regras.segundos > 0 ? static_cast<double>(regras.partidas) / regras.segundos : 0;
    const double b = mesa.segundos > 0 ? static_cast<double>(mesa.partidas) / mesa.segundos : 0;
    std::printf("%-10s rules %9.0f matches/s (%ld)  table %7.0f matches/s (%ld)  %6.1fx\n",
                m.rotulo, a, regras.partidas, b, mesa.partidas, b > 0 ? a / b : 0.0);
    std::fflush(stdout);
  }
  return 0;
}

int main(int argc, char** argv) {
  std::string erro;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool banco = !args.empty() && args[0] == "--bancada";
  long nbanco = 100000;
  if (banco && args.size() > 2) {
    uso("--bancada takes at most one number of matches");
    return 2;
  }
  if (banco && args.size() == 2) {
    char* fim = nullptr;
    nbanco = std::strtol(args[1].c_str(), &fim, 10);
    if (fim == args[1].c_str() || *fim != '\0' || nbanco < 1 || nbanco > 100000000) {
      uso("--bancada needs a number of matches from 1 to 100000000");
      return 2;
    }
  }
  const auto p =
      banco ? std::optional<torneio::pedido>(torneio::pedido{}) : torneio::le(args, erro);
  if (!p) {
    uso(erro);
    return 2;
  }
  if (!banco && !p->mesa) {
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
  if (banco) return bancada(nbanco);
  const torneio::placar r = torneio::joga(*p);
  std::fputs(torneio::relata(*p, r).c_str(), stdout);
  if (!r.falha.empty()) {
    std::fprintf(stderr, "torneio: %s\n", r.falha.c_str());
    return 1;
  }
  return 0;
}
