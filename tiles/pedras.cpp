#include "pedras.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "embutidos.h"
#include "leitortela.h"
#include "mplib.h"
#include "pedraacessivel.h"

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

// The focus mark: a yellow ring two pixels wide just inside the tile's edge, which stays black,
// so the ring meets black on both sides (about 19.6:1) and the black edge meets the seat panel
// and the table area around the tile (about 18:1 and 8:1). Outside the ring lie only the divider's
// two end pixels, which the edge covers; the pips lie wholly inside it.
void pintamarca(QPainter& p, const QRect& r) {
  const QColor amarelo(255, 255, 0);
  const int w = r.width(), h = r.height();
  p.fillRect(QRect(0, 0, w, 1), Qt::black);
  p.fillRect(QRect(0, h - 1, w, 1), Qt::black);
  p.fillRect(QRect(0, 0, 1, h), Qt::black);
  p.fillRect(QRect(w - 1, 0, 1, h), Qt::black);
  p.fillRect(QRect(1, 1, w - 2, 2), amarelo);
  p.fillRect(QRect(1, h - 3, w - 2, 2), amarelo);
  p.fillRect(QRect(1, 1, 2, h - 2), amarelo);
  p.fillRect(QRect(w - 3, 1, 2, h - 2), amarelo);
}

}  // namespace

// The black background is the first thing every paint lays down; a palette of the tile's own
// would only make each change of parent dearer.
tpedradomino::tpedradomino(QWidget* owner, edicao e) : QWidget(owner), edicao_(e) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(10, 10, largura, altura);
  pedraacessivel::instala();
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
  desenha();
}

void tpedradomino::setaberta(bool a) {
  aberta_ = a;
  redesenha();
}

void tpedradomino::redesenha() { desenha(); }

void tpedradomino::desenhavertical(int a, int b) {
  valor1_ = a;
  valor2_ = b;
  desenha();
}

void tpedradomino::desenhahorizontal(int a, int b) {
  valor1_ = a;
  valor2_ = b;
  desenha();
}

void tpedradomino::desenhaverso() { desenha(); }

// Every paint draws as redesenha does, from the fields and the focus of that moment, so a
// repaint of the platform shows the tile as it is now. A drawing only asks for a paint, which
// waits for the next pass of the event loop (every wait for the voice makes one): the three
// drawings of a dealt tile cost one paint, and setting a value alone asks for none.
void tpedradomino::desenha() {
  update();
  pedraacessivel::mudou(this);
}

void tpedradomino::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(rect(), Qt::black);
  const bool foco = hasFocus();
  if (aberta_) {
    // The focused tile's blue is light enough to stand 5.7:1 on the black face (pure blue
    // stands only 2.4:1) and dark enough to stand 3.4:1 beside the yellow ring.
    const QColor tinta = foco ? QColor(64, 128, 255) : QColor(255, 255, 255);
    if (vertical_) {
      p.fillRect(QRect(0, 29, width(), 1), tinta);
      pintavalor(p, vsuperior, valor1_, tinta);
      pintavalor(p, vinferior, valor2_, tinta);
    } else {
      p.fillRect(QRect(29, 0, 1, height()), tinta);
      pintavalor(p, hesquerda, valor1_, tinta);
      pintavalor(p, hdireita, valor2_, tinta);
    }
  }
  if (foco) pintamarca(p, rect());
}

void tpedradomino::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // The focus mark on every tile, face up or down, in the hand or on the table, and the blue
  // ink on a face-up one.
  repaint();
  if (!aberta_) return;
  if (dono == 1) pedrafocada = this;
  if (edicao_ == edicao::zumbarino) {
    // A screen reader reads the values itself.
    if (mplib::leitorativo()) return;
    mplib::falaleitura({std::to_string(valor1_) + ".wav", "e.wav",
                        std::to_string(valor2_) + ".wav"});
    return;
  }
  // The sounds are gathered and handed over at once: the read-out plays while the event loop
  // goes on, and a newer focus cuts it.
  leitura_.clear();
  montando_ = true;
  tocarecurso("dom5", 0);
  if (!Mute && !mplib::leitorativo()) falavalores(1);
  montando_ = false;
  if (!leitura_.empty()) mplib::le(std::move(leitura_));
  leitura_.clear();
}

// The mark leaves at once, so two tiles never look focused while the next one reads itself.
void tpedradomino::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  repaint();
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

// Flag 0: the next sound follows when this one has ended; 1: nothing follows it. Neither holds
// the caller. Within a focus read-out the sound joins the others; alone it plays at once.
void tpedradomino::tocarecurso(const std::string& nome, int flag) {
  const QByteArray wav = embutido(QString::fromStdString(nome));
  if (wav.isEmpty()) return;
  if (montando_) {
    leitura_.push_back({nome, wav});
    return;
  }
  (void)flag;
  mplib::le({{nome, wav}});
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
