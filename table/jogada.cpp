// Putting a tile on the table, for the human and the computers alike.

#include <QScrollArea>
#include <algorithm>

#include "mesainterna.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

bool carroca6(const tpedradomino* t) { return t->valor1() == 6 && t->valor2() == 6; }

bool tem(const tpedradomino* t, int v) { return t->valor1() == v || t->valor2() == v; }

// The side a tile goes to on ends a and b, 0 when it fits nowhere or the end asked for is not
// open or not on the tile. With both ends alike the ponta1 side is taken.
int lado(const tpedradomino* t, int r, int a, int b) {
  if (r == -1) return tem(t, a) ? 1 : tem(t, b) ? 2 : 0;
  if (r != a && r != b) return 0;
  if (!tem(t, r)) return 0;
  return r == a ? 1 : 2;
}

}  // namespace

void tdomino::jogapedra(tpedradomino* t, int r) {
  if (edicao_ == edicao::zumbar) suavez = false;
  if (!t || t->dono < 1 || t->dono > 4) return;
  const bool abre = namesa == 0;
  if (abre && !carroca6(t)) return;
  // The side is decided before anything changes, so that a refused opening leaves the ends at
  // -1 like any other refused move.
  const int l = abre ? lado(t, r, 6, 6) : lado(t, r, ponta1, ponta2);
  if (l == 0) return;
  if (abre) {
    ponta2 = 6;
    ponta1 = 6;
    t->setvertical(true);
    t->move((mesa->width() - 24) / 2, 3);
  }

  ultima1 = t->valor1();
  ultima2 = t->valor2();
  jogador[t->dono]->npedras -= 1;

  mplib::falarsempre("dom2.wav");
  if (edicao_ == edicao::zumbarino)
    mplib::esperafalando();
  else
    mplib::esperacalado();

  for (int i = 1; i <= std::min(jogadores, 4); ++i) {
    tpessdomino* j = jogador[i];
    if (j->njogadas + 1 >= static_cast<int>(j->jogadas.size())) continue;
    j->njogadas += 1;
    j->jogadas[j->njogadas] = {t->valor1(), t->valor2()};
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
  namesa += 1;

  if (l == 1 && carroca6(t)) {
    ajustaarea(areamesa());
    if (OnJogada) OnJogada(this);
    return;
  }
  int& n = l == 1 ? pedrames::ncasas1 : pedrames::ncasas2;
  const auto& casas = l == 1 ? pedrames::casas1 : pedrames::casas2;
  int& ponta = l == 1 ? ponta1 : ponta2;
  if (n >= static_cast<int>(casas.size())) {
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
  const int m = ponta;
  const int o = t->valor1() == m ? t->valor2() : t->valor1();
  const int a = s.ordem == 1 ? m : o;
  const int b = s.ordem == 1 ? o : m;
  if (s.vertical)
    t->desenhavertical(a, b);
  else
    t->desenhahorizontal(a, b);
  ponta = t->valor1() == m ? t->valor2() : t->valor1();
  ajustaarea(areamesa());
  if (OnJogada) OnJogada(this);
}
