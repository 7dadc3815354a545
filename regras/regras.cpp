#include "regras.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

namespace regras {

namespace {

using detalhe::pedras;

// The tiles carrying each value, as sets.
constexpr std::array<std::uint32_t, 7> fazcabe() {
  std::array<std::uint32_t, 7> c{};
  for (int k = 0; k < totalpedras; ++k) {
    c[static_cast<std::size_t>(pedras[static_cast<std::size_t>(k)].v1)] |= 1u << k;
    c[static_cast<std::size_t>(pedras[static_cast<std::size_t>(k)].v2)] |= 1u << k;
  }
  return c;
}
constexpr std::array<std::uint32_t, 7> cabe = fazcabe();

// A double reads the same either way; keeping its face bit clear keeps equal rounds equal.
constexpr std::uint32_t fazcarrocas() {
  std::uint32_t m = 0;
  for (int k = 0; k < totalpedras; ++k)
    if (pedras[static_cast<std::size_t>(k)].v1 == pedras[static_cast<std::size_t>(k)].v2)
      m |= 1u << k;
  return m;
}
constexpr std::uint32_t faces_de_carrocas = fazcarrocas();

// The half that shows the value a tile was laid on, place by place along each side's path.
constexpr std::array<std::array<std::int8_t, totalpedras>, 2> metades{{
    {2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1},
}};

bool valida(int pedra) { return pedra >= 0 && pedra < totalpedras; }

int outro(const valores& p, int v) { return p.v1 == v ? p.v2 : p.v1; }

}  // namespace

void detalhe::semapedra(int i) { throw std::out_of_range("no tile " + std::to_string(i)); }

int indicede(int a, int b) {
  if (a > b) std::swap(a, b);
  if (a < 0 || b > 6) return -1;
  // Rows of 7, 6, .. 1 tiles, one per smaller value.
  return a * 7 - a * (a - 1) / 2 + (b - a);
}

bool carrega(int pedra, int v) {
  return valida(pedra) && v >= 0 && v <= 6 && (cabe[static_cast<std::size_t>(v)] >> pedra & 1u);
}

int lepedra(const std::string& t) {
  const bool certa =
      t.size() == 3 && t[0] >= '0' && t[0] <= '6' && t[1] == '-' && t[2] >= '0' && t[2] <= '6';
  if (!certa) throw std::invalid_argument("not a tile: \"" + t + "\"");
  return indicede(t[0] - '0', t[2] - '0');
}

std::string escreve(int pedra) {
  const valores v = pedrade(pedra);
  return std::to_string(v.v1) + "-" + std::to_string(v.v2);
}

int metade(int lado, int n) {
  if (n < 1 || n > totalpedras) return 1;
  return metades[lado == 1 ? 0 : 1][static_cast<std::size_t>(n - 1)];
}

int porjogador(int jogadores) {
  if (jogadores < 2 || jogadores > maxjogadores) return 0;
  return totalpedras / jogadores;
}

std::uint32_t sementes::proxima() {
  if (fixa_) return (*fixa_)++;
  const auto agora =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                                 std::chrono::steady_clock::now().time_since_epoch().count());
  return static_cast<std::uint32_t>(agora ^ (agora >> 32));
}

namespace {

// std::mt19937's output i from state words i, i + 1 and i + 397 as seeded: the first twist of
// that word, tempered.
inline std::uint32_t saida(std::uint32_t m0, std::uint32_t m1, std::uint32_t m397) {
  const std::uint32_t y0 = (m0 & 0x80000000u) | (m1 & 0x7fffffffu);
  std::uint32_t y = m397 ^ (y0 >> 1) ^ ((y0 & 1u) ? 0x9908b0dfu : 0u);
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

// One step of std::mt19937's seeding: word k from word k - 1.
inline std::uint32_t semeia(std::uint32_t a, int k) {
  return 1812433253u * (a ^ (a >> 30)) + static_cast<std::uint32_t>(k);
}

// std::mt19937's own output, worked out only as far as a deal reads it. A deal takes a few dozen
// numbers from a fresh seed; the standard engine seeds and then twists all 624 words of its
// state before the first. Output i needs only state words i, i + 1 and i + 397 as seeded, so
// the first 227 come from a partly seeded state; past them the standard engine takes over.
class mtcurto {
 public:
  using result_type = std::mt19937::result_type;
  static constexpr result_type min() { return std::mt19937::min(); }
  static constexpr result_type max() { return std::mt19937::max(); }

  explicit mtcurto(std::uint32_t semente) : semente_(semente) { mt_[0] = semente; }

  result_type operator()() {
    if (i_ >= curtos) return longo();
    const int precisa = i_ + 397;
    if (semeados_ <= precisa) {
      // Seeded in runs of 32 words, the last word carried in a register: each word depends on
      // the one before it, and a trip through memory would lengthen every step.
      const int ate = std::min(precisa + 32, 623);
      std::uint32_t a = mt_[static_cast<std::size_t>(semeados_ - 1)];
      for (int k = semeados_; k <= ate; ++k) {
        a = semeia(a, k);
        mt_[static_cast<std::size_t>(k)] = a;
      }
      semeados_ = ate + 1;
    }
    const auto i = static_cast<std::size_t>(i_++);
    return saida(mt_[i], mt_[i + 1], mt_[i + 397]);
  }

 private:
  static constexpr int curtos = 624 - 397;

  result_type longo() {
    if (!resto_) {
      resto_.emplace(semente_);
      resto_->discard(static_cast<unsigned long long>(i_));
    }
    ++i_;
    return (*resto_)();
  }

  std::uint32_t semente_;
  std::array<std::uint32_t, 624> mt_;
  int semeados_ = 1;
  int i_ = 0;
  std::optional<std::mt19937> resto_;
};

// The first numbers of one lane of a batch worked out side by side (see baralho::enche); past
// them, the same numbers from a generator of its own.
class mtadiantado {
 public:
  using result_type = std::mt19937::result_type;
  static constexpr result_type min() { return std::mt19937::min(); }
  static constexpr result_type max() { return std::mt19937::max(); }

  // `saidas` points at the lane's first number, each next one baralho::lote further on.
  mtadiantado(const std::uint32_t* saidas, std::uint32_t semente)
      : saidas_(saidas), semente_(semente) {}

  result_type operator()() {
    if (i_ >= baralho::adiantados) return longo();
    return saidas_[static_cast<std::size_t>(i_++) * baralho::lote];
  }

 private:
  result_type longo() {
    if (!resto_) {
      resto_.emplace(semente_);
      for (int k = 0; k < i_; ++k) (*resto_)();
    }
    ++i_;
    return (*resto_)();
  }

  const std::uint32_t* saidas_;
  std::uint32_t semente_;
  int i_ = 0;
  std::optional<mtcurto> resto_;
};

// Counts the numbers a deal reads, for tests.
class mtcontado : public mtcurto {
 public:
  using mtcurto::mtcurto;
  result_type operator()() {
    ++lidos;
    return mtcurto::operator()();
  }
  int lidos = 0;
};

// The deal's draw from `gerador` into `ordem`; see embaralha.
template <class G>
void sorteiacom(G& gerador, int jogadores, std::array<std::int8_t, totalpedras>& ordem) {
  const int cada = porjogador(jogadores);
  const int primeira = jogadores == 3 ? 1 : 0;
  // One place more than the tiles: the writes below go ahead of the count, which may be full.
  std::array<std::int8_t, totalpedras + 1> o{};
  std::uint32_t tiradas = 0;
  int n = 0;
  // The last seat gets whatever is left; drawing for it would only end where it must.
  for (int s = 1; s < jogadores; ++s) {
    int conta = 0;
    while (conta < cada) {
      const int k = std::uniform_int_distribution<int>(primeira, totalpedras - 1)(gerador);
      // A tile already drawn is drawn again; written without a branch, the draws are random.
      const int nova = static_cast<int>(~tiradas >> k & 1u);
      tiradas |= 1u << k;
      o[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(k);
      n += nova;
      conta += nova;
    }
  }
  for (int k = primeira; k < totalpedras; ++k) {
    o[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(k);
    n += static_cast<int>(~tiradas >> k & 1u);
  }
  std::copy_n(o.begin(), totalpedras, ordem.begin());
}

void sorteia(std::uint32_t semente, int jogadores, std::array<std::int8_t, totalpedras>& ordem) {
  mtcurto gerador(semente);
  sorteiacom(gerador, jogadores, ordem);
}

}  // namespace

std::uint32_t mt19937curto(std::uint32_t semente, int n) {
  mtcurto g(semente);
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = static_cast<std::uint32_t>(g());
  return v;
}

std::vector<int> embaralha(std::uint32_t semente, int jogadores) {
  const int cada = porjogador(jogadores);
  if (cada == 0) return {};
  std::array<std::int8_t, totalpedras> ordem{};
  sorteia(semente, jogadores, ordem);
  return std::vector<int>(ordem.begin(), ordem.begin() + cada * jogadores);
}

int tiragens(std::uint32_t semente, int jogadores) {
  if (porjogador(jogadores) == 0) return 0;
  mtcontado gerador(semente);
  std::array<std::int8_t, totalpedras> ordem{};
  sorteiacom(gerador, jogadores, ordem);
  return gerador.lidos;
}

namespace {

using lote_t = std::array<std::uint32_t, baralho::lote>;
using numeros_t = std::array<lote_t, baralho::adiantados>;

// The first numbers of the generators of a batch of seeds. The seeding chains of all the lanes
// run step by step side by side: within a lane each word waits for the one before, across lanes
// nothing waits. Only the words the first numbers read are kept: 0 to adiantados, and from 397
// on. Written as plain loops over the lanes, for the compiler to turn into vector instructions.
// Always inlined, so that each caller compiles it for its own instructions.
[[gnu::always_inline]] inline void numerosde(const lote_t& sementes, numeros_t& saidas) {
  constexpr int adiantados = baralho::adiantados;
  std::array<lote_t, adiantados + 1> cabeca;
  numeros_t cauda;
  lote_t a = sementes;
  cabeca[0] = a;
  for (int k = 1; k <= adiantados; ++k) {
    for (std::size_t l = 0; l < a.size(); ++l) a[l] = semeia(a[l], k);
    cabeca[static_cast<std::size_t>(k)] = a;
  }
  for (int k = adiantados + 1; k < 397; ++k)
    for (std::size_t l = 0; l < a.size(); ++l) a[l] = semeia(a[l], k);
  for (int k = 397; k < 397 + adiantados; ++k) {
    for (std::size_t l = 0; l < a.size(); ++l) a[l] = semeia(a[l], k);
    cauda[static_cast<std::size_t>(k - 397)] = a;
  }
  for (std::size_t i = 0; i < saidas.size(); ++i)
    for (std::size_t l = 0; l < a.size(); ++l)
      saidas[i][l] = saida(cabeca[i][l], cabeca[i + 1][l], cauda[i][l]);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The same with AVX2 where the processor has it: eight lanes multiplied by one instruction,
// where the baseline instructions take six for four.
__attribute__((target("avx2"))) void numerosavx2(const lote_t& sementes, numeros_t& saidas) {
  numerosde(sementes, saidas);
}
bool temavx2() {
  static const bool tem = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return tem;
}
#endif

void numeros(const lote_t& sementes, numeros_t& saidas) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if (temavx2()) return numerosavx2(sementes, saidas);
#endif
  numerosde(sementes, saidas);
}

}  // namespace

baralho::baralho(sementes fonte, int jogadores) : fonte_(fonte), jogadores_(jogadores) {
  if (porjogador(jogadores) == 0)
    throw std::invalid_argument("2, 3 or 4 players, not " + std::to_string(jogadores));
}

rodada baralho::proxima(std::uint32_t faces, std::uint32_t& espalha) {
  if (lidas_ == prontas_) enche();
  const auto i = static_cast<std::size_t>(lidas_++);
  espalha = espalhas_[i];
  return rodada::daordem(jogadores_, ordens_[i], faces);
}

void baralho::enche() {
  lidas_ = 0;
  std::array<std::uint32_t, lote> dadas{};
  if (!fonte_.fixa()) {
    // The clock's seeds are not known ahead: one deal at a time.
    espalhas_[0] = fonte_.proxima();
    sorteia(fonte_.proxima(), jogadores_, ordens_[0]);
    prontas_ = 1;
    return;
  }
  // The seeds in the order novarodada takes them: the scattering's, then the deal's.
  for (std::size_t l = 0; l < lote; ++l) {
    espalhas_[l] = fonte_.proxima();
    dadas[l] = fonte_.proxima();
  }
  numeros_t saidas;
  numeros(dadas, saidas);
  for (std::size_t l = 0; l < lote; ++l) {
    mtadiantado gerador(&saidas[0][l], dadas[l]);
    sorteiacom(gerador, jogadores_, ordens_[l]);
  }
  prontas_ = lote;
}

rodada partida::novarodada(baralho& b) {
  if (b.jogadores() != jogadores_)
    throw std::invalid_argument("a deck for " + std::to_string(b.jogadores()) + " players, not " +
                                std::to_string(jogadores_));
  return b.proxima(faces_, espalha_);
}

const char* motivo(recusa r) {
  switch (r) {
    case recusa::nenhuma:
      return "accepted";
    case recusa::semrodada:
      return "no round is under way";
    case recusa::acabou:
      return "the round is over";
    case recusa::assento:
      return "no such seat";
    case recusa::foradavez:
      return "it is not this seat's turn";
    case recusa::naoestanamao:
      return "the tile is not in this seat's hand";
    case recusa::abertura:
      return "the round opens with the double six";
    case recusa::pontafechada:
      return "the tile does not show the value of an open end asked for";
    case recusa::naoencaixa:
      return "the tile fits neither end";
  }
  return "unknown";
}

rodada rodada::distribui(int jogadores, std::uint32_t semente, std::uint32_t faces) {
  if (porjogador(jogadores) == 0)
    throw std::invalid_argument("2, 3 or 4 players, not " + std::to_string(jogadores));
  std::array<std::int8_t, totalpedras> ordem{};
  sorteia(semente, jogadores, ordem);
  return daordem(jogadores, ordem, faces);
}

rodada rodada::daordem(int jogadores, const std::array<std::int8_t, totalpedras>& ordem,
                       std::uint32_t faces) {
  const int cada = porjogador(jogadores);
  rodada r;
  r.jogadores_ = static_cast<std::int8_t>(jogadores);
  r.dono_.fill(-1);
  r.faces_ = faces & ~faces_de_carrocas;
  for (int s = 0; s < jogadores; ++s) {
    std::uint32_t m = 0;
    for (int i = s * cada; i < (s + 1) * cada; ++i) m |= 1u << ordem[static_cast<std::size_t>(i)];
    // A hand is held in the order of the tiles, not of the draw.
    const auto su = static_cast<std::size_t>(s);
    r.mascara_[su] = m;
    r.nasmaos_ |= m;
    for (std::uint32_t resto = m; resto != 0; resto &= resto - 1) {
      const int k = std::countr_zero(resto);
      r.mao_[su][static_cast<std::size_t>(r.nmao_[su]++)] = static_cast<std::int8_t>(k);
      r.dono_[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(s + 1);
    }
  }
  r.vez_ = static_cast<std::int8_t>(r.quemsai());
  return r;
}

rodada rodada::arruma(int jogadores, const std::vector<std::vector<int>>& maos,
                      std::uint32_t faces) {
  if (jogadores < 2 || jogadores > maxjogadores)
    throw std::invalid_argument("2, 3 or 4 players, not " + std::to_string(jogadores));
  if (static_cast<int>(maos.size()) > jogadores)
    throw std::invalid_argument("more hands than players");
  rodada r;
  r.jogadores_ = static_cast<std::int8_t>(jogadores);
  r.dono_.fill(-1);
  r.faces_ = faces & ~faces_de_carrocas;
  for (std::size_t s = 0; s < maos.size(); ++s) {
    if (maos[s].size() > r.mao_[s].size()) throw std::invalid_argument("a hand of more than 28");
    for (int p : maos[s]) {
      if (!valida(p)) throw std::invalid_argument("no tile " + std::to_string(p));
      if (r.dono_[static_cast<std::size_t>(p)] != -1)
        throw std::invalid_argument("tile dealt twice: " + escreve(p));
      r.dono_[static_cast<std::size_t>(p)] = static_cast<std::int8_t>(s + 1);
      r.mao_[s][static_cast<std::size_t>(r.nmao_[s]++)] = static_cast<std::int8_t>(p);
      r.mascara_[s] |= 1u << p;
      r.nasmaos_ |= 1u << p;
    }
  }
  r.vez_ = static_cast<std::int8_t>(r.quemsai());
  return r;
}

int rodada::quemsai() const {
  const int d = dono_[carroca6];
  return d > 0 ? d : 0;
}

std::vector<int> rodada::mao(int assento) const {
  std::vector<int> m;
  for (int k = 0; k < npedras(assento); ++k) m.push_back(pedradamao(assento, k));
  return m;
}

int rodada::somamao(int assento) const {
  int soma = 0;
  for (int k = 0; k < npedras(assento); ++k) {
    const valores& v = pedras[static_cast<std::size_t>(pedradamao(assento, k))];
    soma += v.v1 + v.v2;
  }
  return soma;
}

std::vector<elo> rodada::cadeia() const {
  std::vector<elo> c;
  int v = pontas_[0];
  for (int i = inicio_; i < fimcadeia_; ++i) {
    const int p = cadeia_[static_cast<std::size_t>(i)];
    const int o = outro(pedras[static_cast<std::size_t>(p)], v);
    c.push_back({p, v, o});
    v = o;
  }
  return c;
}

int rodada::contajogadas(int v) const {
  int n = 0;
  for (int i = 0; i < njogadas_; ++i) {
    const valores& p = jogadas_[static_cast<std::size_t>(i)];
    n += (p.v1 == v || p.v2 == v) ? 1 : 0;
  }
  return n;
}

int rodada::lado(int pedra, int ponta) const {
  if (!valida(pedra)) return 0;
  if (namesa_ == 0) return pedra == carroca6 && (ponta == -1 || ponta == 6) ? 1 : 0;
  // Which end a tile fits is as good as random: worked out without branches.
  const bool ca = (cabe[static_cast<std::size_t>(pontas_[0])] >> pedra & 1u) != 0;
  const bool cb = (cabe[static_cast<std::size_t>(pontas_[1])] >> pedra & 1u) != 0;
  const bool livre = ponta == -1;
  const bool um = (livre | (ponta == pontas_[0])) & ca;
  const bool dois = (!um) & (livre | (ponta == pontas_[1])) & cb;
  return static_cast<int>(um) | static_cast<int>(dois) << 1;
}

recusa rodada::confere(int assento, int pedra, int ponta) const {
  int l = 0;
  return confere(assento, pedra, ponta, l);
}

recusa rodada::confere(int assento, int pedra, int ponta, int& l) const {
  if (jogadores_ == 0 || (namesa_ == 0 && quemsai() == 0)) return recusa::semrodada;
  if (estado_ != fim::emjogo) return recusa::acabou;
  if (assento < 1 || assento > jogadores_) return recusa::assento;
  if (assento != vez_) return recusa::foradavez;
  if (!valida(pedra) || dono_[static_cast<std::size_t>(pedra)] != assento)
    return recusa::naoestanamao;
  return encaixa(pedra, ponta, l);
}

std::uint32_t rodada::servem(int assento) const {
  if (assento < 1 || assento > jogadores_) return 0;
  const std::uint32_t m = mascara_[static_cast<std::size_t>(assento - 1)];
  if (namesa_ == 0) return m & (1u << carroca6);
  return m &
         (cabe[static_cast<std::size_t>(pontas_[0])] | cabe[static_cast<std::size_t>(pontas_[1])]);
}

bool rodada::podejogar(int assento) const {
  if (assento < 1 || assento > jogadores_) return false;
  const std::uint32_t m = mascara_[static_cast<std::size_t>(assento - 1)];
  if (namesa_ == 0) return (m >> carroca6 & 1u) != 0;
  return (m & (cabe[static_cast<std::size_t>(pontas_[0])] |
               cabe[static_cast<std::size_t>(pontas_[1])])) != 0;
}

namespace {

// The bytes of x below byte k (k from 0 to 8; fewer than none and more than all are clamped).
std::uint64_t abaixo(int k) {
  const int b = std::clamp(k, 0, 8) * 8;
  return b == 64 ? ~0ull : (1ull << b) - 1;
}

}  // namespace

void rodada::tira(int assento, int pedra) {
  const auto s = static_cast<std::size_t>(assento - 1);
  auto& m = mao_[s];
  const int n = nmao_[s];
  if (n <= 16) {
    // The tiles after it move up one place. Where it is in the hand is as good as random, so the
    // first 16 places are moved as two words, without a branch; places past the hand hold 0.
    std::uint64_t w[2];
    std::memcpy(w, m.data(), sizeof w);
    const std::uint64_t um = 0x0101010101010101ull;
    const std::uint64_t alto = 0x8080808080808080ull;
    const std::uint64_t igual = um * static_cast<std::uint8_t>(pedra);
    // The lowest zero byte of x ^ igual is the tile's place (the usual test for a zero byte can
    // only err above the first one, and the tile is the first match).
    const std::uint64_t x0 = w[0] ^ igual;
    const std::uint64_t x1 = w[1] ^ igual;
    const std::uint64_t z0 = (x0 - um) & ~x0 & alto;
    const std::uint64_t z1 = (x1 - um) & ~x1 & alto;
    const int k = z0 != 0 ? std::countr_zero(z0) / 8 : 8 + std::countr_zero(z1) / 8;
    const std::uint64_t fica0 = abaixo(k);
    const std::uint64_t fica1 = abaixo(k - 8);
    const std::uint64_t depois0 = (w[0] >> 8) | (w[1] << 56);
    const std::uint64_t depois1 = w[1] >> 8;  // place 16 is past a hand of 16 or fewer: 0
    w[0] = (w[0] & fica0) | (depois0 & ~fica0);
    w[1] = (w[1] & fica1) | (depois1 & ~fica1);
    std::memcpy(m.data(), w, sizeof w);
  } else {
    int k = 0;
    while (k < n && m[static_cast<std::size_t>(k)] != pedra) ++k;
    for (; k + 1 < n; ++k) m[static_cast<std::size_t>(k)] = m[static_cast<std::size_t>(k + 1)];
    m[static_cast<std::size_t>(n - 1)] = 0;
  }
  nmao_[s] = static_cast<std::int8_t>(n - 1);
  mascara_[s] &= ~(1u << pedra);
  nasmaos_ &= ~(1u << pedra);
}

void rodada::proximavez() {
  // Whether the turn goes round to seat 1 is as good as random to a branch predictor.
  const int v = vez_ + 1;
  vez_ = static_cast<std::int8_t>(v - (jogadores_ & -static_cast<int>(v > jogadores_)));
}

bool rodada::travada() const {
  if (namesa_ == 0) return false;
  return (nasmaos_ & (cabe[static_cast<std::size_t>(pontas_[0])] |
                      cabe[static_cast<std::size_t>(pontas_[1])])) == 0;
}

int rodada::menospontos() const {
  int menor = 1000;
  for (int s = 1; s <= jogadores_; ++s) menor = std::min(menor, somamao(s));
  int empatados = 0;
  int w = 0;
  for (int s = 1; s <= jogadores_; ++s) {
    if (somamao(s) != menor) continue;
    if (empatados++ == 0) w = s;
  }
  return empatados == 1 ? w : 0;
}

int rodada::ganhodabatida() const { return pontas_[0] == pontas_[1] ? 2 : 1; }

void rodada::terminasefechada() {
  if (!travada()) return;
  const int w = menospontos();
  vez_ = 0;
  if (w == 0) {
    estado_ = fim::anulada;
    return;
  }
  estado_ = fim::fechada;
  vencedor_ = static_cast<std::int8_t>(w);
  ganho_ = 1;
}

recusa rodada::confereposta(int pedra, int ponta) const {
  if (jogadores_ == 0) return recusa::semrodada;
  int l = 0;
  return confereposta(pedra, ponta, l);
}

recusa rodada::confereposta(int pedra, int ponta, int& l) const {
  if (!valida(pedra) || dono_[static_cast<std::size_t>(pedra)] < 1) return recusa::naoestanamao;
  return encaixa(pedra, ponta, l);
}

recusa rodada::encaixa(int pedra, int ponta, int& l) const {
  if (namesa_ == 0 && pedra != carroca6) return recusa::abertura;
  l = lado(pedra, ponta);
  if (l != 0) return recusa::nenhuma;
  return lado(pedra, -1) == 0 ? recusa::naoencaixa : recusa::pontafechada;
}

recusa rodada::poe(int pedra, int ponta) {
  if (jogadores_ == 0) return recusa::semrodada;
  int l = 0;
  const recusa r = confereposta(pedra, ponta, l);
  if (r != recusa::nenhuma) return r;
  assenta(pedra, l);
  return recusa::nenhuma;
}

void rodada::assenta(int pedra, int l) {
  ultima_ = static_cast<std::int8_t>(pedra);
  ultimav_ = face(pedra);
  jogadas_[static_cast<std::size_t>(njogadas_++)] = ultimav_;
  tira(dono_[static_cast<std::size_t>(pedra)], pedra);
  dono_[static_cast<std::size_t>(pedra)] = 0;
  ++namesa_;
  if (namesa_ == 1) {
    pontas_[0] = 6;
    pontas_[1] = 6;
    cadeia_[static_cast<std::size_t>(inicio_)] = static_cast<std::int8_t>(pedra);
    fimcadeia_ = static_cast<std::int8_t>(inicio_ + 1);
    return;
  }
  // Which side and which face are as good as random: written without branches, since a
  // mispredicted branch costs more than the work.
  const int ld = l - 1;  // 0 for the ponta1 side, 1 for the ponta2 side
  const int um = ld ^ 1;
  std::int8_t& ponta = pontas_[static_cast<std::size_t>(ld)];
  std::int8_t& n = nolados_[static_cast<std::size_t>(ld)];
  const valores& v = pedras[static_cast<std::size_t>(pedra)];
  const int m = ponta;
  const int o = v.v1 ^ v.v2 ^ m;  // the other value: the tile carries m
  ++n;
  // The half facing the end it was laid on is its first (1) or its second (2).
  const int segunda = metades[static_cast<std::size_t>(ld)][static_cast<std::size_t>(n - 1)] - 1;
  const int primeiro = m ^ ((m ^ o) & -segunda);
  // A double's first half is always its v1, so its bit stays clear.
  const std::uint32_t virada = primeiro != v.v1 ? 1u : 0u;
  faces_ = (faces_ & ~(1u << pedra)) | (virada << pedra);
  const int onde = fimcadeia_ + ((inicio_ - 1 - fimcadeia_) & -um);
  cadeia_[static_cast<std::size_t>(onde)] = static_cast<std::int8_t>(pedra);
  inicio_ = static_cast<std::int8_t>(inicio_ - um);
  fimcadeia_ = static_cast<std::int8_t>(fimcadeia_ + ld);
  ponta = static_cast<std::int8_t>(o);
}

recusa rodada::joga(int assento, int pedra, int ponta) {
  int l = 0;
  const recusa r = confere(assento, pedra, ponta, l);
  if (r != recusa::nenhuma) return r;
  assenta(pedra, l);
  if (nmao_[static_cast<std::size_t>(assento - 1)] == 0) {
    estado_ = fim::bateu;
    vencedor_ = static_cast<std::int8_t>(assento);
    ganho_ = static_cast<std::int8_t>(ganhodabatida());
    vez_ = 0;
    return recusa::nenhuma;
  }
  terminasefechada();
  if (estado_ == fim::emjogo) proximavez();
  return recusa::nenhuma;
}

recusa rodada::passa(int assento) {
  if (jogadores_ == 0 || (namesa_ == 0 && quemsai() == 0)) return recusa::semrodada;
  if (estado_ != fim::emjogo) return recusa::acabou;
  if (assento < 1 || assento > jogadores_) return recusa::assento;
  if (assento != vez_) return recusa::foradavez;
  if (namesa_ == 0) return recusa::abertura;
  proximavez();
  return recusa::nenhuma;
}

vista rodada::vistade(int assento) const {
  vista v;
  v.assento = assento;
  v.jogadores = jogadores_;
  v.vez = vez_;
  v.mao = mao(assento);
  for (int p : v.mao) v.maovalores.push_back(face(p));
  v.cadeia = cadeia();
  v.ponta1 = pontas_[0];
  v.ponta2 = pontas_[1];
  for (int s = 1; s <= jogadores_; ++s) v.npedras[static_cast<std::size_t>(s)] = npedras(s);
  for (int x = 0; x <= 6; ++x) v.jogadasdovalor[static_cast<std::size_t>(x)] = contajogadas(x);
  v.estado = estado_;
  v.vencedor = vencedor_;
  v.ganho = ganho_;
  return v;
}

std::string rodada::confere() const {
  std::ostringstream erro;
  std::array<int, totalpedras> vezes{};
  std::uint32_t todas = 0;
  for (int s = 1; s <= jogadores_; ++s) {
    std::uint32_t m = 0;
    for (int k = 0; k < npedras(s); ++k) {
      const int p = pedradamao(s, k);
      ++vezes[static_cast<std::size_t>(p)];
      m |= 1u << p;
      if (dono(p) != s)
        erro << escreve(p) << " is in hand " << s << " but owned by " << dono(p) << "; ";
    }
    if (m != mascara_[static_cast<std::size_t>(s - 1)])
      erro << "hand " << s << " and its set differ; ";
    todas |= m;
  }
  if (todas != nasmaos_) erro << "the tiles in hand and their set differ; ";
  for (int i = inicio_; i < fimcadeia_; ++i) {
    const int p = cadeia_[static_cast<std::size_t>(i)];
    ++vezes[static_cast<std::size_t>(p)];
    if (dono(p) != 0) erro << escreve(p) << " is on the chain but owned by " << dono(p) << "; ";
  }
  for (int p = 0; p < totalpedras; ++p) {
    const int d = dono(p);
    const int esperado = d == -1 ? 0 : 1;
    if (vezes[static_cast<std::size_t>(p)] != esperado)
      erro << escreve(p) << " owned by " << d << " is in " << vezes[static_cast<std::size_t>(p)]
           << " places; ";
  }
  if (fimcadeia_ - inicio_ != namesa_)
    erro << "namesa " << int{namesa_} << " but a chain of " << fimcadeia_ - inicio_ << "; ";
  if (namesa_ == 0 && (pontas_[0] != -1 || pontas_[1] != -1)) erro << "ends on an empty table; ";
  if (namesa_ > 0) {
    const std::vector<elo> c = cadeia();
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
      if (c[i].v2 != c[i + 1].v1) erro << "the chain breaks after " << escreve(c[i].pedra) << "; ";
    if (!carrega(c.front().pedra, pontas_[0])) erro << "ponta1 is not on the first tile; ";
    if (c.back().v2 != pontas_[1])
      erro << "ponta2 " << int{pontas_[1]} << " but the chain ends on " << c.back().v2 << "; ";
    if (c[static_cast<std::size_t>(nolados_[0])].pedra != carroca6 ||
        static_cast<int>(c.size()) != 1 + nolados_[0] + nolados_[1])
      erro << "the sides do not meet at the double six; ";
  }
  std::string r = erro.str();
  if (r.size() >= 2) r.resize(r.size() - 2);
  return r;
}

partida::partida(int jogadores, bool duplas) {
  if (porjogador(jogadores) == 0)
    throw std::invalid_argument("2, 3 or 4 players, not " + std::to_string(jogadores));
  if (duplas && jogadores != 4)
    throw std::invalid_argument("pairs take 4 players, not " + std::to_string(jogadores));
  jogadores_ = static_cast<std::int8_t>(jogadores);
  duplas_ = duplas;
}

rodada partida::novarodada(sementes& fonte) {
  espalha_ = fonte.proxima();
  return rodada::distribui(jogadores_, fonte.proxima(), faces_);
}

bool partida::marca(const rodada& r) {
  if (!r.acabou() || r.jogadores() != jogadores_) return false;
  if (!marca(r.estado() == fim::anulada ? 0 : r.vencedor(), r.ganho())) return false;
  faces_ = r.faces();
  return true;
}

bool partida::marca(int vencedor, int ganho) {
  if (acabou() || jogadores_ == 0 || vencedor < 0 || vencedor > jogadores_) return false;
  if (vencedor != 0 && (ganho < 1 || ganho > 2)) return false;
  ++rodadas_;
  if (vencedor == 0) {
    ++anuladas_;
    return true;
  }
  // The side scores, whichever of its seats won the round.
  auto& p = pontos_[static_cast<std::size_t>(equipe(vencedor))];
  p = static_cast<std::int8_t>(p + ganho);
  if (p >= pontosdapartida) vencedora_ = static_cast<std::int8_t>(equipe(vencedor));
  return true;
}

}  // namespace regras
