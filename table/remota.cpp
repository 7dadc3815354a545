// A match at a server's table on the table widget: the messages of the table protocol played as
// the local game plays its own moves, with the same sentences, from the player's own seat.

#include "remota.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "mesainterna.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "regras.h"

namespace {

void espera(edicao e) {
  if (e == edicao::zumbarino)
    mplib::esperafalando();
  else
    mplib::esperacalado();
}

// "3-5" as two values in the order written; false for anything else.
bool lepedra(const QJsonValue& v, int& a, int& b) {
  const QString s = v.toString();
  if (s.size() != 3 || s[1] != u'-') return false;
  a = s[0].unicode() - u'0';
  b = s[2].unicode() - u'0';
  return a >= 0 && a <= 6 && b >= 0 && b <= 6;
}

QString escreve(int a, int b) { return QStringLiteral("%1-%2").arg(a).arg(b); }

std::vector<int> numeros(const QJsonValue& v) {
  std::vector<int> r;
  for (const QJsonValue& x : v.toArray()) r.push_back(x.toInt());
  return r;
}

}  // namespace

tmesaremota::tmesaremota(tdomino* d, int assento, std::function<void(const QJsonObject&)> envia)
    : QObject(d), dom_(d), assento_(assento), envia_(std::move(envia)) {}

tmesaremota::~tmesaremota() = default;

int tmesaremota::local(int r) const {
  if (n_ < 1 || r < 1 || r > n_) return 0;
  return (r - assento_ + n_) % n_ + 1;
}

int tmesaremota::remoto(int l) const {
  if (n_ < 1 || l < 1 || l > n_) return 0;
  return (l - 1 + assento_ - 1) % n_ + 1;
}

void tmesaremota::recebe(const QJsonObject& m) {
  fila_.push_back(m);
  // Out of the caller's handler: the messages are played from the event loop, one at a time.
  if (comecou_ && !drenando_) QTimer::singleShot(0, this, [this] { drena(); });
}

void tmesaremota::comeca() {
  comecou_ = true;
  drena();
}

void tmesaremota::para() { comecou_ = false; }

void tmesaremota::drena() {
  if (!comecou_ || drenando_) return;
  drenando_ = true;
  while (comecou_ && !fila_.empty()) {
    const QJsonObject m = fila_.front();
    fila_.pop_front();
    trata(m);
    if (!dom_->suavez && OnPerdeVez) OnPerdeVez();
    if (OnTratada) OnTratada(m);
  }
  drenando_ = false;
}

void tmesaremota::trata(const QJsonObject& m) {
  const QString t = m.value(QLatin1String("tipo")).toString();
  // Asked for the whole table again: the moves until it comes are in it already.
  if (pediuestado_ && (t == QLatin1String("lance") || t == QLatin1String("rodada") ||
                       t == QLatin1String("fim_rodada"))) {
    if (t == QLatin1String("lance"))
      lance_ = static_cast<long long>(m.value(QLatin1String("lance")).toDouble());
    return;
  }
  if (t == QLatin1String("lugares")) {
    lugares(m);
  } else if (t == QLatin1String("rodada")) {
    rodada(m);
  } else if (t == QLatin1String("lance")) {
    lancede(m);
  } else if (t == QLatin1String("fim_rodada")) {
    fimrodada(m);
  } else if (t == QLatin1String("fim_partida")) {
    fimpartida(m);
  } else if (t == QLatin1String("estado")) {
    estado(m);
  } else if (t == QLatin1String("erro")) {
    erro(m);
  } else if (t == QLatin1String("caiu")) {
    if (!ligado_) return;
    ligado_ = false;
    dom_->suavez = false;
    mplib::falar("rmcaiu.wav");
  } else if (t == QLatin1String("voltou")) {
    if (ligado_) return;
    ligado_ = true;
    mplib::falar("rmvoltou.wav");
  } else if (t == QLatin1String("perdida")) {
    // Nothing more will come from this table: the match ends here for the player.
    if (acabou_) return;
    acabou_ = true;
    ligado_ = false;
    vez_ = 0;
    dom_->suavez = false;
    mplib::falar(m.value(QLatin1String("motivo")).toString() == QLatin1String("mesa")
                     ? "rmmesfim.wav"
                     : "rmencerr.wav");
    if (OnPerdida) OnPerdida();
  }
}

void tmesaremota::lugares(const QJsonObject& m) {
  const int n = m.value(QLatin1String("jogadores")).toInt();
  if (n < 2 || n > 4) return;
  n_ = n;
  duplas_ = m.value(QLatin1String("duplas")).toBool() && n == 4;
  dom_->jogadores = n_;
  dom_->duplas = duplas_;
  const bool jogo = m.value(QLatin1String("fase")).toString() == QLatin1String("jogo");
  std::vector<std::string> nomes(static_cast<std::size_t>(n_));
  std::vector<bool> ligados(static_cast<std::size_t>(n_), false);
  for (const QJsonValue& v : m.value(QLatin1String("assentos")).toArray()) {
    const QJsonObject a = v.toObject();
    const int r = a.value(QLatin1String("assento")).toInt();
    if (r < 1 || r > n_) continue;
    nomes[static_cast<std::size_t>(r - 1)] = a.value(QLatin1String("nome")).toString().toStdString();
    ligados[static_cast<std::size_t>(r - 1)] =
        a.value(QLatin1String("quem")).toString() == QLatin1String("pessoa") &&
        a.value(QLatin1String("ligado")).toBool();
  }
  // During a match, someone else dropping or coming back is said; the computer holds the seat.
  if (jogo && !acabou_ && ligados_.size() == ligados.size() && nomes_ == nomes) {
    for (int r = 1; r <= n_; ++r) {
      if (r == assento_) continue;
      const auto i = static_cast<std::size_t>(r - 1);
      if (ligados_[i] == ligados[i]) continue;
      mplib::falar(nomes::clipnome(nomes[i]));
      mplib::falar(ligados[i] ? "rmvolta.wav" : "rmfora.wav");
    }
  }
  nomes_ = nomes;
  ligados_ = ligados;
  for (int r = 1; r <= n_; ++r) {
    tpessdomino* j = dom_->jogador[local(r)];
    j->nome = nomes[static_cast<std::size_t>(r - 1)];
    j->mostrapontos();  // the tooltip and the screen reader's name show the new name
  }
}

// The server's points, per server seat, become the table's match at the local seats; points the
// rules could not reach leave the match as it was.
void tmesaremota::pontos(const QJsonValue& v) {
  const std::vector<int> p = numeros(v);
  if (n_ < 2 || static_cast<int>(p.size()) < n_) return;
  std::vector<int> aqui(static_cast<std::size_t>(n_));
  for (int r = 1; r <= n_; ++r)
    aqui[static_cast<std::size_t>(local(r) - 1)] = p[static_cast<std::size_t>(r - 1)];
  if (const auto m = tdomino::partidacom(n_, duplas_, aqui)) dom_->setpartida(*m);
}

void tmesaremota::rodada(const QJsonObject& m) {
  tdomino& d = *dom_;
  const int numero = m.value(QLatin1String("rodada")).toInt();
  std::vector<std::pair<int, int>> mao;
  for (const QJsonValue& v : m.value(QLatin1String("mao")).toArray()) {
    int a = 0, b = 0;
    if (lepedra(v, a, b)) mao.emplace_back(a, b);
  }
  const std::vector<int> pedras = numeros(m.value(QLatin1String("pedras")));
  if (n_ < 2 || static_cast<int>(pedras.size()) != n_) return pedeestado();
  if (numero <= 1 || rodada_ == 0) {
    mplib::esperafalando();
    d.placar.clear();
    d.placar << QStringLiteral("** Inicio do jogo **");
    // The server's log names the pairs in its own seat order; so does this one until its word.
    if (duplas_ && nomes_.size() == 4)
      d.placar << QStringLiteral("Duplas: %1 e %2 contra %3 e %4.")
                      .arg(QString::fromStdString(nomes_[0]), QString::fromStdString(nomes_[2]),
                           QString::fromStdString(nomes_[1]), QString::fromStdString(nomes_[3]));
    d.fimdepartida = false;
    acabou_ = false;
    d.setpartida(regras::partida(n_, duplas_));
  } else {
    // The last round's announcements are heard to the end before the shuffle.
    mplib::esperacalado();
    mplib::esperafalando();
  }
  rodada_ = std::max(numero, 1);
  d.viewmao_ = true;
  d.suavez = false;
  vez_ = 0;
  pontos(m.value(QLatin1String("pontos")));
  d.repaint();
  d.embaralha();
  d.repaint();
  if (!comecou_) return;
  mplib::falar("mexe2.wav");
  if (n_ == 3) d.pedra[0]->hide(); else d.pedra[0]->show();
  espera(d.ed());
  reparte(mao, pedras, {}, false);
  d.Tag = 1;
}

void tmesaremota::reparte(const std::vector<std::pair<int, int>>& mao,
                          const std::vector<int>& pedras, const std::vector<int>& mesa,
                          bool silencio) {
  tdomino& d = *dom_;
  const int n = n_;
  std::vector<bool> conhecida(regras::totalpedras, false);
  maos_.assign(static_cast<std::size_t>(n), {});
  for (auto [a, b] : mao) {
    const int k = regras::indicede(a, b);
    if (k < 0 || conhecida[static_cast<std::size_t>(k)]) continue;
    conhecida[static_cast<std::size_t>(k)] = true;
    maos_[0].push_back(k);
    // The own tile as the hand holds it.
    d.pedra[k]->setvalor1(a);
    d.pedra[k]->setvalor2(b);
  }
  for (int k : mesa) conhecida[static_cast<std::size_t>(k)] = true;
  if (n == 3) conhecida[regras::carroca0] = true;
  std::vector<int> desconhecidas;
  for (int k = 0; k < regras::totalpedras; ++k)
    if (!conhecida[static_cast<std::size_t>(k)]) desconhecidas.push_back(k);
  std::size_t proxima = 0;
  for (int r = 1; r <= n; ++r) {
    const int s = local(r);
    if (s == 1) continue;
    for (int i = 0; i < pedras[static_cast<std::size_t>(r - 1)] && proxima < desconhecidas.size(); ++i)
      maos_[static_cast<std::size_t>(s - 1)].push_back(desconhecidas[proxima++]);
  }
  // The tiles already on the table are held by seat 2 until they are laid again.
  for (int k : mesa) maos_[1].push_back(k);
  faces_ = d.faces();
  try {
    d.regra_ = regras::rodada::arruma(n, maos_, faces_);
  } catch (const std::invalid_argument&) {
    d.regra_ = regras::rodada{};
  }
  postas_.clear();
  for (int k = 0; k < d.totalpedras; ++k) d.pedra[k]->dono = d.regra_.dono(k);
  for (int s = 1; s <= n; ++s) {
    if (!silencio && comecou_) mplib::falarsempre("dom3.wav");
    for (int k : maos_[static_cast<std::size_t>(s - 1)]) {
      d.pedra[k]->dono = s;
      d.jogador[s]->recebepedra(d.pedra[k]);
    }
    if (!silencio) espera(d.ed());
  }
  d.namesa = 0;
  d.ponta1 = -1;
  d.ponta2 = -1;
  d.mesa->show();
}

void tmesaremota::refazregra() {
  tdomino& d = *dom_;
  try {
    d.regra_ = regras::rodada::arruma(n_, maos_, faces_);
  } catch (const std::invalid_argument&) {
    d.regra_ = regras::rodada{};
    return;
  }
  for (auto [k, v] : postas_) d.regra_.poe(k, v);
}

bool tmesaremota::traz(int s, int k) {
  tdomino& d = *dom_;
  const int z = d.pedra[k]->dono;
  if (s < 2 || s > n_ || z < 2 || z > n_ || z == s) return false;
  tpessdomino* j = d.jogador[s];
  if (j->npedras < 1) return false;
  tpedradomino* outra = j->pedra(j->npedras - 1);
  const auto it = std::find(d.pedra.begin(), d.pedra.begin() + d.totalpedras, outra);
  if (it == d.pedra.begin() + d.totalpedras) return false;
  const int y = static_cast<int>(it - d.pedra.begin());
  // Both lie face down: the widgets stay where they are and take each other's tile.
  tpedradomino* emz = d.pedra[k];
  std::swap(d.pedra[k], d.pedra[y]);
  const regras::valores vk = regras::pedrade(k), vy = regras::pedrade(y);
  d.pedra[k]->setvalor1(vk.v1);
  d.pedra[k]->setvalor2(vk.v2);
  emz->setvalor1(vy.v1);
  emz->setvalor2(vy.v2);
  auto& ms = maos_[static_cast<std::size_t>(s - 1)];
  auto& mz = maos_[static_cast<std::size_t>(z - 1)];
  std::replace(ms.begin(), ms.end(), y, k);
  std::replace(mz.begin(), mz.end(), k, y);
  refazregra();
  return d.regra_.dono(k) == s && d.regra_.dono(y) == z;
}

void tmesaremota::lancede(const QJsonObject& m) {
  tdomino& d = *dom_;
  lance_ = static_cast<long long>(m.value(QLatin1String("lance")).toDouble());
  const int s = local(m.value(QLatin1String("assento")).toInt());
  if (s == 0 || d.regra_.jogadores() == 0) return pedeestado();
  if (m.value(QLatin1String("acao")).toString() == QLatin1String("joga")) {
    int a = 0, b = 0;
    if (!lepedra(m.value(QLatin1String("pedra")), a, b)) return pedeestado();
    const int k = regras::indicede(a, b);
    const int ponta = m.value(QLatin1String("ponta")).toInt();
    const bool abre = ponta == 0;
    if (d.pedra[k]->dono != s && !traz(s, k)) return pedeestado();
    const int r = abre ? -1 : ponta == 1 ? d.ponta1 : d.ponta2;
    if (d.regra_.confereposta(k, r) != regras::recusa::nenhuma) return pedeestado();
    if (abre) {
      if (s == 1) mplib::falar("quemsai.wav");
      mplib::falar(nomes::clipnome(d.jogador[s]->nome));
      mplib::falar("namesa.wav");
      mplib::falar("6.wav");
      mplib::falar("e.wav");
      mplib::falar("6.wav");
    }
    postas_.emplace_back(k, r);
    d.jogapedra(d.pedra[k], r);
    // The window closed while the tile went down: nothing more is said after its goodbye.
    if (!comecou_) return;
    if (!abre) anunciajogada(d, d.jogador[s], true);
  } else {
    anunciajogada(d, d.jogador[s], false);
  }
  vez_ = m.value(QLatin1String("vez")).toInt();
  d.suavez = false;
  if (!confere(m)) return pedeestado();
  vezde(vez_);
}

void tmesaremota::vezde(int v) {
  tdomino& d = *dom_;
  if (v != assento_ || acabou_) return;
  d.falapontas();
  d.suavez = true;
  if (OnVez) OnVez();
}

// The table as drawn here against the server's word: the ends and the hands' counts.
bool tmesaremota::confere(const QJsonObject& m) {
  const tdomino& d = *dom_;
  const std::vector<int> pontas = numeros(m.value(QLatin1String("pontas")));
  if (pontas.size() == 2 && (pontas[0] != d.ponta1 || pontas[1] != d.ponta2)) return false;
  const std::vector<int> pedras = numeros(m.value(QLatin1String("pedras")));
  for (int r = 1; r <= n_ && r <= static_cast<int>(pedras.size()); ++r)
    if (d.jogador[local(r)]->npedras != pedras[static_cast<std::size_t>(r - 1)]) return false;
  return true;
}

void tmesaremota::pedeestado() {
  dom_->suavez = false;
  if (pediuestado_) return;
  pediuestado_ = true;
  std::fprintf(stderr, "mesa remota: the table here no longer matches the server's; asking again\n");
  if (envia_) envia_(QJsonObject{{"tipo", "estado"}});
}

void tmesaremota::fimrodada(const QJsonObject& m) {
  tdomino& d = *dom_;
  d.suavez = false;
  vez_ = 0;
  const QString resultado = m.value(QLatin1String("resultado")).toString();
  const QString linha = m.value(QLatin1String("placar")).toString();
  pontos(m.value(QLatin1String("pontos")));
  // As at home: the ends the round finished on come before who won it.
  d.falapontas();
  if (resultado == QLatin1String("anulada")) {
    mplib::falar("anula.wav");
    if (!linha.isEmpty()) d.placar << linha;
    return;
  }
  const int w = local(m.value(QLatin1String("assento")).toInt());
  if (w == 0) return;
  tpessdomino* j = d.jogador[w];
  mplib::falar(nomes::clipnome(j->nome));
  if (resultado == QLatin1String("bateu")) {
    int a = d.ultima1, b = d.ultima2;
    lepedra(m.value(QLatin1String("ultima")), a, b);
    d.ultima1 = a;
    d.ultima2 = b;
    mplib::falar("bateucom.wav");
    mplib::falar(nomes::clipvalor(a));
    mplib::falar("e.wav");
    mplib::falar(nomes::clipvalor(b));
  } else {
    mplib::falar("gpontos.wav");
  }
  if (duplas_) {
    d.faladupla(w);
    mplib::falar("tem.wav");
    mplib::falar(nomes::clipn(j->pontos()));
    mplib::falar(j->pontos() == 1 ? "ponto.wav" : "pontos.wav");
  }
  if (!linha.isEmpty()) d.placar << linha;
}

void tmesaremota::fimpartida(const QJsonObject& m) {
  tdomino& d = *dom_;
  d.suavez = false;
  vez_ = 0;
  pontos(m.value(QLatin1String("pontos")));
  const QJsonArray placar = m.value(QLatin1String("placar")).toArray();
  if (!placar.isEmpty()) {
    d.placar.clear();
    for (const QJsonValue& v : placar) d.placar << v.toString();
  }
  // The winner is the side the server's final points show past the match's points.
  d.fimdepartida = true;
  acabou_ = true;
  d.falavencedor();
  d.fechamao();
  if (OnFim) OnFim();
}

void tmesaremota::estado(const QJsonObject& m) {
  tdomino& d = *dom_;
  pediuestado_ = false;
  d.suavez = false;
  lance_ = static_cast<long long>(m.value(QLatin1String("lance")).toDouble());
  vez_ = m.value(QLatin1String("vez")).toInt();
  const QJsonArray placar = m.value(QLatin1String("placar")).toArray();
  d.placar.clear();
  for (const QJsonValue& v : placar) d.placar << v.toString();
  const std::vector<int> pedras = numeros(m.value(QLatin1String("pedras")));
  if (static_cast<int>(pedras.size()) >= 2 && static_cast<int>(pedras.size()) <= 4 && n_ == 0)
    n_ = static_cast<int>(pedras.size());
  pontos(m.value(QLatin1String("pontos")));
  const int numero = m.value(QLatin1String("rodada")).toInt();
  // The match ended while the player was away: its end is said now, from the points.
  if (m.value(QLatin1String("fase")).toString() == QLatin1String("fim") && rodada_ > 0 &&
      !acabou_) {
    d.fimdepartida = true;
    acabou_ = true;
    d.falavencedor();
    d.fechamao();
    if (OnFim) OnFim();
    return;
  }
  if (m.value(QLatin1String("fase")).toString() != QLatin1String("jogo") || numero < 1 ||
      static_cast<int>(pedras.size()) != n_)
    return;
  rodada_ = numero;
  d.fimdepartida = false;
  acabou_ = false;
  std::vector<std::pair<int, int>> mao;
  for (const QJsonValue& v : m.value(QLatin1String("mao")).toArray()) {
    int a = 0, b = 0;
    if (lepedra(v, a, b)) mao.emplace_back(a, b);
  }
  // The chain from end 1 to end 2, each tile as it lies.
  std::vector<std::pair<int, int>> cadeia;
  std::vector<int> namesa;
  for (const QJsonValue& v : m.value(QLatin1String("mesa")).toArray()) {
    int a = 0, b = 0;
    if (!lepedra(v, a, b)) continue;
    cadeia.emplace_back(a, b);
    namesa.push_back(regras::indicede(a, b));
  }

  // The table is put back without a sound: every tile back on the table area, then dealt.
  d.montacasas();
  pedrafocada = nullptr;
  for (int s = 1; s <= 4; ++s) {
    d.jogador[s]->hide();
    d.jogador[s]->npedras = 0;
  }
  d.regra_ = regras::rodada{};
  d.viewmao_ = true;
  QWidget* area = d.areamesa();
  d.ordemmesa_.assign(d.pedra.begin(), d.pedra.begin() + d.totalpedras);
  for (int k = 0; k < d.totalpedras; ++k) {
    tpedradomino* t = d.pedra[k];
    t->mudapai(area);
    t->setaberta(false);
    t->dono = -1;
    t->move(d.sorteia(0, d.mesa->width() - 61), d.sorteia(0, d.mesa->height() - 61));
  }
  if (n_ == 3) d.pedra[0]->hide(); else d.pedra[0]->show();
  reparte(mao, pedras, namesa, true);

  // The chain is laid again from the double six outwards. On each side the tiles go in their
  // order; between the sides any order the rules would have laid the same way: with both ends
  // alike a tile goes to the ponta1 side, so a ponta2 tile waits until the ends differ.
  const auto c = std::find(namesa.begin(), namesa.end(), regras::carroca6);
  if (c != namesa.end()) {
    const int centro = static_cast<int>(c - namesa.begin());
    const int l1 = centro, l2 = static_cast<int>(namesa.size()) - centro - 1;
    const auto p1 = [&](int i) { return i == 0 ? 6 : cadeia[static_cast<std::size_t>(centro - i)].first; };
    const auto p2 = [&](int j) { return j == 0 ? 6 : cadeia[static_cast<std::size_t>(centro + j)].second; };
    // Which (i, j) can be reached, and from where: 1 by a ponta1 tile, 2 by a ponta2 tile.
    std::vector<std::vector<int>> de(static_cast<std::size_t>(l1 + 1),
                                     std::vector<int>(static_cast<std::size_t>(l2 + 1), 0));
    de[0][0] = 3;
    for (int i = 0; i <= l1; ++i)
      for (int j = 0; j <= l2; ++j) {
        if (!de[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) continue;
        if (i < l1 && !de[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(j)])
          de[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(j)] = 1;
        if (j < l2 && p1(i) != p2(j) && !de[static_cast<std::size_t>(i)][static_cast<std::size_t>(j + 1)])
          de[static_cast<std::size_t>(i)][static_cast<std::size_t>(j + 1)] = 2;
      }
    std::vector<int> ordem;  // 1 or 2 per tile after the double six, last first
    for (int i = l1, j = l2; (i > 0 || j > 0) && de[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];) {
      const int por = de[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      ordem.push_back(por);
      if (por == 1) --i; else --j;
    }
    d.silencio_ = true;
    postas_.emplace_back(regras::carroca6, -1);
    d.jogapedra(d.pedra[regras::carroca6], -1);
    int i = 0, j = 0;
    for (auto it = ordem.rbegin(); it != ordem.rend(); ++it) {
      const int k = *it == 1 ? namesa[static_cast<std::size_t>(centro - ++i)]
                             : namesa[static_cast<std::size_t>(centro + ++j)];
      const int r = *it == 1 ? d.ponta1 : d.ponta2;
      postas_.emplace_back(k, r);
      d.jogapedra(d.pedra[k], r);
    }
    d.silencio_ = false;
  }
  d.Tag = 1;
  QJsonObject pontas{{"pontas", m.value(QLatin1String("pontas"))},
                     {"pedras", m.value(QLatin1String("pedras"))}};
  if (!confere(pontas))
    std::fprintf(stderr, "mesa remota: the table put back from the server's state differs from it\n");
  d.falapontas();
  vezde(vez_);
}

void tmesaremota::erro(const QJsonObject& m) {
  const QString e = m.value(QLatin1String("erro")).toString();
  if (e == QLatin1String("passa"))
    mplib::falar("rmpassa.wav");
  else if (e == QLatin1String("vez"))
    mplib::falar("rmvez.wav");
  else if (e == QLatin1String("ponta") || e == QLatin1String("pedra") ||
           e == QLatin1String("atrasado"))
    mplib::falar("rmrecusa.wav");
  else
    mplib::falar("rmerro.wav");
  // Nothing changed at the table: the turn is still the player's to play.
  if (vez_ == assento_ && !acabou_ && ligado_) dom_->suavez = true;
}

void tmesaremota::foradavez() {
  mplib::calaleitura();
  mplib::falar(ligado_ ? "rmvez.wav" : "rmcaiu.wav");
}

void tmesaremota::joga(tpedradomino* t, int ponta) {
  tdomino& d = *dom_;
  if (!ligado_ || vez_ != assento_ || acabou_ || !d.suavez) return foradavez();
  int lado = 0;
  int k = -1;
  if (t && t->dono == 1) {
    k = regras::indicede(t->valor1(), t->valor2());
    if (k >= 0 && d.regra_.dono(k) == 1) lado = d.regra_.lado(k, ponta);
  }
  d.suavez = false;
  if (lado == 0) {
    // Nothing of this tile fits: a pass, which the server refuses while another tile fits.
    envia_(QJsonObject{{"tipo", "passa"}, {"lance", static_cast<double>(lance_)}});
    return;
  }
  QJsonObject o{{"tipo", "joga"},
                {"pedra", escreve(t->valor1(), t->valor2())},
                {"lance", static_cast<double>(lance_)}};
  // The end is said when the tile fits two ends that differ; else the server finds it.
  if (d.ponta1 != d.ponta2 && ponta >= 0) o.insert(QLatin1String("ponta"), lado);
  envia_(o);
}
