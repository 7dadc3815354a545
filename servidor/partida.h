#pragma once
// One match of a table, as the server sees it: the rules library decides every rule; this
// class only turns its state into what the table sends and its refusals into protocol errors.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "protocolo.h"

namespace servidor {

using protocolo::pedra;

// A move as it went onto the table, or why it could not.
struct jogada {
  bool feita = false;
  protocolo::erro e;  // when not feita
  bool passou = false;
  int a = -1, b = -1;  // the tile's values in the order they lie: a touches the end
  int ponta = 0;       // 1 or 2; 0 for the first tile of a round
};

struct fimderodada {
  QString resultado;  // "bateu", "pontos" or "anulada"
  int assento = 0;
  int parceiro = 0;  // in pairs, the winner's partner, who scores with it; 0 otherwise
  int ganhos = 0;
  QString ultima;
  std::vector<int> somas;
  QString linha;  // the match log's line
};

class partida {
 public:
  // Seats are 1..jogadores; nomes[i] is seat i+1's roster name, which also picks the strategy
  // the computer plays for that seat.
  partida(int jogadores, bool duplas, const QStringList& nomes, quint64 semente);
  ~partida();

  partida(const partida&) = delete;
  partida& operator=(const partida&) = delete;

  // Shuffles and deals the next round; abre then lays the double six for its holder.
  void novarodada();
  jogada abre();

  int jogadores() const;
  bool duplas() const;
  int rodada() const;
  int sai() const;  // the seat that opened this round
  int vez() const;  // the seat to move, 0 when no round is being played
  std::vector<pedra> mao(int assento) const;
  std::vector<int> pedras() const;
  std::vector<int> pontos() const;
  std::array<int, 2> pontas() const;
  std::vector<std::pair<int, int>> mesa() const;  // from end 1 to end 2, as laid
  QStringList placar() const;

  jogada joga(int assento, pedra p, int ponta);
  jogada passa(int assento);
  jogada computador(int assento);  // the seat's name's strategy chooses, then it is played

  bool rodadaacabou() const;
  fimderodada fim() const;  // valid once rodadaacabou()
  bool partidaacabou() const;
  int vencedor() const;
  // The seat facing this one in pairs, as the rules pair them; 0 without pairs.
  int parceiro(int assento) const;

 private:
  void fecha();
  QString dupla(int assento) const;
  struct estado;
  std::unique_ptr<estado> e_;
};

}  // namespace servidor
