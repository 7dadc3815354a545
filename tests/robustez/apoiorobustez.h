#pragma once
// What the hardening tests share: recordings damaged on purpose, stderr caught in a file, a
// watch on the table that checks every move, and whole runs of the program driven by keys.

#include <QStringList>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "apoio.h"
#include "edicao.h"

class tdomino;
class Tfrmjogo;

namespace robustez {

enum class dano { vazio, truncado, cabecalho, pasta, ilegivel, enorme };
const char* nomedano(dano d);

// Puts a clip damaged in that way under the name; false when this machine cannot make it so
// (the superuser reads a file whatever its permissions).
bool estraga(apoio::pastaclipes& p, const std::string& nome, dano d);

// Everything written on stderr, into a temporary file, for as long as it lives.
class capturaerro {
 public:
  capturaerro();
  ~capturaerro();
  capturaerro(const capturaerro&) = delete;
  capturaerro& operator=(const capturaerro&) = delete;
  // What was written so far.
  std::string texto() const;

 private:
  int salvo_ = -1;
  std::FILE* arquivo_ = nullptr;  // stderr's file while it lives
  std::string caminho_;
};

// How many lines of the queue's failure report name this clip.
int relatos(const std::string& saida, const std::string& nome);
// The names of the clips that failed to play, each once, from the journal.
std::vector<std::string> falharam();

// Watches a table's moves: after every tile laid, the invariants hold, exactly one "dom2.wav"
// was queued since the last tile (so no move was made inside another's wait) and the table
// gained exactly that tile (or, for an opening, holds the double six alone).
class vigia {
 public:
  explicit vigia(tdomino* d);
  ~vigia();
  vigia(const vigia&) = delete;
  vigia& operator=(const vigia&) = delete;

  // A tile's move is under way: its sound was queued and the tile is not down yet.
  bool emjogada() const;

  std::vector<std::string> falhas;
  int jogadas = 0;

 private:
  void confere();

  tdomino* d_;
  std::size_t dom2_ = 0;
  int namesa_ = 0;
};

// A whole run of the program: the selection window answered by keys (the count list walked to
// the count, the roster walked to its end and back, so every name is said), one match in the
// game window with seat 1 moved by its own strategy, the play-again window answered "NÃO".
struct roteiro {
  edicao e = edicao::zumbar;
  int jogadores = 4;
  bool duplas = false;  // four in pairs, the count list's last answer
  // At every turn of seat 1, before its move: the report keys F1, F3 twice, F5, F6 and 0 to 6.
  bool relatos = true;
  // Seat 1's hand is turned face down at each of its turns, so that no focus reads a tile out:
  // in the later edition the read-out holds the thread for its built-in sounds, which a sweep
  // of many runs cannot afford. The key storm keeps them face up.
  bool caladas = true;
  int limitems = 120000;  // a run that takes longer has hung
};

struct resultado {
  bool encerrou = false;  // the program ended by the answer "NÃO"
  QStringList placar;     // the match log when the play-again window came up
  int maiorpontos = 0;
  int jogadas = 0;  // moves of seat 1 made by the driver
  int lances = 0;   // tiles laid, by every seat
  std::vector<std::string> falhas;
};

resultado jogaprograma(const roteiro& r);

// Whether the log is a finished match: opened, one line per round, a winner's line last.
std::string logincompleto(const QStringList& placar);

}  // namespace robustez
