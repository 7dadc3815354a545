#pragma once
// Whole matches, every seat moved by the strategy of its own name: on the rules library alone,
// or with --mesa on the real table, offscreen and silent, seat 1 moved through the focus as the
// game window moves the human's tiles. Both give the same matches for the same seed.
// Thread rule: with --mesa, UI thread only, like the table it drives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torneio {

struct pedido {
  long partidas = 0;
  std::vector<std::string> nomes;  // seat 1 first
  bool confere = false;            // check the invariants after every move
  bool mesa = false;               // through the real table instead of the rules alone
  bool registra = false;           // keep every match's rounds and points (tests)
  bool duplas = false;             // four in pairs: seats 1 and 3 against 2 and 4
  std::optional<std::uint32_t> semente;
};

// Reads the command line; an empty result with erro set when it is not usable.
std::optional<pedido> le(const std::vector<std::string>& args, std::string& erro);

struct placar {
  std::vector<long> partidasganhas;  // per seat, seat 1 first
  std::vector<long> rodadasganhas;
  long partidas = 0;
  long rodadas = 0;  // annulled rounds included
  double segundos = 0;  // processor seconds
  std::string falha;  // what went wrong, empty when every match ended well
  // With registra, per match: its rounds (annulled ones included), then each seat's points.
  std::vector<std::vector<int>> registro;
};

// Plays the matches; with mesa it needs the application object and a working folder without
// clips.
placar joga(const pedido& p);

// Wilson score interval at 95% for k successes in n trials, as fractions.
std::pair<double, double> wilson(long k, long n);

// The report: one line per seat, then the totals.
std::string relata(const pedido& p, const placar& r);

}  // namespace torneio
