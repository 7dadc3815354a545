#include "escolha.h"

#include <span>
#include <sstream>
#include <stdexcept>

namespace escolha {

namespace {

bool carrega(const valores& p, int v) { return p.v1 == v || p.v2 == v; }

bool jogavel(const valores& p, int a, int b) { return carrega(p, a) || carrega(p, b); }

// For a tile that carries v: the value left open once it is laid on v.
int outro(const valores& p, int v) { return p.v1 == v ? p.v2 : p.v1; }

int conhecida(const situacao& s, int v) { return contanamao(s, v) + contajogadas(s, v); }

// The end the favourite-end strategies lay on when the locking rule left no preference:
// the better known end when both can be played (a tie keeps a), else the only playable one.
int escolheponta(const situacao& s, int a, int b) {
  const int na = contanamao(s, a);
  const int nb = contanamao(s, b);
  int v = -1;
  if (na > 0 && nb > 0) {
    v = conhecida(s, a) < conhecida(s, b) ? b : a;
  } else {
    if (na > 0) v = a;
    if (nb > 0) v = b;
  }
  return v;
}

// Among the tiles on v, the one whose other value the hand holds most of, so the seat can
// answer on the end it opens; a tie keeps the earlier tile in hand order.
int maisdooutro(const situacao& s, int v) {
  int melhor = -1;
  int escolhida = -1;
  for (int i = 0; i < static_cast<int>(s.mao.size()); ++i) {
    const valores& p = s.mao[i];
    if (!carrega(p, v)) continue;
    const int nota = contanamao(s, outro(p, v));
    if (nota > melhor) {
      melhor = nota;
      escolhida = i;
    }
  }
  return escolhida;
}

// Lays the tile whose new open end this seat knows most about, so the others are less likely
// to answer on it.
int maisconhecida(situacao& s, int a, int b) {
  int melhor = -1;
  int escolhida = -1;
  for (int i = 0; i < static_cast<int>(s.mao.size()); ++i) {
    const valores& p = s.mao[i];
    if (!jogavel(p, a, b)) continue;
    const bool pelo1 = p.v1 == a || p.v1 == b;
    const int nota = conhecida(s, pelo1 ? p.v2 : p.v1);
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
int carrocadaponta(situacao& s, int v, int w) {
  if (!temcarroca(s, v)) return -1;
  const int candidata = pegacarroca(s, v);
  s.pontaescolhida = v;
  const int k = conhecida(s, v);
  if (k > 4 && k < 7) return candidata;
  if (contanamao(s, w) == 0 && contanamao(s, v) == 1) return candidata;
  s.pontaescolhida = -1;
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

int carrocaboa(situacao& s, int a, int b) {
  s.pontaescolhida = -1;
  if (!temcarroca(s, a) && !temcarroca(s, b)) return -1;
  // Both ends alike: the double fits either, so no end is asked for.
  if (a == b) return pegacarroca(s, a);
  const int t = carrocadaponta(s, a, b);
  if (t >= 0) return t;
  return carrocadaponta(s, b, a);
}

int trancaponta(situacao& s, int a, int b) {
  s.pontaescolhida = -1;
  const int na = contanamao(s, a);
  const int nb = contanamao(s, b);
  if (na == 0 && nb == 0) return -1;
  const int t = carrocaboa(s, a, b);
  if (t >= 0) return t;
  // An end is locked when every tile on its value is accounted for and this seat still holds
  // some: nobody else can answer there, so play on the other end and keep it.
  const bool fa = conhecida(s, a) == 7 && na != 0;
  const bool fb = conhecida(s, b) == 7 && nb != 0;
  if (fa && nb != 0) s.pontaescolhida = b;
  if (fb && na != 0) s.pontaescolhida = a;
  if (fa && fb) {
    if (temcarroca(s, a)) {
      s.pontaescolhida = a;
      return pegacarroca(s, a);
    }
    if (temcarroca(s, b)) {
      s.pontaescolhida = b;
      return pegacarroca(s, b);
    }
  }
  // No tile yet, but the end left in pontaescolhida guides the strategies that called us.
  return -1;
}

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
  const int t = trancaponta(s, a, b);
  if (t >= 0) return t;
  return maisconhecida(s, a, b);
}

int pontatrancada(situacao& s, int a, int b) {
  const int t = trancaponta(s, a, b);
  if (t >= 0) return t;
  const int v = s.pontaescolhida;
  if (v == -1) return maisconhecida(s, a, b);
  return maisdooutro(s, v);
}

int pontafavorita(situacao& s, int a, int b) {
  const int t = trancaponta(s, a, b);
  if (t >= 0) return t;
  int v = s.pontaescolhida;
  if (v == -1) {
    v = escolheponta(s, a, b);
    s.pontaescolhida = v;
  }
  return maisdooutro(s, v);
}

int carrocafavorita(situacao& s, int a, int b) {
  const int t = carrocaboa(s, a, b);
  if (t >= 0) return t;
  s.pontaescolhida = escolheponta(s, a, b);
  return maisdooutro(s, s.pontaescolhida);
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
