#include "pessdomino.h"

#include <QString>
#include <algorithm>

#include "assentoacessivel.h"
#include "mplib.h"
#include "pedras.h"
#include "regras.h"

tpessdomino::tpessdomino(QWidget* owner) : QWidget(owner) {
  setFocusPolicy(Qt::NoFocus);
  assentoacessivel::instala();
}

void tpessdomino::setnumero(int n) {
  numero_ = n;
  switch (n) {
    case 1:
      setGeometry(100, 360, 486, 60);
      break;
    case 2:
      setGeometry(100, 10, 486, 60);
      break;
    case 3:
      setGeometry(10, 70, 60, 266);
      break;
    case 4:
      setGeometry(560, 70, 60, 266);
      break;
    default:
      break;
  }
}

void tpessdomino::setpontos(int p) {
  pontos_ = p;
  // Qt breaks a tooltip's line at a line feed; a lone carriage return would join the two lines.
  setToolTip(QString::fromStdString(nome) + QChar(10) + QString::number(p) +
             (p == 1 ? QStringLiteral(" ponto.") : QStringLiteral(" pontos.")));
  venceu = p >= regras::pontosdapartida;
  assentoacessivel::mudou(this);
}

void tpessdomino::recebepedra(tpedradomino* t) {
  if (!t) return;
  ++npedras;
  const int k = npedras;
  t->mudapai(this);
  switch (numero_) {
    case 1:
    case 2:
      t->setaberta(numero_ == 1);
      t->setvertical(true);
      t->settabstop(numero_ == 1);
      t->move((k - 1) * (t->width() + 10) + 10, 1);
      t->dono = numero_;
      break;
    case 3:
    case 4:
      t->setaberta(false);
      t->setvertical(false);
      t->settabstop(false);
      t->move(1, (k - 1) * (t->height() + 5) + 5);
      t->dono = numero_;
      break;
    default:
      break;
  }
  show();
  t->redesenha();
}

void tpessdomino::focamao() {
  if (npedras <= 0) return;
  mplib::falar("pedrasao.wav");
  setFocus(Qt::OtherFocusReason);
}

// The hand is the panel's child tiles: Qt keeps children in the order they were added and drops
// one that moves to another parent, which is the hand order the game relies on.
tpedradomino* tpessdomino::pedra(int k) const {
  if (k < 0) return nullptr;
  for (QObject* o : children()) {
    if (auto* t = qobject_cast<tpedradomino*>(o)) {
      if (k == 0) return t;
      --k;
    }
  }
  return nullptr;
}

escolha::situacao tpessdomino::situacao() const {
  escolha::situacao s;
  s.mao.reserve(static_cast<std::size_t>(std::max(npedras, 0)));
  for (QObject* o : children()) {
    if (static_cast<int>(s.mao.size()) >= npedras) break;
    if (const auto* t = qobject_cast<const tpedradomino*>(o))
      s.mao.push_back({t->valor1(), t->valor2()});
  }
  s.jogadas.reserve(static_cast<std::size_t>(std::max(njogadas, 0)));
  const int n = std::min(njogadas, static_cast<int>(jogadas.size()) - 1);
  for (int i = 1; i <= n; ++i) s.jogadas.push_back({jogadas[i].first, jogadas[i].second});
  s.nome = nome;
  s.pontaescolhida = pontaescolhida;
  return s;
}

tpedradomino* tpessdomino::escolhepedra(int a, int b) {
  escolha::situacao s = situacao();
  const int i = escolha::escolhepedra(s, a, b);
  pontaescolhida = s.pontaescolhida;
  return i >= 0 ? pedra(i) : nullptr;
}

int tpessdomino::contajogadas(int v) const { return escolha::contajogadas(situacao(), v); }

int tpessdomino::somamao() const { return escolha::somamao(situacao()); }
