/*
 * Runs one match on top of the rules library, keeping the match totals, the current round and the
 * text log together in one state object. A round is dealt by novarodada and must be opened by
 * abre; after that, moves arrive through joga, passa or computador, and computador ends in one of
 * the other two, so a computer's move meets the same checks as a person's. When a move finishes
 * the round, fecha adds it to the match, fills the result that fim returns and extends the log.
 * Refusals from the rules come back as protocol errors inside the returned jogada.
 */
#include "partida.h"

#include <algorithm>

#include "escolha.h"
#include "regras.h"

namespace servidor {

struct partida::estado {
  int jogadores;
  bool duplas;
  QStringList nomes;
  regras::sementes fonte;
  regras::partida m;
  regras::rodada r;
  QStringList placar;
  // True once fecha has added round r to match m, and false again when the next round is dealt;
  // rodada() relies on it.
  bool marcada = false;
  fimderodada f;
  escolha::situacao s;  // reused for every computer move
};

namespace {

// Several refusals share one protocol code, while motivo keeps the exact reason in words. Starting
// from "vez" leaves a code in place even for a value the switch does not list.
protocolo::erro erroderecusa(regras::recusa r) {
  using regras::recusa;
  const char* codigo = "vez";
  switch (r) {
    case recusa::nenhuma:
    case recusa::semrodada:
    case recusa::acabou:
    case recusa::assento:
    case recusa::foradavez: codigo = "vez"; break;
    case recusa::naoestanamao: codigo = "pedra"; break;
    case recusa::abertura: codigo = "pedra"; break;
    case recusa::pontafechada:
    case recusa::naoencaixa: codigo = "ponta"; break;
  }
  return {QLatin1String(codigo), QLatin1String(regras::motivo(r))};
}

}  // namespace

partida::partida(int jogadores, bool duplas, const QStringList& nomes, quint64 semente)
    : e_(std::make_unique<estado>(estado{jogadores, duplas, nomes,
                                         regras::sementes(static_cast<std::uint32_t>(semente)),
                                         regras::partida(jogadores, duplas), {}, {}, false,
                                         {}, {}})) {
  e_->placar.append(QStringLiteral("** Inicio do jogo **"));
  // The log says who plays with whom from the start, as at a table at home.
  if (duplas && jogadores == 4 && nomes.size() == 4)
    e_->placar.append(QStringLiteral("Duplas: %1 e %2 contra %3 e %4.")
                          .arg(nomes[0], nomes[2], nomes[1], nomes[3]));
}

// Defined here because unique_ptr needs the complete estado to destroy it, and the header only
// declares that type.
partida::~partida() = default;

void partida::novarodada() {
  e_->r = e_->m.novarodada(e_->fonte);
  e_->marcada = false;
}

jogada partida::abre() {
  const int s = e_->r.quemsai();
  jogada j;
  // The opening goes through the rules like other moves. Whatever the refusal, it is reported as
  // semrodada, which becomes the code "vez".
  if (e_->r.joga(s, regras::carroca6) != regras::recusa::nenhuma) {
    j.e = erroderecusa(regras::recusa::semrodada);
    return j;
  }
  j.feita = true;
  j.a = j.b = 6;
  j.ponta = 0;
  return j;
}

int partida::jogadores() const { return e_->jogadores; }
bool partida::duplas() const { return e_->duplas; }
// A round still being played is not yet in the match's count, so one is added: with two rounds
// marked, the one in play is number 3.
int partida::rodada() const { return e_->m.rodadas() + (e_->marcada ? 0 : 1); }
int partida::sai() const { return e_->r.quemsai(); }
int partida::vez() const { return e_->r.vez(); }

std::vector<pedra> partida::mao(int assento) const {
  std::vector<pedra> v;
  // The rules hold tiles by index; face turns each index back into its two values.
  for (int t : e_->r.mao(assento)) {
    const regras::valores f = e_->r.face(t);
    v.push_back({f.v1, f.v2});
  }
  return v;
}

std::vector<int> partida::pedras() const {
  std::vector<int> v;
  for (int s = 1; s <= e_->jogadores; ++s) v.push_back(e_->r.npedras(s));
  return v;
}

std::vector<int> partida::pontos() const {
  std::vector<int> v;
  for (int s = 1; s <= e_->jogadores; ++s) v.push_back(e_->m.pontosdoassento(s));
  return v;
}

std::array<int, 2> partida::pontas() const { return {e_->r.ponta1(), e_->r.ponta2()}; }

std::vector<std::pair<int, int>> partida::mesa() const {
  std::vector<std::pair<int, int>> v;
  for (const regras::elo& e : e_->r.cadeia()) v.emplace_back(e.v1, e.v2);
  return v;
}

QStringList partida::placar() const { return e_->placar; }

jogada partida::joga(int assento, pedra p, int ponta) {
  regras::rodada& r = e_->r;
  jogada j;
  const int t = regras::indicede(p.a, p.b);
  // Ownership is tested before the turn, so a tile from outside the hand is answered with "pedra"
  // even when another seat is to move.
  if (r.dono(t) != assento) {
    j.e = erroderecusa(regras::recusa::naoestanamao);
    return j;
  }
  // Both ends are copied before the move, because laying the tile changes them and j.a must report
  // the old value.
  const int p1 = r.ponta1();
  const int p2 = r.ponta2();
  int valor = -1;
  if (ponta == 1) valor = p1;
  if (ponta == 2) valor = p2;
  // With ends 3 and 5, tile 3-5 fits both, so ponta 0 is refused and the player has to choose.
  // Equal ends raise no such question.
  if (ponta == 0 && p1 != p2 && r.lado(t, p1) == 1 && r.lado(t, p2) == 2) {
    j.e = {QStringLiteral("ponta"), QStringLiteral("the tile fits both ends: say which")};
    return j;
  }
  const int lado = r.lado(t, valor);
  const int tocada = lado == 1 ? p1 : p2;  // the value the tile is laid against
  const regras::recusa rr = r.joga(assento, t, valor);
  if (rr != regras::recusa::nenhuma) {
    j.e = erroderecusa(rr);
    return j;
  }
  j.feita = true;
  j.ponta = lado;
  // Against an end of 5, tile 3-5 gives a = 5 and b = 3. For a double both values are the same.
  j.a = tocada;
  j.b = p.a == tocada ? p.b : p.a;
  if (r.acabou()) fecha();
  return j;
}

jogada partida::passa(int assento) {
  regras::rodada& r = e_->r;
  jogada j;
  // The turn is part of the test so that a pass out of turn falls through to r.passa and gets the
  // rules' own refusal.
  if (r.vez() == assento && r.podejogar(assento)) {
    // Online nobody sees the hand to catch a false pass, so the server does not allow one.
    j.e = {QStringLiteral("passa"), QStringLiteral("a tile of your hand fits an end")};
    return j;
  }
  const regras::recusa rr = r.passa(assento);
  if (rr != regras::recusa::nenhuma) {
    j.e = erroderecusa(rr);
    return j;
  }
  j.feita = j.passou = true;
  if (r.acabou()) fecha();
  return j;
}

jogada partida::computador(int assento) {
  escolha::situacao& s = e_->s;
  s.nome = e_->nomes.value(assento - 1).toStdString();
  escolha::le(s, e_->r, assento);
  const int i = escolha::escolhepedra(s, e_->r.ponta1(), e_->r.ponta2());
  // A negative index means the strategy found nothing to lay, so the seat passes.
  if (i < 0) return passa(assento);
  const escolha::valores v = s.mao[static_cast<size_t>(i)];
  const regras::rodada& r = e_->r;
  const int t = regras::indicede(v.v1, v.v2);
  int ponta = 0;
  // The strategy names an end by its value, while joga wants 1 or 2, so lado translates. If that
  // gives no side, the fallback still picks 1 or 2, which keeps joga from refusing the move as
  // ambiguous.
  if (s.pontaescolhida >= 0) ponta = r.lado(t, s.pontaescolhida);
  if (ponta == 0) ponta = r.lado(t) == 2 ? 2 : 1;
  return joga(assento, {std::min(v.v1, v.v2), std::max(v.v1, v.v2)}, ponta);
}

void partida::fecha() {
  const regras::rodada& r = e_->r;
  fimderodada& f = e_->f;
  f = {};
  f.assento = r.vencedor();
  f.parceiro = parceiro(f.assento);
  f.ganhos = r.ganho();
  const QString nome = e_->nomes.value(f.assento - 1);
  switch (r.estado()) {
    case regras::fim::bateu: {
      f.resultado = QStringLiteral("bateu");
      const regras::valores u = r.ultimavalores();
      f.ultima = QStringLiteral("%1-%2").arg(u.v1).arg(u.v2);
      f.linha = nome + QStringLiteral(" bateu.");
      break;
    }
    case regras::fim::fechada:
      f.resultado = QStringLiteral("pontos");
      f.linha = nome + QStringLiteral(" Ganhou por pontos.");
      break;
    case regras::fim::anulada:
    case regras::fim::emjogo:
      f.resultado = QStringLiteral("anulada");
      f.linha = QStringLiteral("ANULADA por empate.");
      break;
  }
  // Hand sums, in seat order from seat 1, are filled for rounds nobody went out of; after "bateu"
  // the list stays empty.
  if (f.resultado != QLatin1String("bateu"))
    for (int s = 1; s <= e_->jogadores; ++s) f.somas.push_back(r.somamao(s));
  // Marking must come before the lines below, since the pair's total and the test for the end of
  // the match are both read from e_->m.
  e_->m.marca(r);
  e_->marcada = true;
  if (f.parceiro) {
    const int n = e_->m.pontosdoassento(f.assento);
    f.linha += QStringLiteral(" %1 tem %2 %3.")
                   .arg(dupla(f.assento))
                   .arg(n)
                   .arg(n == 1 ? QStringLiteral("ponto") : QStringLiteral("pontos"));
  }
  e_->placar.append(f.linha);
  if (e_->m.acabou()) {
    const QString quem = f.parceiro ? dupla(f.assento) : e_->nomes.value(f.assento - 1);
    e_->placar.append(QStringLiteral("** %1 Venceu a partida. **").arg(quem));
  }
}

// The seat nearer seat 1 is named first, so a pair always reads the same.
QString partida::dupla(int assento) const {
  // If seats 2 and 4 are partners, a is 2 and b is 4 whichever of them is passed in.
  const int a = std::min(assento, parceiro(assento)), b = std::max(assento, parceiro(assento));
  return QStringLiteral("A dupla de %1 e %2").arg(e_->nomes.value(a - 1), e_->nomes.value(b - 1));
}

int partida::parceiro(int assento) const { return e_->m.parceiro(assento); }

bool partida::rodadaacabou() const { return e_->r.acabou(); }
fimderodada partida::fim() const { return e_->f; }
bool partida::partidaacabou() const { return e_->m.acabou(); }

int partida::vencedor() const {
  // The seat whose round won the match; in pairs its partner won with it.
  return e_->f.assento;
}

}  // namespace servidor
