// The tile control: its pictures checked pixel by pixel, its focus colour and read-out, the
// click relay and Enter.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "apoio.h"
#include "mplib.h"
#include "pedras.h"
#include "pixels.h"

namespace {

// A pip box (X1, Y1)-(X2, Y2), right and bottom excluded, as the drawing tables give it.
struct caixa {
  int x1, y1, x2, y2;
};

// The boxes one value draws on one half: rows odd, 2 or more, 4 or more, 6.
struct linhas {
  caixa impar;
  std::array<caixa, 2> dois, quatro, seis;
};

const linhas topo{{9, 12, 15, 18},
                  {{{3, 3, 9, 9}, {15, 21, 21, 27}}},
                  {{{3, 21, 9, 27}, {15, 3, 21, 9}}},
                  {{{3, 12, 9, 18}, {15, 12, 21, 18}}}};
const linhas baixo{{9, 40, 15, 46},
                   {{{3, 49, 9, 55}, {15, 31, 21, 37}}},
                   {{{3, 31, 9, 37}, {15, 49, 21, 55}}},
                   {{{3, 40, 9, 46}, {15, 40, 21, 46}}}};
const linhas esquerda{{12, 9, 18, 15},
                      {{{3, 3, 9, 9}, {21, 15, 27, 21}}},
                      {{{3, 15, 9, 21}, {21, 3, 27, 9}}},
                      {{{12, 3, 18, 9}, {12, 15, 18, 21}}}};
const linhas direita{{40, 9, 46, 15},
                     {{{31, 15, 37, 21}, {49, 3, 55, 9}}},
                     {{{31, 3, 37, 9}, {49, 15, 55, 21}}},
                     {{{40, 3, 46, 9}, {40, 15, 46, 21}}}};

std::vector<caixa> caixas(const linhas& l, int v) {
  std::vector<caixa> r;
  if (v % 2 == 1) r.push_back(l.impar);
  if (v >= 2) r.insert(r.end(), l.dois.begin(), l.dois.end());
  if (v >= 4) r.insert(r.end(), l.quatro.begin(), l.quatro.end());
  if (v == 6) r.insert(r.end(), l.seis.begin(), l.seis.end());
  return r;
}

// What the face must look like: '#' ink, '.' black. A pip is its 6 x 6 box without the four
// corner pixels; the divider is a one-pixel line whose end point lies past the edge.
std::vector<std::string> esperado(bool vertical, int a, int b) {
  const int w = vertical ? 24 : 58, h = vertical ? 58 : 24;
  std::vector<std::string> r(h, std::string(w, '.'));
  if (vertical)
    r[29] = std::string(w, '#');
  else
    for (auto& l : r) l[29] = '#';
  std::vector<caixa> cs = caixas(vertical ? topo : esquerda, a);
  for (caixa c : caixas(vertical ? baixo : direita, b)) cs.push_back(c);
  for (caixa c : cs) {
    EXPECT_EQ(c.x2 - c.x1, 6);
    EXPECT_EQ(c.y2 - c.y1, 6);
    for (int y = c.y1; y < c.y2; ++y)
      for (int x = c.x1; x < c.x2; ++x) {
        const bool canto = (x == c.x1 || x == c.x2 - 1) && (y == c.y1 || y == c.y2 - 1);
        if (!canto) r[y][x] = '#';
      }
  }
  return r;
}

// The focus mark over a picture: the outer row of pixels black, the two inside it yellow ('Y').
std::vector<std::string> commarca(std::vector<std::string> r) {
  const int h = static_cast<int>(r.size()), w = static_cast<int>(r[0].size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int borda = std::min({x, y, w - 1 - x, h - 1 - y});
      if (borda == 0) r[y][x] = '.';
      if (borda == 1 || borda == 2) r[y][x] = 'Y';
    }
  return r;
}

// A picture as rows of text: '#' the given ink, '.' black, 'Y' yellow, '?' anything else.
std::vector<std::string> comotexto(const QImage& im, QRgb tinta) {
  std::vector<std::string> r(im.height(), std::string(im.width(), '?'));
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const QRgb p = im.pixel(x, y) & 0xffffff;
      if (p == (tinta & 0xffffff)) r[y][x] = '#';
      if (p == 0) r[y][x] = '.';
      if (p == 0xffff00) r[y][x] = 'Y';
    }
  return r;
}

// The picture a paint of the tile makes now.
std::vector<std::string> retrato(QWidget& w, QRgb tinta) { return comotexto(w.grab().toImage(), tinta); }

// What the screen shows of a tile, without painting it again.
std::vector<std::string> natela(QWidget& w, QRgb tinta) {
  return comotexto(apoio::natela(&w), tinta);
}

std::string junta(const std::vector<std::string>& linhas) {
  std::string s = "\n";
  for (const auto& l : linhas) s += l + "\n";
  return s;
}

const QRgb branco = qRgb(255, 255, 255);
const QRgb azul = qRgb(64, 128, 255);

struct face {
  bool vertical;
  int a, b;
};

class Face : public ::testing::TestWithParam<face> {};

TEST_P(Face, PipsAndDividerCoverExactlyTheirBoxes) {
  const face f = GetParam();
  tpedradomino t(nullptr);
  t.setaberta(true);
  t.setvertical(f.vertical);
  if (f.vertical)
    t.desenhavertical(f.a, f.b);
  else
    t.desenhahorizontal(f.a, f.b);
  EXPECT_EQ(t.valor1(), f.a);
  EXPECT_EQ(t.valor2(), f.b);
  EXPECT_EQ(junta(retrato(t, branco)), junta(esperado(f.vertical, f.a, f.b)));
}

std::vector<face> todasasfaces() {
  std::vector<face> r;
  for (bool v : {true, false})
    for (int a = 0; a <= 6; ++a)
      for (int b = 0; b <= 6; ++b) r.push_back({v, a, b});
  return r;
}

INSTANTIATE_TEST_SUITE_P(Valores, Face, ::testing::ValuesIn(todasasfaces()),
                         [](const ::testing::TestParamInfo<face>& i) {
                           return std::string(i.param.vertical ? "vertical_" : "horizontal_") +
                                  std::to_string(i.param.a) + "_" + std::to_string(i.param.b);
                         });

int tinta(const std::vector<std::string>& r) {
  int n = 0;
  for (const auto& l : r)
    for (char c : l) n += c == '#';
  return n;
}

TEST(Pedra, NewTileIsFaceDownUprightUndealtAtTenTen) {
  QWidget dono;
  tpedradomino t(&dono);
  EXPECT_FALSE(t.aberta());
  EXPECT_TRUE(t.vertical());
  EXPECT_EQ(t.dono, -1);
  EXPECT_EQ(t.geometry(), QRect(10, 10, 24, 58));
  EXPECT_FALSE(t.tabstop());
  const auto r = retrato(t, branco);
  EXPECT_EQ(junta(r), junta(std::vector<std::string>(58, std::string(24, '.'))));
}

TEST(Pedra, DoubleBlankShowsOnlyTheDividerAndDoubleSixTwelvePips) {
  tpedradomino t(nullptr);
  t.setaberta(true);
  t.desenhavertical(0, 0);
  EXPECT_EQ(tinta(retrato(t, branco)), 24);
  t.desenhavertical(6, 6);
  EXPECT_EQ(tinta(retrato(t, branco)), 24 + 12 * 32);
}

// Counts the paints a widget receives.
class contapinturas : public QObject {
 public:
  int n = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    n += e->type() == QEvent::Paint;
    return false;
  }
};

TEST(Pedra, SettingValuesAloneDoesNotRedrawButTheNextPaintShowsThem) {
  QWidget janela;
  janela.resize(80, 80);
  auto* t = new tpedradomino(&janela);
  t->setvalor1(3);
  t->setvalor2(5);
  t->setaberta(true);
  janela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
  QCoreApplication::processEvents();
  ASSERT_EQ(junta(natela(*t, branco)), junta(esperado(true, 3, 5)));
  contapinturas pinturas;
  t->installEventFilter(&pinturas);
  t->setvalor1(6);
  t->setvalor2(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(pinturas.n, 0);
  EXPECT_EQ(junta(natela(*t, branco)), junta(esperado(true, 3, 5)));
  // A repaint of the platform draws from the fields, as redesenha does.
  t->repaint();
  EXPECT_EQ(pinturas.n, 1);
  EXPECT_EQ(junta(natela(*t, branco)), junta(esperado(true, 6, 1)));
  t->setvalor1(2);
  t->redesenha();
  QCoreApplication::processEvents();
  EXPECT_EQ(junta(natela(*t, branco)), junta(esperado(true, 2, 1)));
}

TEST(Pedra, DrawingStoresTheValuesInDrawnOrder) {
  tpedradomino t(nullptr);
  t.setvalor1(3);
  t.setvalor2(5);
  t.desenhavertical(5, 3);
  EXPECT_EQ(t.valor1(), 5);
  EXPECT_EQ(t.valor2(), 3);
}

TEST(Pedra, TurningAFaceDownTileMakesItLieBlack) {
  tpedradomino t(nullptr);
  t.setvalor1(2);
  t.setvalor2(4);
  t.setvertical(false);
  EXPECT_EQ(t.size(), QSize(58, 24));
  EXPECT_EQ(junta(retrato(t, branco)), junta(std::vector<std::string>(24, std::string(58, '.'))));
  t.setaberta(true);
  EXPECT_EQ(junta(retrato(t, branco)), junta(esperado(false, 2, 4)));
  t.setvertical(true);
  EXPECT_EQ(t.size(), QSize(24, 58));
  EXPECT_EQ(junta(retrato(t, branco)), junta(esperado(true, 2, 4)));
  // Any paint after it shows the tile as its fields give it, face up.
  t.desenhaverso();
  EXPECT_EQ(junta(retrato(t, branco)), junta(esperado(true, 2, 4)));
  t.setaberta(false);
  EXPECT_EQ(tinta(retrato(t, branco)), 0);
}

TEST(Pedra, MovingKeepsAHiddenTileHidden) {
  QWidget a, b;
  tpedradomino t(&a);
  t.hide();
  t.mudapai(&b);
  EXPECT_EQ(t.parentWidget(), &b);
  EXPECT_TRUE(t.isHidden());
  tpedradomino u(&a);
  u.mudapai(&b);
  b.show();
  EXPECT_TRUE(u.isVisible());
}

// A shown, active window holding tiles, with the voice reset to a device-less player.
class Foco : public ::testing::Test {
 protected:
  void SetUp() override {
    mplib::reinicia();
    mplib::defineedicao(edicao::zumbar);
    mplib::usatocador(mplib::tocadorsemsom());
    pedrafocada = nullptr;
  }
  void TearDown() override {
    janela.reset();
    pedrafocada = nullptr;
    mplib::reinicia();
  }

  tpedradomino* cria(edicao e, int a, int b, int dono, int x) {
    if (!janela) janela = std::make_unique<QWidget>();
    auto* t = new tpedradomino(janela.get(), e);
    t->setvalor1(a);
    t->setvalor2(b);
    t->dono = dono;
    t->setaberta(true);
    // Not a tab stop, so that showing the window does not focus it already.
    t->settabstop(false);
    t->move(x, 1);
    return t;
  }
  void mostra() {
    janela->resize(300, 80);
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
  }
  // The read-out is handed over at once; this waits for it to end.
  static void esperaleitura() {
    QElapsedTimer t;
    t.start();
    while (mplib::embutidotocando() && t.elapsed() < 5000) QTest::qWait(5);
  }
  static std::vector<std::string> embutidos() {
    std::vector<std::string> r;
    for (const auto& d : mplib::diario())
      if (d.t == mplib::registro::embutido) r.push_back(d.nome);
    return r;
  }

  std::unique_ptr<QWidget> janela;
};

TEST_F(Foco, HandTileTurnsBlueIsRememberedAndReadsItsValues) {
  tpedradomino* t = cria(edicao::zumbar, 3, 5, 1, 10);
  tpedradomino* u = cria(edicao::zumbar, 1, 2, 1, 50);
  u->Mute = true;
  mostra();
  mplib::limpadiario();
  t->setFocus();
  EXPECT_TRUE(t->hasFocus());
  EXPECT_EQ(pedrafocada, t);
  EXPECT_EQ(junta(natela(*t, azul)), junta(commarca(esperado(true, 3, 5))));
  // The focus is back with the caller while the click still sounds.
  EXPECT_TRUE(mplib::embutidotocando());
  EXPECT_EQ(embutidos(), std::vector<std::string>{"dom5"});
  esperaleitura();
  EXPECT_EQ(embutidos(), (std::vector<std::string>{"dom5", "p3", "pe", "p5"}));
  EXPECT_TRUE(mplib::enfileirados().empty());

  mplib::limpadiario();
  u->setFocus();
  esperaleitura();
  EXPECT_EQ(junta(natela(*t, branco)), junta(esperado(true, 3, 5)));
  EXPECT_EQ(junta(natela(*u, azul)), junta(commarca(esperado(true, 1, 2))));
  EXPECT_EQ(pedrafocada, u);
  EXPECT_EQ(embutidos(), std::vector<std::string>{"dom5"});
}

TEST_F(Foco, TableTileReadsItsValuesShowsTheFocusAndIsNotRemembered) {
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "upright" : "lying");
    tpedradomino* t = cria(edicao::zumbar, 6, 4, 0, 10);
    tpedradomino* u = cria(edicao::zumbar, 2, 3, 0, 80);
    t->setvertical(vertical);
    mostra();
    mplib::limpadiario();
    t->setFocus();
    EXPECT_TRUE(t->hasFocus());
    EXPECT_EQ(pedrafocada, nullptr);
    esperaleitura();
    EXPECT_EQ(embutidos(), (std::vector<std::string>{"dom5", "p6", "pe", "p4"}));
    const auto focada = junta(commarca(esperado(vertical, 6, 4)));
    EXPECT_EQ(junta(natela(*t, azul)), focada);
    // A repaint draws as redesenha does: blue, with the mark, while the focus stays.
    t->repaint();
    EXPECT_EQ(junta(natela(*t, azul)), focada);
    u->setFocus();
    EXPECT_EQ(junta(natela(*t, branco)), junta(esperado(vertical, 6, 4)));
    janela.reset();
  }
}

TEST_F(Foco, ANewerFocusCutsTheOlderReadOut) {
  tpedradomino* t = cria(edicao::zumbar, 3, 5, 1, 10);
  tpedradomino* u = cria(edicao::zumbar, 1, 2, 1, 50);
  tpedradomino* v = cria(edicao::zumbar, 6, 6, 0, 90);
  mostra();
  mplib::limpadiario();
  t->setFocus();
  u->setFocus();
  QTest::qWait(230);  // into u's first value
  v->setFocus();
  esperaleitura();
  EXPECT_EQ(embutidos(),
            (std::vector<std::string>{"dom5", "dom5", "p1", "dom5", "p6", "pe", "p6"}));
}

// The focused tile's values are read from its ink: whatever the screen shows inside the yellow
// ring that is not the black face must be one blue, and stand at least 4.5:1 on that black.
TEST_F(Foco, FocusedInkIsABlueThatStandsOnTheBlackFace) {
  for (bool vertical : {true, false}) {
    SCOPED_TRACE(vertical ? "upright" : "lying");
    tpedradomino* t = cria(edicao::zumbar, 5, 6, 1, 10);
    t->setvertical(vertical);
    mostra();
    t->setFocus();
    QCoreApplication::processEvents();
    const QImage im = apoio::natela(t);
    std::set<QRgb> tintas;
    int n = 0;
    for (int y = 3; y < im.height() - 3; ++y)
      for (int x = 3; x < im.width() - 3; ++x) {
        const QRgb c = im.pixel(x, y) & 0xffffff;
        if (c == 0) continue;
        tintas.insert(c);
        ++n;
      }
    ASSERT_EQ(tintas.size(), 1u);
    EXPECT_EQ(n, 18 + 11 * 32);  // the divider inside the ring, and eleven pips
    const QRgb c = *tintas.begin();
    const double contraste = apoio::contraste(c, qRgb(0, 0, 0));
    EXPECT_GE(contraste, 4.5) << std::hex << c;
    // Still blue: blue is the strongest channel by far, and red the weakest.
    EXPECT_GE(qBlue(c) - qGreen(c), 96) << std::hex << c;
    EXPECT_LT(qRed(c), qGreen(c)) << std::hex << c;
    RecordProperty(vertical ? "contrast_upright" : "contrast_lying", std::to_string(contraste));
    janela.reset();
  }
}

TEST_F(Foco, FaceDownTileTakesTheFocusSilently) {
  tpedradomino* t = cria(edicao::zumbar, 2, 2, 1, 10);
  t->setaberta(false);
  mostra();
  mplib::limpadiario();
  t->setFocus();
  EXPECT_TRUE(t->hasFocus());
  EXPECT_EQ(pedrafocada, nullptr);
  EXPECT_TRUE(mplib::diario().empty());
  // Nothing is heard, but the mark shows where the focus is.
  EXPECT_EQ(junta(natela(*t, azul)), junta(commarca(std::vector<std::string>(58, std::string(24, '.')))));
}

TEST_F(Foco, EarlierEditionReadsThroughTheQueue) {
  apoio::pastaclipes clipes({"3.wav", "e.wav", "5.wav", "mexe1.wav"}, 200);
  mplib::reinicia();
  mplib::defineedicao(edicao::zumbarino);
  mplib::usatocador(mplib::tocadorsemsom());
  tpedradomino* t = cria(edicao::zumbarino, 3, 5, 1, 10);
  t->Mute = true;  // the earlier tile has no such switch
  tpedradomino* u = cria(edicao::zumbarino, 5, 3, 1, 50);
  mostra();
  mplib::falar("mexe1.wav");
  mplib::limpadiario();
  t->setFocus();
  EXPECT_EQ(pedrafocada, t);
  EXPECT_EQ(junta(natela(*t, azul)), junta(commarca(esperado(true, 3, 5))));
  EXPECT_TRUE(embutidos().empty());
  EXPECT_EQ(mplib::enfileirados(), (std::vector<std::string>{"3.wav", "e.wav", "5.wav"}));
  // falaragora drops what was playing: the read-out starts at once.
  EXPECT_EQ(mplib::iniciados(), std::vector<std::string>{"3.wav"});

  mplib::mudo = true;
  mplib::limpadiario();
  u->setFocus();
  EXPECT_TRUE(mplib::enfileirados().empty());
  mplib::mudo = false;
}

TEST_F(Foco, ClickRelaysFirstThenTakesTheFocus) {
  tpedradomino* t = cria(edicao::zumbar, 0, 1, 2, 10);
  t->setaberta(false);
  t->settabstop(false);
  tpedradomino* outra = cria(edicao::zumbar, 4, 4, 2, 50);
  outra->setaberta(false);
  mostra();
  outra->setFocus();
  std::vector<std::string> passos;
  t->OnClick = [t](tpedradomino* s) { t->repassaclique(s); };
  t->OnNewclick = [&](tpedradomino* s) {
    passos.push_back(s == t ? "newclick" : "other");
    passos.push_back(t->hasFocus() ? "focused" : "not focused");
  };
  QTest::mouseClick(t, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(passos, (std::vector<std::string>{"newclick", "not focused"}));
  EXPECT_TRUE(t->hasFocus());

  passos.clear();
  QTest::mouseClick(outra, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(passos.empty());
  EXPECT_TRUE(t->hasFocus());
}

// Records the keys that reach it, to show that Enter goes on past the tile.
class ouvinte : public QWidget {
 public:
  std::vector<int> teclas;

 protected:
  void keyPressEvent(QKeyEvent* e) override { teclas.push_back(e->key()); }
};

TEST(Tecla, EnterRaisesDoubleClickAndGoesOn) {
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    SCOPED_TRACE(e == edicao::zumbar ? "zumbar" : "zumbarino");
    mplib::reinicia();
    ouvinte pai;
    auto* t = new tpedradomino(&pai, e);
    t->settabstop(true);
    pai.resize(100, 100);
    pai.show();
    pai.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pai));
    t->setFocus();
    int duplos = 0;
    t->OnDblClick = [&](tpedradomino* s) { duplos += s == t; };
    QTest::keyClick(pai.windowHandle(), Qt::Key_Return);
    QTest::keyClick(pai.windowHandle(), Qt::Key_A);
    EXPECT_EQ(duplos, e == edicao::zumbar ? 1 : 0);
    EXPECT_EQ(pai.teclas, (std::vector<int>{Qt::Key_Return, Qt::Key_A}));
  }
  mplib::reinicia();
}

}  // namespace
