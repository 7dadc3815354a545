#include "pessdomino.h"

#include <QString>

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

void tpessdomino::setregras(const regras::partida* m, const regras::rodada* r) {
  partida_ = m;
  rodada_ = r;
}

int tpessdomino::pontos() const {
  if (!partida_ || numero_ < 1 || numero_ > regras::maxjogadores) return 0;
  return partida_->pontosdoassento(numero_);
}

bool tpessdomino::venceu() const {
  return partida_ && numero_ >= 1 && numero_ <= regras::maxjogadores && partida_->acabou() &&
         partida_->vencedora() == partida_->equipe(numero_);
}

bool tpessdomino::ehparceiro() const {
  return partida_ && numero_ != 1 && partida_->parceiro(1) == numero_;
}

void tpessdomino::mostrapontos() {
  const int p = pontos();
  // Qt breaks a tooltip's line at a line feed; a lone carriage return would join the two lines.
  setToolTip(QString::fromStdString(nome) + QChar(10) + QString::number(p) +
             (p == 1 ? QStringLiteral(" ponto.") : QStringLiteral(" pontos.")));
  assentoacessivel::mudou(this);
}

void tpessdomino::recebepedra(tpedradomino* t) {
  if (!t) return;
  ++npedras;
  const int k = npedras;
  t->mudapai(this);
  // Before the drawing below, which tells a screen reader where the tile now lies.
  t->doparceiro = ehparceiro();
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
  if (rodada_) escolha::le(s, *rodada_, numero_);
  s.nome = nome;
  s.pontaescolhida = pontaescolhida;
  return s;
}

// The choice names a tile of the rules' hand; the seat answers with that tile's widget.
tpedradomino* tpessdomino::escolhepedra(int a, int b) {
  escolha::situacao s = situacao();
  const int i = escolha::escolhepedra(s, a, b);
  pontaescolhida = s.pontaescolhida;
  if (i < 0 || !rodada_) return nullptr;
  const int k = rodada_->pedradamao(numero_, i);
  for (QObject* o : children())
    if (auto* t = qobject_cast<tpedradomino*>(o);
        t && regras::indicede(t->valor1(), t->valor2()) == k)
      return t;
  return nullptr;
}

int tpessdomino::contajogadas(int v) const { return rodada_ ? rodada_->contajogadas(v) : 0; }
