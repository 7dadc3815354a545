#include "pedras.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "embutidos.h"
#include "mplib.h"

tpedradomino* pedrafocada = nullptr;

namespace {

constexpr int largura = 24;  // of an upright tile; a lying tile swaps the two
constexpr int altura = 58;

// A pip: the top left corner of its 6 x 6 box.
struct ponto {
  int x;
  int y;
};

// The pips of one half, by pattern row: odd values, 2 or more, 4 or more, 6.
struct metade {
  ponto impar;
  std::array<ponto, 2> dois;
  std::array<ponto, 2> quatro;
  std::array<ponto, 2> seis;
};

constexpr metade vsuperior{
    {9, 12}, {{{3, 3}, {15, 21}}}, {{{3, 21}, {15, 3}}}, {{{3, 12}, {15, 12}}}};
constexpr metade vinferior{
    {9, 40}, {{{3, 49}, {15, 31}}}, {{{3, 31}, {15, 49}}}, {{{3, 40}, {15, 40}}}};
constexpr metade hesquerda{
    {12, 9}, {{{3, 3}, {21, 15}}}, {{{3, 15}, {21, 3}}}, {{{12, 3}, {12, 15}}}};
constexpr metade hdireita{
    {40, 9}, {{{31, 15}, {49, 3}}}, {{{31, 3}, {49, 15}}}, {{{40, 3}, {40, 15}}}};

// A 6 x 6 disc filling its box but for the four corner pixels, laid row by row so that it
// covers exactly its box whatever the rasteriser does with curves.
void pinta(QPainter& p, ponto c, const QColor& tinta) {
  p.fillRect(QRect(c.x + 1, c.y, 4, 1), tinta);
  p.fillRect(QRect(c.x, c.y + 1, 6, 4), tinta);
  p.fillRect(QRect(c.x + 1, c.y + 5, 4, 1), tinta);
}

void pintavalor(QPainter& p, const metade& m, int v, const QColor& tinta) {
  if (v % 2 == 1) pinta(p, m.impar, tinta);
  if (v >= 2)
    for (ponto c : m.dois) pinta(p, c, tinta);
  if (v >= 4)
    for (ponto c : m.quatro) pinta(p, c, tinta);
  if (v == 6)
    for (ponto c : m.seis) pinta(p, c, tinta);
}

}  // namespace

// The black background is the first thing every paint lays down; a palette of the tile's own
// would only make each change of parent dearer.
tpedradomino::tpedradomino(QWidget* owner, edicao e) : QWidget(owner), edicao_(e) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(10, 10, largura, altura);
}

bool tpedradomino::tabstop() const { return (focusPolicy() & Qt::TabFocus) != 0; }

// Without ClickFocus Qt leaves the focus alone on the press, so a click reaches the table's
// handler before the tile takes the focus, as the mouse path expects.
void tpedradomino::settabstop(bool t) { setFocusPolicy(t ? Qt::TabFocus : Qt::NoFocus); }

void tpedradomino::mudapai(QWidget* pai) {
  if (parentWidget() == pai) return;
  const bool escondida = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
  setParent(pai);
  // Qt hides the tile only when its new parent is on screen; under a parent not yet shown it
  // stays shown, and Qt shows it with that parent, so a show() then would only cost an event.
  if (!escondida && isHidden()) show();
}

void tpedradomino::setvertical(bool v) {
  vertical_ = v;
  resize(v ? largura : altura, v ? altura : largura);
  // The back first, then the face when it is up: one paint shows the result of both.
  desenha(aberta_ ? (v ? face::vertical : face::horizontal) : face::verso);
}

void tpedradomino::setaberta(bool a) {
  aberta_ = a;
  redesenha();
}

void tpedradomino::redesenha() {
  desenha(!aberta_ ? face::verso : vertical_ ? face::vertical : face::horizontal);
}

void tpedradomino::desenhavertical(int a, int b) {
  valor1_ = a;
  valor2_ = b;
  desenha(face::vertical);
}

void tpedradomino::desenhahorizontal(int a, int b) {
  valor1_ = a;
  valor2_ = b;
  desenha(face::horizontal);
}

void tpedradomino::desenhaverso() { desenha(face::verso); }

// The picture is decided when a drawing is asked for, with the values and the focus of that
// moment; repaints of the platform show the same picture, so setting a value alone changes
// nothing on screen and a table tile does not turn blue by itself. The paint itself waits for
// the next pass of the event loop (every wait for the voice makes one), so the three drawings
// of a dealt tile cost one paint; where the picture must change at once, repaint() follows.
void tpedradomino::desenha(face f) {
  face_ = f;
  desenho1_ = valor1_;
  desenho2_ = valor2_;
  azul_ = hasFocus();
  update();
}

void tpedradomino::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(rect(), Qt::black);
  if (face_ == face::verso) return;
  const QColor tinta = azul_ ? QColor(0, 0, 255) : QColor(255, 255, 255);
  if (face_ == face::vertical) {
    p.fillRect(QRect(0, 29, width(), 1), tinta);
    pintavalor(p, vsuperior, desenho1_, tinta);
    pintavalor(p, vinferior, desenho2_, tinta);
  } else {
    p.fillRect(QRect(29, 0, 1, height()), tinta);
    pintavalor(p, hesquerda, desenho1_, tinta);
    pintavalor(p, hdireita, desenho2_, tinta);
  }
}

void tpedradomino::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  if (!aberta_) return;
  if (dono == 1) {
    pedrafocada = this;
    // Blue before the click holds the thread.
    redesenha();
    repaint();
  }
  if (edicao_ == edicao::zumbarino) {
    mplib::falaragora(std::to_string(valor1_) + ".wav");
    mplib::falar("e.wav");
    mplib::falar(std::to_string(valor2_) + ".wav");
    return;
  }
  tocarecurso("dom5", 0);
  if (!Mute) falavalores(1);
}

void tpedradomino::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (dono == 1) redesenha();
}

// "p" and the value: p3 for 3.
static std::string somvalor(int v) {
  std::string nome = "p";
  nome += std::to_string(v);
  return nome;
}

void tpedradomino::falavalores(int flag) {
  tocarecurso(somvalor(valor1_), 0);
  tocarecurso("pe", 0);
  tocarecurso(somvalor(valor2_), flag);
}

// Flag 1 returns at once and lets the sound play on; 0 returns when it has ended.
void tpedradomino::tocarecurso(const std::string& nome, int flag) {
  const QByteArray wav = embutido(QString::fromStdString(nome));
  if (wav.isEmpty()) return;
  mplib::tocaembutido(nome, wav, (flag & 1) == 0);
}

void tpedradomino::repassaclique(tpedradomino*) {
  if (OnNewclick) OnNewclick(this);
}

void tpedradomino::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) {
    QWidget::mouseReleaseEvent(e);
    return;
  }
  if (OnClick) OnClick(this);
  setFocus(Qt::MouseFocusReason);
}

// Enter is not consumed: the game window acts on it as well.
void tpedradomino::keyPressEvent(QKeyEvent* e) {
  const bool entra = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (entra && edicao_ == edicao::zumbar && OnDblClick) OnDblClick(this);
  QWidget::keyPressEvent(e);
}
