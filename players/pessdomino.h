#pragma once
// One player's seat: the hand (the panel's child tiles), name and the points and move choice it
// reads from the rules.
// Thread rule: UI thread only; focamao queues a clip and returns at once.

#include <QWidget>
#include <string>

#include "escolha.h"
#include "regras.h"

class tpedradomino;

class tpessdomino : public QWidget {
  Q_OBJECT
 public:
  explicit tpessdomino(QWidget* owner);

  int numero() const { return numero_; }
  void setnumero(int n);

  // The match and the round the seat reads, the table's; a seat given none has no points and
  // nothing to choose from. Both must outlive the seat.
  void setregras(const regras::partida* m, const regras::rodada* r);
  // The points of the seat's side, as the rules count them; in pairs both partners read the
  // pair's.
  int pontos() const;
  // The match is over and the seat's side won it.
  bool venceu() const;
  // Four in pairs, and this is the seat facing the player's: a partner, not an opponent.
  bool ehparceiro() const;
  // The points changed in the rules: the tooltip and the screen reader's name are renewed.
  void mostrapontos();

  QString caption;  // never set by the game: the panel shows no text
  int pontaescolhida = 0;
  int npedras = 0;
  std::string nome;

  virtual void recebepedra(tpedradomino* t);
  void focamao();

  // Tile k of the hand (from 0), in the order received less the tiles played.
  tpedradomino* pedra(int k) const;

  // The move choice on this seat's hand and the tiles played, read from the round; leaves its
  // end in pontaescolhida.
  escolha::situacao situacao() const;
  tpedradomino* escolhepedra(int a, int b);
  // Tiles played this round that carry v.
  int contajogadas(int v) const;

 private:
  int numero_ = 0;
  const regras::partida* partida_ = nullptr;
  const regras::rodada* rodada_ = nullptr;
};
