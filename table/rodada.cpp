// The round flow of the table: match and round start, the opening, the human's move, the
// computers' turns, the end of a round with its points and the match log.
// Thread rule: UI thread only; every move waits for the voice inside jogapedra, so key and mouse
// handlers run inside it (suavez and emjogo_ keep a second move out).

#include <QApplication>
#include <QScrollArea>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "escolha.h"
#include "mesainterna.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

// Marks an opening or a move as under way for as long as it lives.
class emjogo {
 public:
  explicit emjogo(int& n) : n_(n) { ++n_; }
  ~emjogo() { --n_; }
  emjogo(const emjogo&) = delete;
  emjogo& operator=(const emjogo&) = delete;

 private:
  int& n_;
};

void falanome(const tpessdomino* s) { mplib::falar(nomes::clipnome(s->nome)); }

}  // namespace

// A seat's move is announced after it is made: its name, then the new ends or the pass.
void anunciajogada(const tdomino& d, const tpessdomino* s, bool jogou) {
  falanome(s);
  if (jogou) {
    mplib::falar("namesa.wav");
    mplib::falar(nomes::clipvalor(d.ponta1));
    mplib::falar("e.wav");
    mplib::falar(nomes::clipvalor(d.ponta2));
  } else {
    mplib::falar("boo.wav");
  }
}

void tdomino::novapartida() {
  emjogo marca(emjogo_);
  // Directly, not through the setter: the fresh hand gets its tab stops as it is dealt and no
  // prompt is wanted here. Before the opening moves, so that they are not laid as table stops.
  viewmao_ = true;
  mplib::esperafalando();
  placar.clear();
  placar << QStringLiteral("** Inicio do jogo **");
  // The log, and the scoreboard that shows it, say who plays with whom from the start.
  if (duplas && jogadores == 4)
    placar << QStringLiteral("Duplas: %1 e %2 contra %3 e %4.")
                  .arg(QString::fromStdString(jogador[1]->nome),
                       QString::fromStdString(jogador[3]->nome),
                       QString::fromStdString(jogador[2]->nome),
                       QString::fromStdString(jogador[4]->nome));
  fimdepartida = false;
  partida_ = regras::partida{};
  acertapartida();
  for (int s = 1; s <= 4; ++s) jogador[s]->mostrapontos();
  repaint();
  embaralha();
  repaint();
  distribui();
  repaint();
  saida();
  Tag = 1;
}

void tdomino::novarodada() {
  emjogo marca(emjogo_);
  // The announcements of the round just finished are heard to the end before the shuffle.
  mplib::esperacalado();
  mplib::esperafalando();
  viewmao_ = true;  // as in novapartida
  embaralha();
  distribui();
  saida();
}

void tdomino::saida() {
  emjogo marca(emjogo_);
  const int o = quemsai();
  // Only a dealt table has an opener; anything else would index past the seats.
  if (o < 1 || o > jogadores || o > 4) return;
  if (o == 1) mplib::falar("quemsai.wav");
  falanome(jogador[o]);
  mplib::falar("namesa.wav");
  mplib::falar("6.wav");
  mplib::falar("e.wav");
  mplib::falar("6.wav");
  // jogapedra waits for silence before laying the tile, so the sentence comes first.
  jogapedra(pedra[totalpedras - 1], -1);
  for (int s = o + 1; s <= jogadores && s <= 4; ++s) {
    tpessdomino* j = jogador[s];
    tpedradomino* t = j->escolhepedra(ponta1, ponta2);
    jogapedra(t, j->pontaescolhida);
    anunciajogada(*this, j, t != nullptr);
  }
  falapontas();
  if (ed() == edicao::zumbar) suavez = true;
}

void tdomino::jogahumano(int r) {
  if (OnPedeJogada) {
    if (suavez && !fimdepartida)
      OnPedeJogada(qobject_cast<tpedradomino*>(QApplication::focusWidget()), r);
    return;
  }
  const bool turno = ed() == edicao::zumbar;
  if (turno && !suavez) return;
  // A won match is over until the next one starts; the earlier edition has no turn flag to
  // keep a late key off its table.
  if (emjogo_ > 0 || fimdepartida) return;
  emjogo marca(emjogo_);
  tpessdomino* humano = jogador[1];
  const int n = humano->npedras;
  // Only a tile of the human's own hand is played; a computer's tile or a tile on the table that
  // holds the focus (after a click) makes the move a pass.
  auto* t = qobject_cast<tpedradomino*>(QApplication::focusWidget());
  if (t != nullptr && t->dono == 1) jogapedra(t, r);
  if (turno) suavez = false;
  anunciajogada(*this, humano, humano->npedras != n);
}

void tdomino::jogamaquinas() {
  if (OnPedeJogada || emjogo_ > 0 || fimdepartida) return;
  emjogo marca(emjogo_);
  // The computers choose from the rules' round: hands dealt by hand become it first.
  acertaregra();
  int s = 1;
  if (jogador[1]->npedras > 0) {
    do {
      ++s;
      tpessdomino* j = jogador[s];
      tpedradomino* t = j->escolhepedra(ponta1, ponta2);
      jogapedra(t, j->pontaescolhida);
      anunciajogada(*this, j, t != nullptr);
    } while (s < jogadores && s < 4 && jogador[s]->npedras > 0);
  }
  if (ed() == edicao::zumbar) suavez = true;
  falapontas();
  if (jogador[s]->npedras == 0) {
    fimderodada(s);
    return;
  }
  // Blocked round: nobody holds a tile that fits; the fewest pips win, a tie annuls.
  if (!regra_.travada()) return;
  const int w = regra_.menospontos();
  fimderodada(w == 0 ? 0 : -w);
}

void tdomino::clicapedra(tpedradomino* sender) {
  if (ed() == edicao::zumbar && !suavez) return;
  if (sender == nullptr || fimdepartida) return;
  const int d = sender->dono;
  if (d > 1) return;
  if (d == 1) {
    sender->setFocus(Qt::MouseFocusReason);
    return;
  }
  if (pedrafocada == nullptr) return;
  pedrafocada->setFocus(Qt::MouseFocusReason);
  // Any tile on the table that shows an end's value names that end, not only the end tile.
  const auto carrega = [sender](int v) { return sender->valor1() == v || sender->valor2() == v; };
  int r;
  if (carrega(ponta1)) {
    r = ponta1;
  } else if (carrega(ponta2)) {
    r = ponta2;
  } else {
    return;
  }
  // Inside another move both refuse, as for a key.
  jogahumano(r);
  jogamaquinas();
  // The click focuses the table tile once this returns, and the earlier edition's tile reads
  // itself by cutting the queue: the computers' answers and the ends are heard first, as the
  // later edition's read-out waits for them. No move starts meanwhile.
  if (ed() == edicao::zumbarino && !fimdepartida) {
    emjogo marca(emjogo_);
    mplib::esperacalado();
  }
}

void tdomino::fimderodada(int a) {
  const int w = std::abs(a);
  if (w > jogadores || w > 4) return;
  // The round is over: no move until the next opening, whose waits a key may otherwise
  // interrupt with a move on the finished round.
  if (ed() == edicao::zumbar) suavez = false;
  // The rules score it: a last tile's points from the ends as they lie, 1 for a blocked round.
  // A match already won scores nothing more.
  acertapartida();
  if (!partida_.marca(w, a > 0 ? regra_.ganhodabatida() : a < 0 ? 1 : 0)) return;
  if (a == 0) {
    placar << QStringLiteral("ANULADA por empate.");
    mplib::falar("anula.wav");
    if (OnTerminateRodada) OnTerminateRodada(this);
    return;
  }
  tpessdomino* j = jogador[w];
  const bool pares = partida_.duplas();
  j->mostrapontos();
  if (pares) jogador[partida_.parceiro(w)]->mostrapontos();
  const int pontos = partida_.pontosdoassento(w);
  falanome(j);
  QString linha = QString::fromStdString(j->nome);
  if (a > 0) {
    linha += QStringLiteral(" bateu.");
    mplib::falar("bateucom.wav");
    mplib::falar(nomes::clipvalor(ultima1));
    mplib::falar("e.wav");
    mplib::falar(nomes::clipvalor(ultima2));
  } else {
    linha += QStringLiteral(" Ganhou por pontos.");
    mplib::falar("gpontos.wav");
  }
  if (pares) {
    QString d = dupla(w);
    d[0] = d[0].toUpper();
    linha += QStringLiteral(" ") + d + QStringLiteral(" tem ") + QString::number(pontos) +
             (pontos == 1 ? QStringLiteral(" ponto.") : QStringLiteral(" pontos."));
    faladupla(w);
    mplib::falar("tem.wav");
    mplib::falar(nomes::clipn(pontos));
    mplib::falar(pontos == 1 ? "ponto.wav" : "pontos.wav");
  }
  placar << linha;
  if (partida_.acabou()) {
    fimdepartida = true;
    QString quem = QString::fromStdString(j->nome);
    if (pares) {
      quem = dupla(w);
      quem[0] = quem[0].toUpper();
    }
    placar << QStringLiteral("** ") + quem + QStringLiteral(" Venceu a partida. **");
    falavencedor();
    if (OnTerminatejogo) OnTerminatejogo(this);
  } else if (OnTerminateRodada) {
    OnTerminateRodada(this);
  }
}

void tdomino::acertapartida() {
  const bool pares = duplas && jogadores == 4;
  if (jogadores < 2 || jogadores > 4) return;
  if (partida_.jogadores() == jogadores && partida_.duplas() == pares) return;
  partida_ = regras::partida(jogadores, pares);
}

std::optional<regras::partida> tdomino::partidacom(int jogadores, bool duplas,
                                                   const std::vector<int>& pontos) {
  if (jogadores < 2 || jogadores > 4 || (duplas && jogadores != 4) ||
      static_cast<int>(pontos.size()) < jogadores)
    return std::nullopt;
  regras::partida m(jogadores, duplas);
  const auto de = [&pontos](int s) { return pontos[static_cast<std::size_t>(s - 1)]; };
  int vence = 0;
  for (int s = 1; s <= m.nequipes(); ++s) {
    if (duplas && de(s) != de(m.parceiro(s))) return std::nullopt;
    if (de(s) >= regras::pontosdapartida) {
      if (vence != 0) return std::nullopt;
      vence = s;
      continue;
    }
    for (int i = 0; i < de(s); ++i)
      if (!m.marca(s, 1)) return std::nullopt;
  }
  if (vence != 0) {
    // 4 is 2 rounds of 1 and one of 2; 5 is 3 and 2: a round scores 2 at most.
    for (int i = 0; i < de(vence) - 2; ++i)
      if (!m.marca(vence, 1)) return std::nullopt;
    if (!m.marca(vence, 2)) return std::nullopt;
  }
  for (int s = 1; s <= jogadores; ++s)
    if (m.pontosdoassento(s) != de(s)) return std::nullopt;
  return m;
}

void tdomino::setpartida(const regras::partida& m) {
  partida_ = m;
  for (int s = 1; s <= 4; ++s) jogador[s]->mostrapontos();
}

void tdomino::arrumamaos(const std::vector<std::string>& maos) {
  embaralha();
  const int n = std::min<int>(static_cast<int>(maos.size()), 4);
  std::vector<std::vector<int>> indices(static_cast<std::size_t>(n));
  for (int s = 1; s <= n; ++s) {
    for (const escolha::valores& v : escolha::lemao(maos[s - 1])) {
      const int k = regras::indicede(v.v1, v.v2);
      // A position with a tile written twice is a mistake in the test, not a smaller hand.
      for (const auto& m : indices)
        if (std::find(m.begin(), m.end(), k) != m.end())
          throw std::invalid_argument("tile dealt twice: " + escolha::escreve(v));
      indices[static_cast<std::size_t>(s - 1)].push_back(k);
    }
  }
  regra_ = regras::rodada::arruma(std::clamp(std::max(jogadores, n), 2, 4), indices, faces());
  for (int s = 1; s <= n; ++s)
    for (int k : indices[static_cast<std::size_t>(s - 1)]) jogador[s]->recebepedra(pedra[k]);
  namesa = 0;
  ponta1 = -1;
  ponta2 = -1;
  mesa->setVisible(true);
}
