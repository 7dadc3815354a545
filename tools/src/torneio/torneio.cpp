#include "torneio.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <span>
#include <sstream>

#include "escolha.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "regras.h"

namespace torneio {

namespace {

bool numero(const std::string& s, long long maximo, long long& v) {
  if (s.empty() || s.size() > 12) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  return v <= maximo;
}

bool doelenco(const std::string& nome) {
  const auto& e = nomes::elenco();
  return std::find(e.begin(), e.end(), nome) != e.end();
}

// Processor seconds of the program: on a busy machine the wall clock also counts the time other
// programs had the core.
double processador() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A match far longer than any real one means the table has stopped making progress.
constexpr int maximodelances = 20000;

// Whole matches on the rules alone: every seat moved by its own name's strategy, as on the
// table, with the same seeds in the same order and the tiles keeping their faces from one match
// to the next as the table's tiles do.
class partidaregras {
 public:
  partidaregras(const pedido& p, placar& r)
      : p_(p),
        r_(r),
        baralho_(p.semente ? regras::sementes(*p.semente) : regras::sementes(),
                 static_cast<int>(p.nomes.size())) {
    jogadores_ = static_cast<int>(p.nomes.size());
    for (int s = 1; s <= jogadores_; ++s) {
      estrategia_[s] = escolha::estrategiade(p.nomes[static_cast<std::size_t>(s - 1)]);
      maos_[static_cast<std::size_t>(s)].reserve(regras::porjogador(2));
    }
    vista_.mao.reserve(regras::porjogador(2));
    vista_.jogadas.reserve(regras::totalpedras);
  }

  bool joga() {
    regras::partida m(jogadores_, p_.duplas);
    m.setfaces(faces_);
    std::array<int, regras::maxjogadores + 1> antes{};
    int lances = 0;
    while (!m.acabou()) {
      regras::rodada r = m.novarodada(baralho_);
      vista_.jogadas.clear();
      if (r.joga(r.vez(), regras::carroca6) != regras::recusa::nenhuma) {
        r_.falha = "match " + std::to_string(r_.partidas + 1) + ": the opening was refused";
        return false;
      }
      vista_.jogadas.push_back(r.ultimavalores());
      // Each seat's hand as the strategies read it (escolha::le), read once a round: a tile in
      // hand keeps its face, so the seat's copy changes only by the tiles it lays.
      for (int s = 1; s <= jogadores_; ++s) {
        std::vector<regras::valores>& mao = maos_[static_cast<std::size_t>(s)];
        mao.resize(static_cast<std::size_t>(r.npedras(s)));
        r.lemao(s, mao.data());
      }
      if (!confere(r, "after the opening")) return false;
      while (!r.acabou()) {
        if (++lances > maximodelances) {
          r_.falha = "a match did not end after " + std::to_string(maximodelances) + " moves";
          return false;
        }
        const int s = r.vez();
        // With no move or only one, every strategy makes it: the strategy is asked only when
        // the seat has a choice. One tile that fits one end only, or two ends alike, is one
        // move; a tile that fits two different ends is two.
        const std::uint32_t servem = r.servem(s);
        if (servem == 0) {
          r.passa(s);
          if (!confere(r, "after a pass")) return false;
          continue;
        }
        if ((servem & (servem - 1)) == 0) {
          const int k = std::countr_zero(servem);
          if (r.ponta1() == r.ponta2() || !regras::carrega(k, r.ponta1()) ||
              !regras::carrega(k, r.ponta2())) {
            // Its place in the hand: a dealt hand is held in the order of the tiles.
            const auto i = static_cast<std::size_t>(quantas(r.mascara(s) & ((1u << k) - 1)));
            if (r.joga(s, k) == regras::recusa::nenhuma)
              joga(r, maos_[static_cast<std::size_t>(s)], i);
            else
              r.passa(s);
            if (!confere(r, "after a move")) return false;
            continue;
          }
        }
        // As escolha::le: the seat's hand, and the tiles played, the same for every seat.
        escolha::situacao& v = vista_;
        std::swap(v.mao, maos_[static_cast<std::size_t>(s)]);
        const int i = escolha::escolhecom(estrategia_[s], v, r.ponta1(), r.ponta2());
        // A tile the rules refuse is a pass, as on the table.
        if (i >= 0 && r.joga(s, r.pedradamao(s, i), v.pontaescolhida) == regras::recusa::nenhuma)
          joga(r, v.mao, static_cast<std::size_t>(i));
        else
          r.passa(s);
        std::swap(v.mao, maos_[static_cast<std::size_t>(s)]);
        if (!confere(r, "after a move")) return false;
      }
      m.marca(r);
      ++r_.rodadas;
      for (int s = 1; s <= jogadores_; ++s) {
        const int pts = m.pontosdoassento(s);
        if (pts > antes[static_cast<std::size_t>(s)])
          ++r_.rodadasganhas[static_cast<std::size_t>(s - 1)];
        antes[static_cast<std::size_t>(s)] = pts;
      }
    }
    faces_ = m.faces();
    for (int s = 1; s <= jogadores_; ++s)
      if (m.equipe(s) == m.vencedora()) ++r_.partidasganhas[static_cast<std::size_t>(s - 1)];
    if (p_.registra) {
      std::vector<int> linha{m.rodadas()};
      for (int s = 1; s <= jogadores_; ++s) linha.push_back(m.pontosdoassento(s));
      r_.registro.push_back(linha);
    }
    ++r_.partidas;
    return true;
  }

 private:
  // The hand's tile i was laid: the rules' hand closes up the same way.
  // The hand's tile i was laid: the seat's copy closes up as the rules' hand does, and the
  // tiles played take it as it was held.
  void joga(const regras::rodada& r, std::vector<regras::valores>& mao, std::size_t i) {
    for (; i + 1 < mao.size(); ++i) mao[i] = mao[i + 1];
    mao.pop_back();
    vista_.jogadas.push_back(r.ultimavalores());
  }

  // The tiles of a set: std::popcount is a library call without the processor's own instruction.
  static int quantas(std::uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
  }

  // Asked after every move: the question whether to check stays out of the call.
  bool confere(const regras::rodada& r, const char* quando) {
    return !p_.confere || verifica(r, quando);
  }
  bool verifica(const regras::rodada& r, const char* quando) {
    std::string e = r.confere();
    // The runner's own copies of what the strategies read, kept move by move.
    std::vector<regras::valores> mao;
    for (int s = 1; e.empty() && s <= jogadores_; ++s) {
      mao.resize(static_cast<std::size_t>(r.npedras(s)));
      r.lemao(s, mao.data());
      if (mao != maos_[static_cast<std::size_t>(s)])
        e = "the runner's copy of hand " + std::to_string(s) + " differs";
    }
    const std::span<const regras::valores> j = r.jogadas();
    if (e.empty() && !std::equal(j.begin(), j.end(), vista_.jogadas.begin(), vista_.jogadas.end()))
      e = "the runner's copy of the tiles played differs";
    if (e.empty()) return true;
    r_.falha = "match " + std::to_string(r_.partidas + 1) + ", " + quando + ": " + e;
    return false;
  }

  const pedido& p_;
  placar& r_;
  regras::baralho baralho_;
  int jogadores_ = 0;
  std::uint32_t faces_ = 0;
  // The seat that chooses, its hand lent to it for the choice; the name is not read, since each
  // seat's strategy was looked up once.
  escolha::situacao vista_;
  std::array<std::vector<regras::valores>, regras::maxjogadores + 1> maos_;  // seat by seat
  std::array<escolha::estrategia, regras::maxjogadores + 1> estrategia_{};
};

class partida {
 public:
  partida(const pedido& p, placar& r) : p_(p), r_(r), d_(nullptr, edicao::zumbar) {
    d_.jogadores = static_cast<int>(p.nomes.size());
    d_.duplas = p.duplas;
    for (int s = 1; s <= d_.jogadores; ++s) d_.jogador[s]->nome = p.nomes[s - 1];
    d_.OnTerminateRodada = [this](tdomino* t) {
      contarodada();
      confere("at the end of a round");
      t->novarodada();
      confere("after the opening");
    };
    if (p.confere) d_.OnJogada = [this](tdomino*) { confere("after a tile was laid"); };
    d_.OnTerminatejogo = [this](tdomino*) {
      contarodada();
      acabou_ = true;
    };
    // Nobody looks at the table, so it is never shown: the tiles' immediate repaints and the
    // moves between parents then cost next to nothing. Made the active window all the same,
    // since the human's move reads the keyboard focus.
    QApplication::setActiveWindow(&d_);
    if (!d_.isActiveWindow()) r_.falha = "the table could not be made the active window";
  }

  bool pronta() const { return r_.falha.empty(); }

  // One whole match; false when something went wrong (r_.falha says what).
  bool joga() {
    acabou_ = false;
    rodadas_ = 0;
    antes_.assign(5, 0);
    d_.novapartida();
    confere("after the opening");
    int lances = 0;
    while (!acabou_ && r_.falha.empty()) {
      if (++lances > maximodelances) {
        r_.falha = "a match did not end after " + std::to_string(maximodelances) + " moves";
        break;
      }
      movehumano();
      confere("after seat 1's move");
      d_.jogamaquinas();
      confere("after the computers' turns");
    }
    if (!r_.falha.empty()) return false;
    for (int s = 1; s <= d_.jogadores; ++s)
      if (d_.jogador[s]->venceu()) ++r_.partidasganhas[s - 1];
    if (p_.registra) {
      std::vector<int> linha{rodadas_};
      for (int s = 1; s <= d_.jogadores; ++s) linha.push_back(d_.jogador[s]->pontos());
      r_.registro.push_back(linha);
    }
    ++r_.partidas;
    return true;
  }

 private:
  // The tile the seat's own strategy picks, played on the end it picked; a pass when there is
  // none. The hand lies face down so that the tile taking the focus reads nothing aloud.
  void movehumano() {
    tpessdomino* h = d_.jogador[1];
    for (int k = 0; k < h->npedras; ++k) {
      tpedradomino* t = h->pedra(k);
      if (t->aberta()) t->setaberta(false);
    }
    tpedradomino* t = h->escolhepedra(d_.ponta1, d_.ponta2);
    if (t != nullptr) {
      t->setFocus(Qt::OtherFocusReason);
      d_.jogahumano(h->pontaescolhida);
    } else {
      tirafoco();
      d_.jogahumano(-1);  // no hand tile in focus: the pass
    }
    // A focused tile whose seat is hidden at the next shuffle would pass the focus on.
    tirafoco();
  }

  static void tirafoco() {
    if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
  }

  void contarodada() {
    ++r_.rodadas;
    ++rodadas_;
    for (int s = 1; s <= d_.jogadores; ++s) {
      const int pts = d_.jogador[s]->pontos();
      if (pts > antes_[s]) ++r_.rodadasganhas[s - 1];
      antes_[s] = pts;
    }
  }

  void confere(const char* quando) {
    if (!p_.confere || !r_.falha.empty()) return;
    const std::string e = d_.confere();
    if (!e.empty())
      r_.falha = "match " + std::to_string(r_.partidas + 1) + ", " + quando + ": " + e;
  }

  const pedido& p_;
  placar& r_;
  tdomino d_;
  bool acabou_ = false;
  int rodadas_ = 0;
  std::vector<int> antes_;
};

}  // namespace

std::optional<pedido> le(const std::vector<std::string>& args, std::string& erro) {
  pedido p;
  std::vector<std::string> resto;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--confere") {
      p.confere = true;
    } else if (a == "--mesa") {
      p.mesa = true;
    } else if (a == "--duplas") {
      p.duplas = true;
    } else if (a == "--semente") {
      long long v = 0;
      if (i + 1 >= args.size() || !numero(args[i + 1], 4294967295LL, v)) {
        erro = "--semente needs a whole number from 0 to 4294967295";
        return std::nullopt;
      }
      p.semente = static_cast<std::uint32_t>(v);
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      erro = "unknown option: " + a;
      return std::nullopt;
    } else {
      resto.push_back(a);
    }
  }
  if (resto.empty()) {
    erro = "the number of matches is missing";
    return std::nullopt;
  }
  long long n = 0;
  if (!numero(resto[0], 1000000000LL, n) || n < 1) {
    erro = "the number of matches must be a whole number from 1 to 1000000000, not \"" + resto[0] +
           "\"";
    return std::nullopt;
  }
  p.partidas = static_cast<long>(n);
  p.nomes.assign(resto.begin() + 1, resto.end());
  if (p.nomes.size() < 2 || p.nomes.size() > 4) {
    erro = "give 2, 3 or 4 player names (seat 1 first), not " + std::to_string(p.nomes.size());
    return std::nullopt;
  }
  if (p.duplas && p.nomes.size() != 4) {
    erro = "--duplas takes 4 player names, not " + std::to_string(p.nomes.size());
    return std::nullopt;
  }
  for (const std::string& nome : p.nomes) {
    if (!doelenco(nome)) {
      erro = "\"" + nome + "\" is not a player of the roster";
      return std::nullopt;
    }
  }
  return p;
}

placar joga(const pedido& p) {
  placar r;
  r.partidasganhas.assign(p.nomes.size(), 0);
  r.rodadasganhas.assign(p.nomes.size(), 0);
  if (!p.mesa) {
    const double inicio = processador();
    partidaregras m(p, r);
    for (long i = 0; i < p.partidas; ++i)
      if (!m.joga()) break;
    r.segundos = processador() - inicio;
    return r;
  }
  tdomino::sementefixa(p.semente);
  const double inicio = processador();
  {
    partida m(p, r);
    if (m.pronta()) {
      for (long i = 0; i < p.partidas; ++i)
        if (!m.joga()) break;
    }
  }
  r.segundos = processador() - inicio;
  tdomino::sementefixa(std::nullopt);
  return r;
}

std::pair<double, double> wilson(long k, long n) {
  if (n <= 0) return {0.0, 1.0};
  const double z = 1.959963984540054;
  const double nn = static_cast<double>(n);
  const double f = static_cast<double>(k) / nn;
  const double z2 = z * z;
  const double centro = (f + z2 / (2 * nn)) / (1 + z2 / nn);
  const double meia = z * std::sqrt(f * (1 - f) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
  return {std::max(0.0, centro - meia), std::min(1.0, centro + meia)};
}

std::string relata(const pedido& p, const placar& r) {
  std::ostringstream o;
  char linha[200];
  for (std::size_t s = 0; s < p.nomes.size(); ++s) {
    const long k = r.partidasganhas[s];
    const double parte = r.partidas > 0 ? static_cast<double>(k) / r.partidas : 0.0;
    const auto [lo, hi] = wilson(k, r.partidas);
    std::snprintf(linha, sizeof linha,
                  "%-9s %8ld matches won  %5.1f%% (95%%: %5.1f%% to %5.1f%%)  %8ld rounds won\n",
                  p.nomes[s].c_str(), k, 100 * parte, 100 * lo, 100 * hi, r.rodadasganhas[s]);
    o << linha;
  }
  std::snprintf(linha, sizeof linha, "%ld matches, %ld rounds, %.2f s, %.0f matches/s\n",
                r.partidas, r.rodadas, r.segundos,
                r.segundos > 0 ? static_cast<double>(r.partidas) / r.segundos : 0.0);
  o << linha;
  return o.str();
}

}  // namespace torneio
