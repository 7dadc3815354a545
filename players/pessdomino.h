#pragma once
// One player's seat: the hand (the panel's child tiles), name, points and memory of the round.
// Thread rule: UI thread only; focamao queues a clip and returns at once.

#include <QWidget>
#include <array>
#include <string>
#include <utility>

#include "escolha.h"

class tpedradomino;

class tpessdomino : public QWidget {
  Q_OBJECT
 public:
  explicit tpessdomino(QWidget* owner);

  int numero() const { return numero_; }
  void setnumero(int n);
  int pontos() const { return pontos_; }
  void setpontos(int p);

  QString caption;  // never set by the game: the panel shows no text
  int pontaescolhida = 0;
  bool venceu = false;
  std::array<std::pair<int, int>, 31> jogadas{};  // entries 1..30; entry 0 unused
  int njogadas = 0;
  int npedras = 0;
  std::string nome;

  virtual void recebepedra(tpedradomino* t);
  void focamao();

  // Tile k of the hand (from 0), in the order received less the tiles played.
  tpedradomino* pedra(int k) const;

  // The move choice on this seat's hand and memory; leaves its end in pontaescolhida.
  escolha::situacao situacao() const;
  tpedradomino* escolhepedra(int a, int b);
  int contajogadas(int v) const;
  int somamao() const;

 private:
  int numero_ = 0;
  int pontos_ = 0;
};
