#include "escolha.h"

#include <array>
#include <cstdint>
#include <span>
#include <sstream>
#include <stdexcept>

namespace escolha {

namespace {

// Whether a tile carries a value is as good as random: asked without a branch.
bool carrega(const valores& p, int v) { return (p.v1 == v) | (p.v2 == v); }

bool jogavel(const valores& p, int a, int b) { return carrega(p, a) | carrega(p, b); }

// For a tile that carries v: the value left open once it is laid on v.
int outro(const valores& p, int v) { return p.v1 == v ? p.v2 : p.v1; }

// For each tile, one count for each value it carries: byte v counts value v, so the counts of all
// seven values are taken with one addition per tile.
constexpr std::array<std::uint64_t, 49> fazpesos() {
  std::array<std::uint64_t, 49> p{};
  for (int a = 0; a <= 6; ++a)
    for (int b = 0; b <= 6; ++b)
      p[static_cast<std::size_t>(a * 7 + b)] = (1ull << (8 * a)) | (a != b ? 1ull << (8 * b) : 0);
  return p;
}
constexpr std::array<std::uint64_t, 49> pesos = fazpesos();

// Every count a choice reads, taken in one pass over the hand and one over the plays: the
// strategies ask for the same counts many times over, and the runner asks millions of times.
// A tile with a value outside 0..6 (a hand written by hand in a test), or lists too long for a
// byte to count, send every question back to the plain counts, which answer for anything.
class contas {
 public:
  explicit contas(const situacao& s) : s_(s) {
    if (s.mao.size() > 100 || s.jogadas.size() > 100) {
      simples_ = true;
      return;
    }
    std::uint64_t namao = 0;
    std::uint64_t carrocas = 0;  // byte v: 1 + the place of the double v, 0 for none
    const int n = static_cast<int>(s.mao.size());
    for (int i = 0; i < n; ++i) {
      const valores& p = s.mao[static_cast<std::size_t>(i)];
      if (!dentro(p.v1) || !dentro(p.v2)) {
        simples_ = true;
        return;
      }
      namao += pesos[static_cast<std::size_t>(p.v1 * 7 + p.v2)];
      // Doubles are as good as random in a hand: kept without a branch.
      const int desloca = 8 * p.v1;
      const std::uint64_t nova =
          (carrocas & ~(0xffull << desloca)) | static_cast<std::uint64_t>(i + 1) << desloca;
      carrocas = p.v1 == p.v2 ? nova : carrocas;
    }
    std::uint64_t jogadas = 0;
    for (const valores& p : s.jogadas) {
      if (!dentro(p.v1) || !dentro(p.v2)) {
        simples_ = true;
        return;
      }
      jogadas += pesos[static_cast<std::size_t>(p.v1 * 7 + p.v2)];
    }
    namao_ = namao;
    conhecidas_ = namao + jogadas;
    carrocas_ = carrocas;
  }

  const situacao& s() const { return s_; }
  int namao(int v) const { return !simples_ && dentro(v) ? byte(namao_, v) : contanamao(s_, v); }
  int conhecida(int v) const {
    if (simples_ || !dentro(v)) return contanamao(s_, v) + contajogadas(s_, v);
    return byte(conhecidas_, v);
  }
  bool temcarroca(int v) const { return carroca(v) >= 0; }
  // The double's place in the hand (the last one, should a hand hold it twice), -1 for none.
  int carroca(int v) const {
    return !simples_ && dentro(v) ? byte(carrocas_, v) - 1 : pegacarroca(s_, v);
  }

 private:
  static bool dentro(int v) { return v >= 0 && v <= 6; }
  static int byte(std::uint64_t x, int v) { return static_cast<int>(x >> (8 * v) & 0xffu); }

  const situacao& s_;
  bool simples_ = false;
  std::uint64_t namao_ = 0;
  std::uint64_t conhecidas_ = 0;
  std::uint64_t carrocas_ = 0;
};

// The end the favourite-end strategies lay on when the locking rule left no preference:
// the better known end when both can be played (a tie keeps a), else the only playable one.
int escolheponta(const contas& c, int a, int b) {
  const int na = c.namao(a);
  const int nb = c.namao(b);
  int v = -1;
  if (na > 0 && nb > 0) {
    v = c.conhecida(a) < c.conhecida(b) ? b : a;
  } else {
    if (na > 0) v = a;
    if (nb > 0) v = b;
  }
  return v;
}

// Among the tiles on v, the one whose other value the hand holds most of, so the seat can
// answer on the end it opens; a tie keeps the earlier tile in hand order.
int maisdooutro(const contas& c, int v) {
  const std::vector<valores>& mao = c.s().mao;
  int melhor = -1;
  int escolhida = -1;
  for (int i = 0; i < static_cast<int>(mao.size()); ++i) {
    const valores& p = mao[static_cast<std::size_t>(i)];
    if (!carrega(p, v)) continue;
    const int nota = c.namao(outro(p, v));
    if (nota > melhor) {
      melhor = nota;
      escolhida = i;
    }
  }
  return escolhida;
}

// Lays the tile whose new open end this seat knows most about, so the others are less likely
// to answer on it.
int maisconhecida(situacao& s, const contas& c, int a, int b) {
  int melhor = -1;
  int escolhida = -1;
  for (int i = 0; i < static_cast<int>(s.mao.size()); ++i) {
    const valores& p = s.mao[static_cast<std::size_t>(i)];
    if (!jogavel(p, a, b)) continue;
    const bool pelo1 = p.v1 == a || p.v1 == b;
    const int nota = c.conhecida(pelo1 ? p.v2 : p.v1);
    if (nota > melhor) {
      melhor = nota;
      escolhida = i;
      s.pontaescolhida = pelo1 ? p.v1 : p.v2;
    }
  }
  return escolhida;
}

// The double on one end is worth playing now when five or six tiles of that value are known
// (others may still answer it), or when it is the only way to play at all.
int carrocadaponta(situacao& s, const contas& c, int v, int w) {
  if (!c.temcarroca(v)) return -1;
  const int candidata = c.carroca(v);
  s.pontaescolhida = v;
  const int k = c.conhecida(v);
  if (k > 4 && k < 7) return candidata;
  if (c.namao(w) == 0 && c.namao(v) == 1) return candidata;
  s.pontaescolhida = -1;
  return -1;
}

int carrocaboa(situacao& s, const contas& c, int a, int b) {
  s.pontaescolhida = -1;
  if (!c.temcarroca(a) && !c.temcarroca(b)) return -1;
  // Both ends alike: the double fits either, so no end is asked for.
  if (a == b) return c.carroca(a);
  const int t = carrocadaponta(s, c, a, b);
  if (t >= 0) return t;
  return carrocadaponta(s, c, b, a);
}

int trancaponta(situacao& s, const contas& c, int a, int b) {
  s.pontaescolhida = -1;
  const int na = c.namao(a);
  const int nb = c.namao(b);
  if (na == 0 && nb == 0) return -1;
  const int t = carrocaboa(s, c, a, b);
  if (t >= 0) return t;
  // An end is locked when every tile on its value is accounted for and this seat still holds
  // some: nobody else can answer there, so play on the other end and keep it.
  const bool fa = c.conhecida(a) == 7 && na != 0;
  const bool fb = c.conhecida(b) == 7 && nb != 0;
  if (fa && nb != 0) s.pontaescolhida = b;
  if (fb && na != 0) s.pontaescolhida = a;
  if (fa && fb) {
    if (c.temcarroca(a)) {
      s.pontaescolhida = a;
      return c.carroca(a);
    }
    if (c.temcarroca(b)) {
      s.pontaescolhida = b;
      return c.carroca(b);
    }
  }
  // No tile yet, but the end left in pontaescolhida guides the strategies that called us.
  return -1;
}

}  // namespace

void le(situacao& s, const regras::rodada& r, int assento) {
  s.mao.resize(static_cast<std::size_t>(r.npedras(assento)));
  r.lemao(assento, s.mao.data());
  const std::span<const valores> j = r.jogadas();
  s.jogadas.assign(j.begin(), j.end());
}

int contanamao(const situacao& s, int v) {
  int n = 0;
  for (const valores& p : s.mao) n += carrega(p, v) ? 1 : 0;
  return n;
}

int contajogadas(const situacao& s, int v) {
  int n = 0;
  for (const valores& p : s.jogadas) n += carrega(p, v) ? 1 : 0;
  return n;
}

int somamao(const situacao& s) {
  int soma = 0;
  for (const valores& p : s.mao) soma += p.v1 + p.v2;
  return soma;
}

bool temcarroca(const situacao& s, int v) {
  for (const valores& p : s.mao)
    if (p.v1 == v && p.v2 == v) return true;
  return false;
}

int pegacarroca(const situacao& s, int v) {
  int achada = -1;
  for (int i = 0; i < static_cast<int>(s.mao.size()); ++i)
    if (s.mao[i].v1 == v && s.mao[i].v2 == v) achada = i;
  return achada;
}

int carrocaboa(situacao& s, int a, int b) { return carrocaboa(s, contas(s), a, b); }

int trancaponta(situacao& s, int a, int b) { return trancaponta(s, contas(s), a, b); }

int primeirapedra(situacao& s, int a, int b) {
  s.pontaescolhida = -1;
  for (int i = 0; i < static_cast<int>(s.mao.size()); ++i)
    if (jogavel(s.mao[i], a, b)) return i;
  return -1;
}

int ultimapedra(situacao& s, int a, int b) {
  s.pontaescolhida = -1;
  for (int i = static_cast<int>(s.mao.size()) - 1; i >= 0; --i)
    if (jogavel(s.mao[i], a, b)) return i;
  return -1;
}

int pontacheia(situacao& s, int a, int b) {
  s.pontaescolhida = -1;
  const int v = contanamao(s, a) >= contanamao(s, b) ? a : b;
  int achada = -1;
  for (int i = 0; i < static_cast<int>(s.mao.size()); ++i)
    if (carrega(s.mao[i], v)) achada = i;
  return achada;
}

int pontaconhecida(situacao& s, int a, int b) {
  const contas c(s);
  const int t = trancaponta(s, c, a, b);
  if (t >= 0) return t;
  return maisconhecida(s, c, a, b);
}

int pontatrancada(situacao& s, int a, int b) {
  const contas c(s);
  const int t = trancaponta(s, c, a, b);
  if (t >= 0) return t;
  const int v = s.pontaescolhida;
  if (v == -1) return maisconhecida(s, c, a, b);
  return maisdooutro(c, v);
}

int pontafavorita(situacao& s, int a, int b) {
  const contas c(s);
  const int t = trancaponta(s, c, a, b);
  if (t >= 0) return t;
  int v = s.pontaescolhida;
  if (v == -1) {
    v = escolheponta(c, a, b);
    s.pontaescolhida = v;
  }
  return maisdooutro(c, v);
}

int carrocafavorita(situacao& s, int a, int b) {
  const contas c(s);
  const int t = carrocaboa(s, c, a, b);
  if (t >= 0) return t;
  s.pontaescolhida = escolheponta(c, a, b);
  return maisdooutro(c, s.pontaescolhida);
}

estrategia estrategiade(const std::string& nome) {
  // Only a..z change: the roster names are plain ASCII, and a name with any other letter
  // must not be bent into one of them.
  std::string n = nome;
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  if (n == "NEVOA") return pontacheia;
  if (n == "VAGALUME") return ultimapedra;
  if (n == "BAMBU") return pontaconhecida;
  if (n == "QUATI" || n == "GAVIAO") return pontatrancada;
  if (n == "ESPORA" || n == "MARRECO") return pontafavorita;
  if (n == "LONTRA" || n == "FAISCA" || n == "TUCANO") return carrocafavorita;
  return primeirapedra;
}

int escolhecom(estrategia e, situacao& s, int a, int b) {
  s.pontaescolhida = -1;
  return e(s, a, b);
}

int escolhepedra(situacao& s, int a, int b) { return escolhecom(estrategiade(s.nome), s, a, b); }

std::vector<valores> lemao(const std::string& texto) {
  std::vector<valores> mao;
  std::istringstream in(texto);
  std::string pedra;
  while (in >> pedra) {
    // A mistyped tile in a test must fail loudly, not quietly change the position.
    const bool certa = pedra.size() == 3 && pedra[0] >= '0' && pedra[0] <= '6' && pedra[1] == '-' &&
                       pedra[2] >= '0' && pedra[2] <= '6';
    if (!certa) throw std::invalid_argument("not a tile: \"" + pedra + "\"");
    mao.push_back({pedra[0] - '0', pedra[2] - '0'});
  }
  return mao;
}

std::string escreve(const valores& v) { return std::to_string(v.v1) + "-" + std::to_string(v.v2); }

std::string escreve(const std::vector<valores>& mao) {
  std::string texto;
  for (const valores& p : mao) {
    if (!texto.empty()) texto += ' ';
    texto += escreve(p);
  }
  return texto;
}

}  // namespace escolha
