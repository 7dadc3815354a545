/*
 * Sets up domino tables for tests and drives them in a repeatable way. The fixture fixes the
 * shuffle seed before each test and lifts it afterwards; cria must run before mostra, arruma or
 * pedra, which use the window and table it makes. The free functions then work on that table,
 * playing random moves or reporting layout faults as text.
 */
#include "apoiomesa.h"

#include <QTest>
#include <sstream>

#include "mplib.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

namespace apoiomesa {

// Tiles are numbered in rows by their lower value x, each 7 - x long: 3-5 skips 7 + 6 + 5 = 18 and
// adds 2, giving 20.
int indice(int a, int b) {
  if (a > b) std::swap(a, b);
  int k = 0;
  for (int x = 0; x < a; ++x) k += 7 - x;
  return k + (b - a);
}

std::string nome(const tpedradomino* t) {
  return std::to_string(t->valor1()) + "-" + std::to_string(t->valor2());
}

std::string mao(const tdomino& d, int seat) {
  std::string r;
  const tpessdomino* j = d.jogador[seat];
  for (int k = 0; k < j->npedras; ++k) {
    if (k) r += ' ';
    r += nome(j->pedra(k));
  }
  return r;
}

void mesateste::SetUp() {
  mplib::reinicia();
  mplib::usatocador(mplib::tocadorsemsom());
  tdomino::sementefixa(20261218);
}

void mesateste::TearDown() {
  // The window is the table's parent, so both pointers are cleared once it is destroyed.
  janela.reset();
  d = nullptr;
  tdomino::sementefixa(std::nullopt);
  pedrafocada = nullptr;
  mplib::reinicia();
}

void mesateste::cria(edicao e, int jogadores) {
  mplib::defineedicao(e);
  janela = std::make_unique<QWidget>();
  janela->resize(632, 453);
  d = new tdomino(janela.get(), e);
  d->jogadores = jogadores;
}

void mesateste::mostra() {
  janela->show();
  janela->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
}

void mesateste::arruma(const std::vector<std::string>& maos) {
  d->embaralha();
  for (std::size_t s = 0; s < maos.size(); ++s) {
    std::istringstream in(maos[s]);
    std::string p;
    while (in >> p) {
      // Values are read by position, so each must be one digit with one separator between.
      tpedradomino* t = pedra(p[0] - '0', p[2] - '0');
      t->dono = static_cast<int>(s) + 1;
      d->jogador[s + 1]->recebepedra(t);
    }
  }
  d->namesa = 0;
  d->ponta1 = -1;
  d->ponta2 = -1;
}

tpedradomino* mesateste::pedra(int a, int b) const { return d->pedra[indice(a, b)]; }

bool jogaaleatorio(tdomino& d, std::mt19937& g) {
  struct lance {
    tpedradomino* t;
    int r;
  };
  std::vector<lance> lances;
  for (int k = 0; k < d.totalpedras; ++k) {
    tpedradomino* t = d.pedra[k];
    if (t->dono < 1) continue;
    const auto tem = [t](int v) { return t->valor1() == v || t->valor2() == v; };
    // An empty table opens only with 6-6.
    if (d.namesa == 0) {
      if (t->valor1() == 6 && t->valor2() == 6) lances.push_back({t, -1});
      continue;
    }
    if (tem(d.ponta1) || tem(d.ponta2)) lances.push_back({t, -1});
    if (tem(d.ponta1)) lances.push_back({t, d.ponta1});
    if (tem(d.ponta2)) lances.push_back({t, d.ponta2});
  }
  // Must precede the draw, since size() - 1 would wrap around at zero.
  if (lances.empty()) return false;
  const lance l = lances[std::uniform_int_distribution<std::size_t>(0, lances.size() - 1)(g)];
  d.jogapedra(l.t, l.r);
  return true;
}

std::string sobrepostas(const tdomino& d) {
  std::ostringstream r;
  std::vector<const tpedradomino*> mesa;
  for (int k = 0; k < d.totalpedras; ++k)
    if (d.pedra[k]->dono == 0) mesa.push_back(d.pedra[k]);
  for (std::size_t i = 0; i < mesa.size(); ++i) {
    const QRect g = mesa[i]->geometry();
    // QRect's right() is left + width - 1, so a tile 15 wide at 480 ends at 494 and fits.
    if (g.left() < 0 || g.top() < 0 || g.right() >= 495 || g.bottom() >= 290)
      r << nome(mesa[i]) << " outside the table; ";
    for (std::size_t j = i + 1; j < mesa.size(); ++j)
      if (g.intersects(mesa[j]->geometry()))
        r << nome(mesa[i]) << " overlaps " << nome(mesa[j]) << "; ";
  }
  return r.str();
}

}  // namespace apoiomesa
