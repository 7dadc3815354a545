// The table component: creation, shuffle, deal, the switch between walking the hand and the
// table, and the Tab walk itself. Putting a tile down is in jogada.cpp; the round flow and the
// spoken reports in rodada.cpp and relatos.cpp.

#include "pedradomino.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "mesainterna.h"
#include "mplib.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

// Each shuffle and each deal draw their own seed from here: the clock, or a test's fixed seed.
regras::sementes fonte;

// The later edition waits until the queue is silent; the earlier one only while a clip plays.
void espera(edicao e) {
  if (e == edicao::zumbarino)
    mplib::esperafalando();
  else
    mplib::esperacalado();
}

// The table area, in the button-shadow colour. Painted by hand rather than through a palette of
// its own, which Qt would resolve again for every tile that moves onto it.
class fundomesa : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QApplication::palette().color(QPalette::Dark));
  }
};

}  // namespace

// The table area grows past the visible 490 x 290 only when a tile lies beyond it (slot 18 of
// the ponta2 path reaches x 495); then the scroll bars appear.
// Only the far edges count, since the area always starts at its top left corner; a tile has no
// empty geometry, but one would add nothing, as in a union of rectangles.
void ajustaarea(QWidget* area) {
  int direita = 0;
  int baixo = 0;
  for (QObject* o : area->children()) {
    if (!o->isWidgetType()) continue;
    const auto* w = static_cast<const QWidget*>(o);
    if (w->isHidden()) continue;
    const QRect& g = w->geometry();
    if (g.isNull()) continue;
    direita = std::max({direita, g.left(), g.right()});
    baixo = std::max({baixo, g.top(), g.bottom()});
  }
  area->setMinimumSize(direita + 1, baixo + 1);
}

tdomino::tdomino(QWidget* owner, edicao e) : QWidget(owner), edicao_(e) {
  viewmao_ = true;
  pedrafocada = nullptr;
  setGeometry(0, 0, 630, 430);

  totalpedras = 0;
  mesa = new QScrollArea(this);
  mesa->setFrameShape(QFrame::NoFrame);
  mesa->setFocusPolicy(Qt::NoFocus);
  mesa->setGeometry(70, 70, 490, 290);
  mesa->setWidgetResizable(true);
  auto* area = new fundomesa;
  area->setFocusPolicy(Qt::NoFocus);
  area->setAccessibleName(QStringLiteral("mesa"));
  mesa->setWidget(area);
  mesa->viewport()->setFocusPolicy(Qt::NoFocus);
  // The scroll area asks for touch panning on its viewport, and then Qt looks for gestures in
  // every event of every tile on the table, each move included. The table scrolls by keys and
  // by its scroll bars; nobody pans it with a finger.
  mesa->viewport()->ungrabGesture(Qt::PanGesture);
  mesa->show();

  ponta2 = -1;
  ponta1 = -1;
  namesa = 0;

  // The tiles in the rules' order of indices, lower values first.
  for (int a = 0; a <= 6; ++a) {
    for (int b = a; b <= 6; ++b) {
      auto* t = new tpedradomino(this, e);
      pedra[totalpedras] = t;
      t->OnClick = [t](tpedradomino* s) { t->repassaclique(s); };
      t->OnNewclick = [this](tpedradomino* s) { clicapedra(s); };
      t->setvalor1(a);
      t->setvalor2(b);
      t->move(10, 10);
      ++totalpedras;
    }
  }

  for (int s = 1; s <= 4; ++s) {
    auto* j = new tpessdomino(this);
    jogador[s] = j;
    j->setnumero(s);
    j->setregras(&partida_, &regra_);
    j->hide();
    j->setFocusPolicy(Qt::NoFocus);
  }
}

QWidget* tdomino::areamesa() const { return mesa->widget(); }

void tdomino::montacasas() { pedrames::montacasas(); }

void tdomino::embaralha() {
  if (edicao_ == edicao::zumbar) suavez = false;
  pedrafocada = nullptr;
  montacasas();
  mplib::falar("mexe1.wav");
  for (int s = 1; s <= 4; ++s) {
    jogador[s]->hide();
    jogador[s]->npedras = 0;
  }
  espera(edicao_);
  mplib::falarsempre("dom1.wav");
  semeia();
  regra_ = regras::rodada{};

  QWidget* area = areamesa();
  // Every tile comes back to the table area at its back, in index order.
  ordemmesa_.assign(pedra.begin(), pedra.begin() + totalpedras);
  const auto passo = [this, area] {
    for (int k = 0; k < totalpedras; ++k) {
      tpedradomino* t = pedra[k];
      t->mudapai(area);
      t->setaberta(false);
      t->dono = -1;
      const int top = sorteia(0, mesa->height() - 61);
      const int left = sorteia(0, mesa->width() - 61);
      t->move(left, top);
      // On screen each tile is seen landing and keys are answered between tiles. A table not
      // on screen has nothing to show, and the wait around the pass handles the events once
      // it is done.
      if (isVisible()) {
        t->repaint();
        QCoreApplication::processEvents();
      }
    }
  };
  if (edicao_ == edicao::zumbarino)
    mplib::animaenquantofala(passo);
  else
    mplib::animaatecalado(passo);
  ajustaarea(area);

  if (OnEmbaralhando) OnEmbaralhando(this);
}

void tdomino::distribui() {
  // The rules deal to 2, 3 or 4; any other count would reach past the four seats.
  if (jogadores < 2 || jogadores > 4) return;
  mplib::falar("mexe2.wav");
  int primeira = 0;
  if (jogadores == 3) {
    pedra[0]->hide();
    primeira = 1;
  } else {
    pedra[0]->show();
  }
  espera(edicao_);
  regra_ = regras::rodada::distribui(jogadores, fonte.proxima(), faces());
  for (int k = 0; k < totalpedras; ++k) pedra[k]->dono = regra_.dono(k);

  for (int s = 1; s <= jogadores; ++s) {
    mplib::falarsempre("dom3.wav");
    for (int k = primeira; k < totalpedras; ++k)
      if (pedra[k]->dono == s) jogador[s]->recebepedra(pedra[k]);
    espera(edicao_);
  }

  namesa = 0;
  ponta1 = -1;
  ponta2 = -1;
  mesa->show();
}

std::uint32_t tdomino::faces() const {
  std::uint32_t f = 0;
  for (int k = 0; k < totalpedras; ++k)
    if (pedra[k]->valor1() > pedra[k]->valor2()) f |= 1u << k;
  return f;
}

int tdomino::quemsai() {
  acertaregra();
  return regra_.quemsai();
}

void tdomino::acertaregra() {
  bool iguais = regra_.jogadores() > 0;
  for (int k = 0; iguais && k < totalpedras; ++k) iguais = pedra[k]->dono == regra_.dono(k);
  if (iguais || namesa != 0 || regra_.namesa() != 0) return;
  std::vector<std::vector<int>> maos;
  for (int s = 1; s <= 4; ++s) {
    std::vector<int> m;
    for (int k = 0; k < jogador[s]->npedras; ++k) {
      const tpedradomino* t = jogador[s]->pedra(k);
      if (!t || t->dono != s) continue;
      m.push_back(regras::indicede(t->valor1(), t->valor2()));
    }
    if (!m.empty()) maos.resize(static_cast<std::size_t>(s));
    if (s <= static_cast<int>(maos.size())) maos[static_cast<std::size_t>(s - 1)] = m;
  }
  try {
    regra_ = regras::rodada::arruma(
        std::clamp(std::max(jogadores, static_cast<int>(maos.size())), 2, 4), maos, faces());
  } catch (const std::invalid_argument&) {
    regra_ = regras::rodada{};
  }
}

void tdomino::setviewmao(bool v) {
  viewmao_ = v;
  int quero = 1;
  if (!v) {
    if (Tag == 1) mplib::falar("pedrames.wav");
    quero = 0;
  }
  for (int k = 0; k < totalpedras; ++k) pedra[k]->settabstop(pedra[k]->dono == quero);
  if (v && !fimdepartida) {
    jogador[1]->focamao();
    return;
  }
  for (int k = 0; k < totalpedras; ++k) {
    if (pedra[k]->tabstop()) {
      pedra[k]->setFocus(Qt::OtherFocusReason);
      if (!v) mesa->ensureWidgetVisible(pedra[k], 0, 0);
      return;
    }
  }
}

void tdomino::fechamao() {
  for (int k = 0; k < totalpedras; ++k)
    if (pedra[k]->dono == 1) pedra[k]->setaberta(false);
}

// Tab walks the hand left to right in deal order, or the chain from the ponta1 end through the
// double six to the ponta2 end, and wraps round; Shift+Tab walks back. From anywhere else (the
// seat panel after the hand prompt) it starts at the first tile, or the last going back.
bool tdomino::focusNextPrevChild(bool next) {
  std::vector<tpedradomino*> lista;
  if (viewmao_) {
    const tpessdomino* j = jogador[1];
    for (int k = 0; k < j->npedras; ++k)
      if (tpedradomino* t = j->pedra(k); t && t->tabstop() && t->isVisible()) lista.push_back(t);
  } else {
    for (tpedradomino* t : ordemmesa_)
      if (t->dono == 0 && t->tabstop() && t->isVisible()) lista.push_back(t);
  }
  // No tile to walk: nothing takes the focus. Qt asks here too when it hides the panel that
  // holds the focus (the seats at every shuffle); a hidden tile must not take it and read
  // itself aloud.
  if (lista.empty()) return true;
  const int n = static_cast<int>(lista.size());
  const auto it = std::find(lista.begin(), lista.end(), QApplication::focusWidget());
  int i = next ? 0 : n - 1;
  if (it != lista.end()) i = (static_cast<int>(it - lista.begin()) + (next ? 1 : n - 1)) % n;
  lista[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (!viewmao_) mesa->ensureWidgetVisible(lista[i], 0, 0);
  return true;
}

void tdomino::sementefixa(std::optional<std::uint32_t> s) {
  fonte = s ? regras::sementes(*s) : regras::sementes();
}

// The shuffle's scatter takes the next seed; the deal takes the one after it.
void tdomino::semeia() { gerador_.seed(fonte.proxima()); }

int tdomino::sorteia(int de, int ate) {
  return std::uniform_int_distribution<int>(de, ate)(gerador_);
}

std::string tdomino::confere() const {
  std::ostringstream erro;
  int namesa0 = 0;
  for (int k = 0; k < totalpedras; ++k) {
    const tpedradomino* t = pedra[k];
    if (t->dono == 0) {
      ++namesa0;
      if (t->parentWidget() != areamesa())
        erro << "tile " << k << " is played but not on the table; ";
    }
  }
  if (namesa != namesa0)
    erro << "namesa " << namesa << " but " << namesa0 << " tiles on the table; ";
  if (namesa == 0 && (ponta1 != -1 || ponta2 != -1))
    erro << "ends " << ponta1 << " and " << ponta2 << " with no tile on the table; ";
  if (namesa > 0 && (ponta1 < 0 || ponta1 > 6 || ponta2 < 0 || ponta2 > 6))
    erro << "ends " << ponta1 << " and " << ponta2 << " with tiles on the table; ";
  for (int s = 1; s <= std::min(jogadores, 4); ++s) {
    const tpessdomino* j = jogador[s];
    int donos = 0;
    for (int k = 0; k < totalpedras; ++k)
      if (pedra[k]->dono == s) {
        ++donos;
        if (pedra[k]->parentWidget() != j)
          erro << "tile " << k << " of seat " << s << " is elsewhere; ";
      }
    int filhos = 0;
    for (QObject* o : j->children())
      if (qobject_cast<tpedradomino*>(o)) ++filhos;
    if (j->npedras != donos || j->npedras != filhos)
      erro << "seat " << s << " npedras " << j->npedras << ", " << donos << " tiles owned, "
           << filhos << " in the panel; ";
  }
  // The fields follow the rules' round once it is dealt.
  if (regra_.jogadores() > 0) {
    for (int k = 0; k < totalpedras; ++k)
      if (pedra[k]->dono != regra_.dono(k))
        erro << "tile " << k << " owned by " << pedra[k]->dono << " but by " << regra_.dono(k)
             << " in the rules; ";
    if (namesa != regra_.namesa() || ponta1 != regra_.ponta1() || ponta2 != regra_.ponta2())
      erro << "the table shows " << namesa << " tiles and ends " << ponta1 << " and " << ponta2
           << ", the rules " << regra_.namesa() << ", " << regra_.ponta1() << " and "
           << regra_.ponta2() << "; ";
    if (const std::string e = regra_.confere(); !e.empty()) erro << "the rules: " << e << "; ";
  }
  std::string r = erro.str();
  if (r.size() >= 2) r.resize(r.size() - 2);
  return r;
}
