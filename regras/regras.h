#pragma once
// The rules of the block game with the double-six set, without Qt: the tiles, the seeded shuffle
// and deal, the opening, the moves and passes, the end of a round and its points, the match.
//
// A round (`rodada`) and a match (`partida`) are values: copy one to try a move, compare two to
// see whether anything changed. Every move is checked and a refused one changes nothing; the
// refusal says why. Nothing here keeps global state, so a server may hold any number of games,
// one per thread or many on one.
//
// Seats are numbered 1 to `jogadores()`; tiles by their index 0..27 in the order
// 0-0 0-1 .. 0-6 1-1 .. 1-6 .. 6-6, the order in which the table creates them.
//
// Typical round:
//   regras::sementes fonte(seed);                    // or sementes() for the clock
//   regras::partida m(4);
//   regras::rodada r = m.novarodada(fonte);          // shuffled and dealt, opener to move
//   r.joga(r.vez(), regras::carroca6);                 // the opener lays the double six
//   while (!r.acabou()) {
//     const int s = r.vez();
//     if (r.joga(s, tile, endvalue) != regras::recusa::nenhuma) r.passa(s);
//   }
//   m.marca(r);                                        // points; m.acabou() at 4
//
// A seat's view for a client: r.vista(seat) and m.pontos(); the move choice of the computers
// reads a seat through escolha::le (players/escolha.h).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace regras {

inline constexpr int totalpedras = 28;
inline constexpr int maxjogadores = 4;
inline constexpr int carroca0 = 0;   // the double blank, out of a three-player game
inline constexpr int carroca6 = 27;  // the double six, the opening tile
inline constexpr int pontosdapartida = 4;

// Tile values as a tile holds them now: v1 is the half a hand shows first.
struct valores {
  int v1 = 0;
  int v2 = 0;
  bool operator==(const valores&) const = default;
};

namespace detalhe {
constexpr std::array<valores, totalpedras> fazpedras() {
  std::array<valores, totalpedras> p{};
  int k = 0;
  for (int a = 0; a <= 6; ++a)
    for (int b = a; b <= 6; ++b) p[static_cast<std::size_t>(k++)] = {a, b};
  return p;
}
inline constexpr std::array<valores, totalpedras> pedras = fazpedras();
[[noreturn]] void semapedra(int i);
// The values swapped when `virada` is 1. Without a branch: faces are as good as random, and a
// mispredicted branch per tile was a good part of reading a hand.
inline valores vira(valores v, std::uint32_t virada) {
  const int d = (v.v1 ^ v.v2) & -static_cast<int>(virada);
  return {v.v1 ^ d, v.v2 ^ d};
}
constexpr std::array<std::int8_t, totalpedras> todasfora() {
  std::array<std::int8_t, totalpedras> d{};
  d.fill(-1);
  return d;
}
}  // namespace detalhe

// The tile of index i with its smaller value first (std::out_of_range past 0..27), and back
// (either order of the values; -1 for values outside 0..6).
inline valores pedrade(int i) {
  if (i < 0 || i >= totalpedras) detalhe::semapedra(i);
  return detalhe::pedras[static_cast<std::size_t>(i)];
}
int indicede(int a, int b);
bool carrega(int pedra, int v);
// The tiles of the form "3-5", as in game records; throws std::invalid_argument otherwise.
int lepedra(const std::string& texto);
std::string escreve(int pedra);

// How a laid tile is held from then on, in the hand of the next round too: the nth tile laid
// on a side (1: the ponta1 side, 2: the ponta2 side; n from 1) shows the value it was laid on
// as its first half when this is 1, as its second when 2. It follows the turns of the chain's
// path on the table, so the same tile is picked up as it was seen lying.
int metade(int lado, int n);

// Tiles each seat is dealt: 14, 9 or 7.
int porjogador(int jogadores);

// The source of seeds for shuffles and deals: a fixed seed, advanced by one at every draw so
// the rounds of a replayed match differ, or the clock.
class sementes {
 public:
  sementes() = default;  // the clock
  explicit sementes(std::uint32_t fixa) : fixa_(fixa) {}
  std::uint32_t proxima();
  bool fixa() const { return fixa_.has_value(); }

 private:
  std::optional<std::uint32_t> fixa_;
};

// The tiles that may be dealt, in the order the deal hands them out: the first porjogador()
// to seat 1, the next to seat 2, and so on. With three players the double blank is left out.
// Each seat's tiles are drawn uniformly from a std::mt19937 seeded with `semente`.
std::vector<int> embaralha(std::uint32_t semente, int jogadores);
// The nth number (from 1) of the generator the deal draws with, for tests: it must be
// std::mt19937's.
std::uint32_t mt19937curto(std::uint32_t semente, int n);
// How many numbers of that generator the deal of `semente` reads, for tests.
int tiragens(std::uint32_t semente, int jogadores);

// Why a move was refused.
enum class recusa : std::uint8_t {
  nenhuma,       // accepted
  semrodada,     // no round dealt, or no double six was dealt
  acabou,        // the round is over
  assento,       // no such seat
  foradavez,     // not this seat's turn
  naoestanamao,  // the tile is not in this seat's hand
  abertura,      // the round opens with the double six, and nothing else, no pass
  pontafechada,  // the end asked for is not open, or the tile does not show it
  naoencaixa,    // the tile fits neither end
};
const char* motivo(recusa r);  // in English, for logs and a server's error replies

enum class fim : std::uint8_t {
  emjogo,
  bateu,    // a seat laid its last tile
  fechada,  // nobody could play; the fewest pips won
  anulada,  // nobody could play and the fewest pips were tied: nobody scores
};

// One tile of the chain as it lies, read from the ponta1 end to the ponta2 end: v1 touches the
// tile before it (or is the ponta1 end), v2 the tile after it.
struct elo {
  int pedra = 0;
  int v1 = 0;
  int v2 = 0;
  bool operator==(const elo&) const = default;
};

// What one seat may know of a round: its own hand, the table, and counts of the others.
struct vista {
  int assento = 0;
  int jogadores = 0;
  int vez = 0;
  std::vector<int> mao;  // tile indices in hand order
  std::vector<valores> maovalores;
  std::vector<elo> cadeia;
  int ponta1 = -1;
  int ponta2 = -1;
  std::array<int, maxjogadores + 1> npedras{};  // per seat, index 0 unused
  std::array<int, 7> jogadasdovalor{};          // tiles played carrying each value
  fim estado = fim::emjogo;
  int vencedor = 0;
  int ganho = 0;
  bool operator==(const vista&) const = default;
};

class rodada;

// A source's deals worked out ahead, several at a time, for a program that deals many rounds:
// seeding the deal's generator is a chain of some 430 steps each waiting for the one before,
// and the chains of several seeds run side by side in little more than the time of one. From
// the same source, partida::novarodada deals exactly the same rounds with a baralho as without.
// A clock source's seeds are not known ahead, so its deals are worked out one at a time.
class baralho {
 public:
  static constexpr int lote = 16;        // deals worked out together
  static constexpr int adiantados = 64;  // numbers of each generator worked out with them

  baralho(sementes fonte, int jogadores);  // std::invalid_argument for 2, 3 or 4 players
  int jogadores() const { return jogadores_; }
  // The next round dealt with the tiles' faces; `espalha` takes the seed it took first, for the
  // scattering.
  rodada proxima(std::uint32_t faces, std::uint32_t& espalha);

 private:
  void enche();

  sementes fonte_;
  int jogadores_ = 0;
  std::array<std::array<std::int8_t, totalpedras>, lote> ordens_{};
  std::array<std::uint32_t, lote> espalhas_{};
  int lidas_ = 0;
  int prontas_ = 0;
};

class rodada {
 public:
  rodada() = default;  // no round: every move is refused with semrodada

  // A shuffled deal from `semente`. `faces` is how every tile lay when the last round ended
  // (bit k set: tile k shows its larger value first); a tile keeps it in the hand.
  static rodada distribui(int jogadores, std::uint32_t semente, std::uint32_t faces = 0);
  // Given hands, seat 1 first, each in hand order; tiles named in no hand are out of play.
  // Throws std::invalid_argument on a tile given twice or a bad count of seats.
  static rodada arruma(int jogadores, const std::vector<std::vector<int>>& maos,
                       std::uint32_t faces = 0);

  int jogadores() const { return jogadores_; }
  // The seat to move, 0 once the round is over (or without a round).
  int vez() const { return vez_; }
  // The holder of the double six; 0 when nobody holds it.
  int quemsai() const;
  bool aberta() const { return namesa_ > 0; }
  bool acabou() const { return estado_ != fim::emjogo; }

  // -1 out of play, 0 on the table, 1..4 the seat that holds it: the table's `dono`.
  int dono(int pedra) const { return dono_[static_cast<std::size_t>(pedra)]; }
  int npedras(int assento) const {
    if (assento < 1 || assento > jogadores_) return 0;
    return nmao_[static_cast<std::size_t>(assento - 1)];
  }
  // Tile k (from 0) of a hand, -1 past its end.
  int pedradamao(int assento, int k) const {
    if (k < 0 || k >= npedras(assento)) return -1;
    return mao_[static_cast<std::size_t>(assento - 1)][static_cast<std::size_t>(k)];
  }
  std::vector<int> mao(int assento) const;
  // Writes the hand's tiles as the seat holds them into `saida` (room for the whole hand); returns
  // how many.
  int lemao(int assento, valores* saida) const {
    const int n = npedras(assento);
    const auto& m = mao_[static_cast<std::size_t>(assento > 0 ? assento - 1 : 0)];
    const std::uint32_t f = faces_;
    for (int k = 0; k < n; ++k) {
      const int p = m[static_cast<std::size_t>(k)];
      saida[k] = detalhe::vira(detalhe::pedras[static_cast<std::size_t>(p)], f >> p & 1u);
    }
    return n;
  }
  int somamao(int assento) const;
  // The seat's hand as a set: bit k for tile k.
  std::uint32_t mascara(int assento) const {
    if (assento < 1 || assento > jogadores_) return 0;
    return mascara_[static_cast<std::size_t>(assento - 1)];
  }
  // The tile's values as it is held now.
  valores face(int pedra) const { return detalhe::vira(pedrade(pedra), faces_ >> pedra & 1u); }
  std::uint32_t faces() const { return faces_; }

  int ponta1() const { return pontas_[0]; }
  int ponta2() const { return pontas_[1]; }
  int namesa() const { return namesa_; }
  // Tiles laid on each side of the double six; the nth lies on the table's nth place there.
  int nolado(int lado) const { return lado == 1 ? nolados_[0] : nolados_[1]; }
  std::vector<elo> cadeia() const;
  // Tiles played this round in play order, each as it was held when played.
  int njogadas() const { return njogadas_; }
  valores jogada(int i) const { return jogadas_[static_cast<std::size_t>(i)]; }
  std::span<const valores> jogadas() const {
    return {jogadas_.data(), static_cast<std::size_t>(njogadas_)};
  }
  int contajogadas(int v) const;
  // The last tile laid, as it was held before it was laid; -1 before the opening.
  int ultima() const { return ultima_; }
  valores ultimavalores() const { return ultimav_; }

  // The side a tile goes to: 1 the ponta1 end, 2 the ponta2 end, 0 nowhere. `ponta` is the
  // value of the end wanted, -1 for any: then the ponta1 end first. With both ends alike the
  // ponta1 side is taken.
  int lado(int pedra, int ponta = -1) const;
  recusa confere(int assento, int pedra, int ponta = -1) const;
  // Whether the seat holds a tile that fits; the round is blocked when no seat does.
  bool podejogar(int assento) const;
  // The seat's tiles that fit an end, as a set: bit k for tile k.
  std::uint32_t servem(int assento) const;

  // Lays the tile at the end it fits (see lado) and passes the turn on; ends the round when the
  // hand is empty or nobody can play.
  recusa joga(int assento, int pedra, int ponta = -1);
  // Passing is allowed on any turn but the opening, even with a tile that fits: nobody checks.
  recusa passa(int assento);

  // Nobody holds a tile that fits an end of the open table: the round is blocked.
  bool travada() const;
  // The seat with the fewest pips in hand, 0 when the fewest are tied: a blocked round's winner.
  int menospontos() const;
  // The points for laying the last tile on the ends as they are now: 2 when both show the same
  // value, else 1.
  int ganhodabatida() const;

  // The table window's own laying: a tile of any hand, whoever's turn it is, the round over or
  // not; checked only for being in a hand, the opening and the fit (a refused one changes
  // nothing). The window keeps the turn in its own flow of waits and sentences and asks
  // travada(), menospontos() and ganhodabatida() for the end of the round; vez(), estado(),
  // vencedor() and ganho() are left as they were.
  recusa poe(int pedra, int ponta = -1);
  recusa confereposta(int pedra, int ponta = -1) const;

  fim estado() const { return estado_; }
  int vencedor() const { return vencedor_; }  // 0 when nobody won
  int ganho() const { return ganho_; }        // points the winner earns: 1 or 2, 0 annulled

  vista vistade(int assento) const;

  // Empty when every tile is in exactly one place and the chain matches its ends; else what is
  // wrong. For tests.
  std::string confere() const;

  bool operator==(const rodada&) const = default;

 private:
  friend class baralho;
  // The deal of a drawn order (see embaralha).
  static rodada daordem(int jogadores, const std::array<std::int8_t, totalpedras>& ordem,
                        std::uint32_t faces);
  void tira(int assento, int pedra);
  // The checks of confere and confereposta; `l` takes the side the tile goes to.
  recusa confere(int assento, int pedra, int ponta, int& l) const;
  recusa confereposta(int pedra, int ponta, int& l) const;
  recusa encaixa(int pedra, int ponta, int& l) const;  // the opening and the fit of a held tile
  void assenta(int pedra, int l);                      // lays a checked tile on side l
  void proximavez();
  void terminasefechada();

  std::array<std::int8_t, totalpedras> dono_ = detalhe::todasfora();
  std::array<std::array<std::int8_t, totalpedras>, maxjogadores> mao_{};
  std::array<std::int8_t, maxjogadores> nmao_{};
  std::array<std::uint32_t, maxjogadores> mascara_{};  // the hands as sets of tiles
  std::uint32_t nasmaos_ = 0;  // every tile in a hand: whether the table is blocked asks often
  // The chain, ponta1 end at inicio_, in a buffer with room for 27 tiles either side.
  std::array<std::int8_t, 2 * totalpedras - 1> cadeia_{};
  std::int8_t inicio_ = totalpedras - 1;
  std::int8_t fimcadeia_ = totalpedras - 1;  // one past the ponta2 end
  std::array<valores, totalpedras> jogadas_{};
  std::int8_t njogadas_ = 0;
  std::uint32_t faces_ = 0;
  std::int8_t jogadores_ = 0;
  std::int8_t vez_ = 0;
  std::array<std::int8_t, 2> pontas_{-1, -1};  // ponta1, ponta2
  std::int8_t namesa_ = 0;
  std::array<std::int8_t, 2> nolados_{};  // tiles laid on side 1, on side 2
  std::int8_t ultima_ = -1;
  valores ultimav_{};
  fim estado_ = fim::emjogo;
  std::int8_t vencedor_ = 0;
  std::int8_t ganho_ = 0;
};

// The match: points until a side reaches pontosdapartida. A side is a seat, or in pairs two
// partners facing each other: seats 1 and 3 are side 1, seats 2 and 4 side 2. `equipe` is the
// one place that maps seats to sides.
class partida {
 public:
  partida() = default;
  // Pairs take four players (std::invalid_argument otherwise).
  explicit partida(int jogadores, bool duplas = false);

  int jogadores() const { return jogadores_; }
  bool duplas() const { return duplas_; }
  int equipe(int assento) const { return duplas_ ? (assento + 1) % 2 + 1 : assento; }
  int nequipes() const { return duplas_ ? 2 : jogadores_; }
  // The seat facing this one in pairs; 0 without pairs or for no seat.
  int parceiro(int assento) const {
    return duplas_ && assento >= 1 && assento <= 4 ? (assento + 1) % 4 + 1 : 0;
  }

  // Deals the next round: it takes two seeds, the first scattering the tiles on the table (the
  // window's, not a rule) and the second dealing. Tiles keep their faces from round to round.
  rodada novarodada(sementes& fonte);
  // The same from a baralho of this match's size (std::invalid_argument otherwise).
  rodada novarodada(baralho& fonte);
  // The seed the last novarodada left for the scattering.
  std::uint32_t espalhamento() const { return espalha_; }

  // Scores a finished round; refused (false, nothing changes) when it is not over, the match is
  // over, or it is not a round of this match's size.
  bool marca(const rodada& r);
  // Scores a round's result as a caller that runs its own round settled it: the winning seat
  // (0: annulled) and its points (1 or 2). Refused as above, and for a seat or points out of
  // range.
  bool marca(int vencedor, int ganho);

  int pontos(int equipe) const { return pontos_[static_cast<std::size_t>(equipe)]; }
  int pontosdoassento(int assento) const { return pontos(equipe(assento)); }
  bool acabou() const { return vencedora_ != 0; }
  int vencedora() const { return vencedora_; }  // the side that reached the points, 0 before
  int rodadas() const { return rodadas_; }      // rounds scored, annulled ones included
  int anuladas() const { return anuladas_; }
  std::uint32_t faces() const { return faces_; }
  void setfaces(std::uint32_t f) { faces_ = f; }

  bool operator==(const partida&) const = default;

 private:
  std::int8_t jogadores_ = 0;
  bool duplas_ = false;
  std::array<std::int8_t, maxjogadores + 1> pontos_{};  // per side, index 0 unused
  std::int8_t vencedora_ = 0;
  int rodadas_ = 0;
  int anuladas_ = 0;
  std::uint32_t faces_ = 0;
  std::uint32_t espalha_ = 0;
};

}  // namespace regras
