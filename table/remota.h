#pragma once
// A match at a server's table, played on the table widget and heard from the player's own seat.
// The server deals, checks and decides; this side lays what the server says was played and
// says it as the local game does. The player always sits at the table's seat 1 (the bottom):
// seats are turned round, local = (remote - own + n) mod n + 1, so partners still face each
// other. Only the player's own hand is known: the other hands lie face down and hold the unknown
// tiles in any order; a tile one of them plays changes places with one of that hand's first.
// Thread rule: UI thread only. Messages are queued and played one after another; laying a tile
// waits for the voice by re-entering the event loop, and a message that arrives meanwhile waits
// its turn in the queue.

#include <QJsonObject>
#include <QObject>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class tdomino;
class tpedradomino;

class tmesaremota : public QObject {
  Q_OBJECT
 public:
  tmesaremota(tdomino* d, int assento, std::function<void(const QJsonObject&)> envia);
  ~tmesaremota() override;

  // Every server message, in the order it came, and {"tipo":"caiu"} / {"tipo":"voltou"} for
  // the connection. Queued; played from comeca() on.
  void recebe(const QJsonObject& m);
  // The window is up: play what is queued, and every message from now on.
  void comeca();
  // The window has closed: nothing more is played.
  void para();

  // The player's move: the tile (a tile of the own hand, or none) on the end showing `ponta`
  // (-1 when it fits one end only). A tile that fits nowhere asks to pass. Sent, not laid: the
  // server's answer lays it.
  void joga(tpedradomino* t, int ponta);
  // A move asked for while it is not the player's: why not, in words.
  void foradavez();

  int assento() const { return assento_; }
  int local(int remoto) const;
  int remoto(int local) const;
  bool acabou() const { return acabou_; }
  // The last move's number and whose turn it is (a server seat, 0 for nobody).
  long long lance() const { return lance_; }
  int vez() const { return vez_; }

  // The player's turn has begun: the window gives the hand the focus.
  std::function<void()> OnVez;
  // A message has left it not the player's turn (the computer played the seat while the
  // connection was down, the table was put back): the window puts away a question of the move.
  std::function<void()> OnPerdeVez;
  // The match's end has been said.
  std::function<void()> OnFim;
  // The table is gone for this seat: the server lost it, or closed the connection for good.
  std::function<void()> OnPerdida;
  // Tests and tools only: each message once it has been played and said.
  std::function<void(const QJsonObject&)> OnTratada;

 private:
  void drena();
  void trata(const QJsonObject& m);
  void lugares(const QJsonObject& m);
  void rodada(const QJsonObject& m);
  void lancede(const QJsonObject& m);
  void fimrodada(const QJsonObject& m);
  void fimpartida(const QJsonObject& m);
  void estado(const QJsonObject& m);
  void erro(const QJsonObject& m);
  // Deals the hands: the own one as the server gave it, the unknown tiles to the others.
  void reparte(const std::vector<std::pair<int, int>>& mao, const std::vector<int>& pedras,
               const std::vector<int>& mesa, bool silencio);
  // Seat s (local) is said to play tile k, which this side gave to another hand: the two
  // hidden tiles change places, in the widgets and in the rules' round.
  bool traz(int s, int k);
  void refazregra();
  void pontos(const QJsonValue& v);
  void vezde(int v);
  bool confere(const QJsonObject& m);
  void pedeestado();

  tdomino* dom_;
  int assento_;
  std::function<void(const QJsonObject&)> envia_;
  int n_ = 0;
  bool duplas_ = false;
  std::deque<QJsonObject> fila_;
  bool comecou_ = false;
  bool drenando_ = false;
  bool acabou_ = false;
  bool ligado_ = true;
  bool pediuestado_ = false;
  long long lance_ = 0;
  int vez_ = 0;
  int rodada_ = 0;
  std::vector<std::string> nomes_;  // server seat order, from 0
  std::vector<bool> ligados_;
  // The round as dealt on this side, local seat 1 first, and the tiles laid since, each with
  // the end value it was laid against (-1 for the opening): the rules' round is rebuilt from
  // them when two hidden tiles change places.
  std::vector<std::vector<int>> maos_;
  unsigned faces_ = 0;
  std::vector<std::pair<int, int>> postas_;
};
