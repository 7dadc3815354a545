#pragma once
// The table: 28 tiles, four seats, the chain on the table area, the round flow and the reports.
// Thread rule: UI thread only; shuffle, deal and every move wait for the voice by re-entering
// the event loop, so key handlers run inside them (suavez keeps a second move out).

#include <QStringList>
#include <QWidget>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "edicao.h"
#include "regras.h"

class QScrollArea;
class tpedradomino;
class tpessdomino;

class tdomino : public QWidget {
  Q_OBJECT
 public:
  explicit tdomino(QWidget* owner, edicao e = edicao::zumbar);

  int ultima1 = 0;
  int ultima2 = 0;
  int jogadores = 0;
  std::function<void(tdomino*)> OnTerminateRodada;
  std::function<void(tdomino*)> OnTerminatejogo;
  std::function<void(tdomino*)> OnEmbaralhando;
  // Tests and tools only: raised each time a tile has been laid and the chain and its ends are
  // complete again, the one moment inside a turn at which the invariants of confere() hold.
  std::function<void(tdomino*)> OnJogada;
  // A table at a server: the human's move (the tile in focus, or none, and the end's value or
  // -1) is handed here instead of being laid; the server's answer lays it.
  std::function<void(tpedradomino*, int)> OnPedeJogada;
  bool suavez = false;
  QStringList placar;
  QScrollArea* mesa = nullptr;
  int namesa = 0;
  int ponta1 = -1;
  int ponta2 = -1;
  std::array<tpedradomino*, 28> pedra{};
  std::array<tpessdomino*, 5> jogador{};  // seats 1..4; index 0 unused
  int totalpedras = 0;
  bool fimdepartida = false;
  int Tag = 0;
  // Four in pairs, seats 1 and 3 against 2 and 4: a round won by either partner scores for
  // both, and the reports name the pair.
  bool duplas = false;

  bool viewmao() const { return viewmao_; }
  void setviewmao(bool v);
  edicao ed() const { return edicao_; }

  // The widget the tiles on the table lie on (inside the scrolling mesa).
  QWidget* areamesa() const;

  // The round as the rules hold it. The table asks them for the deal, the opener, where a tile
  // fits and how it then lies, the ends, a blocked round and its winner and the points; its
  // fields (ponta1, namesa, each tile's dono, each seat's npedras) follow them, and the seats'
  // move choice reads it.
  const regras::rodada& regra() const { return regra_; }
  // The match as the rules hold it: every side's points, its end and its winner. The seats read
  // their points from it.
  const regras::partida& partida() const { return partida_; }
  // Tests and tools only: a match already under way instead of the one novapartida starts; the
  // seats show its points.
  void setpartida(const regras::partida& m);
  // A match at these points, seat 1 first (a server's, a test's), scored as the rules would have
  // scored it round by round: the side past the match's points last. None when the rules cannot
  // reach them: two sides at 4, partners apart, too few points or players.
  static std::optional<regras::partida> partidacom(int jogadores, bool duplas,
                                                   const std::vector<int>& pontos);
  // Every tile's face as the rules count them: bit k when tile k shows its larger value first.
  std::uint32_t faces() const;
  // Hands given out through the fields (a test that deals by hand) become the rules' round;
  // nothing changes while the two agree, or once a tile lies on the table.
  void acertaregra();

  virtual void embaralha();
  virtual void distribui();
  int quemsai();
  void montacasas();
  void fechamao();
  void jogapedra(tpedradomino* t, int r);

  void novapartida();
  void novarodada();
  void saida();
  void jogahumano(int r);
  void jogamaquinas();
  void clicapedra(tpedradomino* sender);
  void fimderodada(int a);
  void falavencedor();
  void falapontas();
  void falapedras();
  void falapontos();
  // In pairs: seat s's partner, the seat facing it; the pair of seat s as the log writes it
  // ("a dupla de bambu e dardo"), and said.
  static int parceiro(int s);
  QString dupla(int s) const;
  void faladupla(int s);

  // Tests and tools only: replay deals from a seed instead of the clock.
  static void sementefixa(std::optional<std::uint32_t> s);
  // The table invariants of a round; empty when they hold, else what is wrong.
  std::string confere() const;
  // Tests and tools only: a shuffle, then the given hands instead of a random deal, seat 1
  // first, each hand in the order written, e.g. {"6-6 1-2", "0-0 3-4"}; tiles named in no hand
  // stay undealt on the table area; a tile written twice throws std::invalid_argument. Call
  // saida() next to open the round.
  void arrumamaos(const std::vector<std::string>& maos);

 protected:
  bool focusNextPrevChild(bool next) override;

 private:
  void semeia();
  int sorteia(int de, int ate);  // uniform in [de, ate]

  edicao edicao_;
  bool viewmao_ = true;
  // Openings and moves under way. Their waits for the voice process events, so a click or key
  // could start another move inside one and lay tiles on a chain that is half updated, or on the
  // next round's table; a move asked for while this is not 0 is refused.
  int emjogo_ = 0;
  // Tab order of the tiles on the table: the ponta1 side from its open end inwards, then the
  // opening double six and the ponta2 side outwards.
  std::deque<tpedradomino*> ordemmesa_;
  std::mt19937 gerador_;  // the scatter of the shuffle on the table area, a picture only
  regras::rodada regra_;
  bool silencio_ = false;  // a table put back as it was: tiles laid without their knock
  regras::partida partida_;
  // A match of the table's size and pairing: kept while it is one, else a fresh one.
  void acertapartida();

  friend class tdominoteste;
  friend class tmesaremota;
};
