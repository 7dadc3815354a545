// Putting a tile on the table, for the human and the computers alike.

#include <QScrollArea>
#include <algorithm>

#include "mesainterna.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

void tdomino::jogapedra(tpedradomino* t, int r) {
  if (edicao_ == edicao::zumbar) suavez = false;
  if (!t) return;
  const auto it = std::find(pedra.begin(), pedra.begin() + totalpedras, t);
  if (it == pedra.begin() + totalpedras) return;
  const int k = static_cast<int>(it - pedra.begin());
  acertaregra();
  // The rules decide before anything changes: a tile in a hand, the double six to open, and an
  // end it fits. A refused move leaves everything as it was.
  const int n1 = regra_.nolado(1);
  const bool abre = regra_.namesa() == 0;
  if (t->dono < 1 || t->dono > 4 || regra_.poe(k, r) != regras::recusa::nenhuma) return;
  const int l = abre ? 1 : regra_.nolado(1) != n1 ? 1 : 2;
  if (abre) {
    ponta2 = 6;
    ponta1 = 6;
    t->setvertical(true);
    t->move((mesa->width() - 24) / 2, 3);
  }

  ultima1 = t->valor1();
  ultima2 = t->valor2();
  jogador[t->dono]->npedras -= 1;

  if (!silencio_) {
    mplib::falarsempre("dom2.wav");
    if (edicao_ == edicao::zumbarino)
      mplib::esperafalando();
    else
      mplib::esperacalado();
  }

  // A played tile that holds the focus hands it to its seat panel, which says nothing. Left to
  // itself the focus would move on to the next tile of the hand, and that tile would read itself
  // aloud in the middle of the move.
  if (t->hasFocus()) jogador[t->dono]->setFocus(Qt::OtherFocusReason);
  // While the table is walked, a tile laid joins the walk at once.
  t->settabstop(!viewmao_);
  t->setaberta(true);
  t->mudapai(areamesa());
  ordemmesa_.erase(std::remove(ordemmesa_.begin(), ordemmesa_.end(), t), ordemmesa_.end());
  ordemmesa_.push_back(t);
  t->dono = 0;
  namesa = regra_.namesa();

  if (abre) {
    ajustaarea(areamesa());
    if (OnJogada) OnJogada(this);
    return;
  }
  int& n = l == 1 ? pedrames::ncasas1 : pedrames::ncasas2;
  const auto& casas = l == 1 ? pedrames::casas1 : pedrames::casas2;
  if (n >= static_cast<int>(casas.size())) {
    ponta1 = regra_.ponta1();
    ponta2 = regra_.ponta2();
    if (OnJogada) OnJogada(this);
    return;
  }
  n += 1;
  const pedrames::casa& s = casas[n - 1];
  t->setvertical(s.vertical);
  t->move(s.left, s.top);
  if (l == 1) {
    ordemmesa_.pop_back();
    ordemmesa_.push_front(t);
  }
  // The tile lies as the rules turned it on its place, and keeps that face.
  const regras::valores f = regra_.face(k);
  if (s.vertical)
    t->desenhavertical(f.v1, f.v2);
  else
    t->desenhahorizontal(f.v1, f.v2);
  ponta1 = regra_.ponta1();
  ponta2 = regra_.ponta2();
  ajustaarea(areamesa());
  if (OnJogada) OnJogada(this);
}
