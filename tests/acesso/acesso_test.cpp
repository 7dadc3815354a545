// What a screen reader learns of the game: names, roles and descriptions of the tiles, seats,
// lists and logs, the focus events that Tab sends, and the window titles, in both editions.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include "apoio.h"
#include "lista.h"
#include "mplib.h"
#include "pedraacessivel.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "regras.h"
#include "roteiro.h"
#include "udom.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

// Readable failures: the text rather than its bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Qt tells a screen reader of a focus change right after the control's focus-in event, and the
// offscreen platform has no screen reader to tell; so the name is read, through Qt's
// accessibility, at the focus-in event itself: what the screen reader would have been given.
struct evento {
  QObject* objeto;
  QString nome;
  QAccessible::Role papel;
};

class vigia : public QObject {
 public:
  std::vector<evento> focos;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && o->isWidgetType()) {
      QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
      focos.push_back(
          {o, i ? i->text(QAccessible::Name) : QString(), i ? i->role() : QAccessible::NoRole});
    }
    return false;
  }
};

QAccessibleInterface* de(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
QString nome(QObject* o) { return de(o)->text(QAccessible::Name); }
QString descricao(QObject* o) { return de(o)->text(QAccessible::Description); }

tpedradomino* pedrade(const tdomino& d, int a, int b) {
  for (tpedradomino* t : d.pedra)
    if ((t->valor1() == a && t->valor2() == b) || (t->valor1() == b && t->valor2() == a)) return t;
  return nullptr;
}

class Acesso : public ::testing::TestWithParam<edicao> {
 protected:
  void SetUp() override {
    roteiro::preparasom(GetParam(), clipes.caminho("calaboca.$$$"));
    qApp->installEventFilter(&v);
  }
  void TearDown() override {
    qApp->removeEventFilter(&v);
    mplib::reinicia();
  }
  std::vector<evento> focos() const { return v.focos; }
  // The control that Qt's accessibility says holds the focus in window w.
  static QObject* focado(QWidget* w) {
    QAccessibleInterface* i = de(w)->focusChild();
    return i ? i->object() : nullptr;
  }
  vigia v;
  apoio::pastaclipes clipes{1};
};

TEST_P(Acesso, PedrasDizemValoresELugar) {
  Tfrmjogo j(GetParam());
  tdomino& d = *j.dom;
  d.jogadores = 2;
  d.jogador[1]->nome = "dardo";
  d.jogador[2]->nome = "bambu";
  d.arrumamaos({"3-5 0-0 4-6", "6-6 1-2"});
  d.saida();
  mplib::esperacalado();
  struct caso {
    int a, b;
    const char* nome;
    const char* lugar;
  };
  const caso casos[] = {
      {3, 5, "três e cinco", "sua mão"},
      {0, 0, "zero e zero", "sua mão"},
      {4, 6, "quatro e seis", "sua mão"},
      {6, 6, "seis e seis", "mesa"},
      {1, 2, "pedra virada", "mão de um adversário"},  // an opponent's tile shows no values
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    tpedradomino* t = pedrade(d, c.a, c.b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(nome(t), QString::fromUtf8(c.nome));
    EXPECT_EQ(descricao(t), QString::fromUtf8(c.lugar));
    EXPECT_EQ(de(t)->role(), QAccessible::ListItem);
    EXPECT_TRUE(de(t)->state().focusable);
  }
  // Turned face down at the end of a match: the name no longer gives the values.
  d.fechamao();
  EXPECT_EQ(nome(pedrade(d, 3, 5)), "pedra virada");
}

// A tile whose values change while it holds the focus (turned face down as the match ends, or
// laid on the table the other way round) tells the screen reader its new name at once, so that
// what is read of the focus is never the old values.
TEST_P(Acesso, APedraEmFocoAnunciaONovoNome) {
  std::vector<std::pair<QObject*, QString>> ditos;
  pedraacessivel::escuta([&](QAccessibleEvent* e) {
    if (e->type() == QAccessible::NameChanged)
      ditos.emplace_back(e->object(), de(e->object())->text(QAccessible::Name));
  });
  struct fim {
    ~fim() { pedraacessivel::escuta(nullptr); }
  } semescuta;
  Tfrmjogo j(GetParam());
  tdomino& d = *j.dom;
  ASSERT_TRUE(roteiro::mesadedois(j, "dardo", "bambu"));
  d.arrumamaos({"3-5 0-1 2-4", "6-6 1-2"});
  d.saida();
  d.setviewmao(true);
  mplib::esperacalado();
  tpedradomino* t = pedrade(d, 3, 5);
  t->setFocus();
  mplib::esperacalado();
  ASSERT_TRUE(t->hasFocus());
  struct caso {
    const char* nome;
    std::function<void()> muda;
    const char* novo;
  };
  const caso casos[] = {
      {"drawn the other way round", [t] { t->desenhahorizontal(5, 3); }, "cinco e três"},
      {"turned face down", [&d] { d.fechamao(); }, "pedra virada"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ditos.clear();
    c.muda();
    ASSERT_TRUE(t->hasFocus());
    EXPECT_EQ(nome(t), QString::fromUtf8(c.novo));
    bool disse = false;
    for (const auto& [o, n] : ditos)
      if (o == t) disse = disse || n == QString::fromUtf8(c.novo);
    EXPECT_TRUE(disse) << "the new name was not told";
  }
  j.hide();
}

TEST_P(Acesso, AssentoNomeadoPorJogadorEPontos) {
  Tfrmjogo j(GetParam());
  tpessdomino* s = j.dom->jogador[1];
  s->nome = "dardo";
  // The points are the rules': the match the table holds, scored round by round.
  regras::partida m(2);
  for (auto [p, esperado] : {std::pair{0, "dardo, 0 pontos"}, std::pair{1, "dardo, 1 ponto"},
                             std::pair{3, "dardo, 3 pontos"}}) {
    while (m.pontosdoassento(1) < p) ASSERT_TRUE(m.marca(1, 1));
    j.dom->setpartida(m);
    EXPECT_EQ(nome(s), esperado);
  }
  EXPECT_EQ(de(s)->role(), QAccessible::List);
  EXPECT_EQ(descricao(s), QString::fromUtf8("sua mão"));
  EXPECT_EQ(descricao(j.dom->jogador[2]), QString::fromUtf8("adversário"));
}

// The tooltip's two lines are drawn as two lines.
TEST_P(Acesso, DicaDoAssentoEmDuasLinhas) {
  Tfrmjogo j(GetParam());
  tpessdomino* s = j.dom->jogador[1];
  s->nome = "dardo";
  regras::partida m(2);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.marca(1, 1));
  j.dom->setpartida(m);
  QLabel uma(QStringLiteral("dardo 3 pontos."));
  QLabel dica(s->toolTip());
  EXPECT_GT(dica.sizeHint().height(), uma.sizeHint().height() * 3 / 2);
  EXPECT_LT(dica.sizeHint().width(), uma.sizeHint().width());
}

// Tab walks the hand and every focus event carries the tile's values already: the name never
// changes after the focus has arrived.
TEST_P(Acesso, TabDaOFocoJaComONome) {
  Tfrmjogo j(GetParam());
  tdomino& d = *j.dom;
  ASSERT_TRUE(roteiro::mesadedois(j, "dardo", "bambu"));
  d.arrumamaos({"3-5 0-1 2-4", "6-6 1-2"});
  d.setviewmao(true);
  d.saida();
  mplib::esperacalado();
  d.jogador[1]->focamao();
  EXPECT_EQ(focado(&j), d.jogador[1]);
  v.focos.clear();
  const char* esperados[] = {"três e cinco", "zero e um", "dois e quatro", "zero e um"};
  for (int k : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
    roteiro::tecla(&j, k);
    ASSERT_FALSE(focos().empty());
    const evento e = focos().back();
    EXPECT_EQ(focado(&j), e.objeto);
    EXPECT_EQ(nome(e.objeto), e.nome) << "the name changed after the focus arrived";
  }
  const std::vector<evento> f = focos();
  ASSERT_EQ(f.size(), 4u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(f[i].nome, QString::fromUtf8(esperados[i])) << i;
    EXPECT_EQ(f[i].papel, QAccessible::ListItem);
  }
  j.hide();
}

TEST_P(Acesso, JanelasTemTitulo) {
  TForm1 f1(GetParam(), ambiente{});
  Tfrmjogo j(GetParam());
  TForm2 f2(GetParam());
  TForm3 f3;
  for (QWidget* w : std::initializer_list<QWidget*>{&f1, &j, &f2, &f3}) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(w->windowTitle().trimmed().isEmpty());
    EXPECT_EQ(nome(w), w->windowTitle());
  }
  if (GetParam() == edicao::zumbar) {
    EXPECT_EQ(f1.windowTitle(), "Zumbarel - escolha dos jogadores");
    EXPECT_EQ(j.windowTitle(), "Zumbarel - mesa de jogo");
    EXPECT_EQ(f2.windowTitle(), "Zumbarel - fim da partida");
  }
}

// The lists carry their question as their name, set before the focus reaches them.
TEST_P(Acesso, ListasNomeadasPelaPergunta) {
  ambiente a;
  a.encerra = [] {};
  TForm1 f(GetParam(), std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate(roteiro::perguntasoou));
  EXPECT_EQ(nome(f.lstnum), "Quantos jogadores?");
  EXPECT_EQ(de(f.lstnum)->role(), QAccessible::List);
  // The label is the list's buddy, so its relation points at the list shown.
  EXPECT_EQ(f.label1->buddy(), f.lstnum);
  v.focos.clear();
  roteiro::tecla(&f, Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return f.lstjog->hasFocus(); }));
  bool viu = false;
  for (const evento& e : focos()) {
    if (e.objeto != f.lstjog) continue;
    viu = true;
    EXPECT_EQ(e.nome, "Escolha seu jogador");
  }
  EXPECT_TRUE(viu);
  EXPECT_EQ(f.label1->buddy(), f.lstjog);
  f.hide();
}

TEST_P(Acesso, ListaDaPontaNomeadaPelaPergunta) {
  Tfrmjogo j(GetParam());
  EXPECT_EQ(nome(j.lstqual), "Qual ponta?");
  EXPECT_EQ(de(j.lstqual)->role(), QAccessible::List);
}

// Once the end is chosen, the hidden list leaves no item that says it has the focus or is shown:
// the hand takes the focus alone.
TEST_P(Acesso, AListaDaPontaEscondidaNaoFicaComOFoco) {
  Tfrmjogo j(GetParam());
  tdomino& d = *j.dom;
  j.Tag = 1;
  d.jogadores = 4;
  const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
  for (int i = 1; i <= 4; ++i) d.jogador[i]->nome = nomes[i];
  j.show();
  ASSERT_TRUE(roteiro::ativa(&j));
  // Seat 2 opens with the double six, seats 3 and 4 answer 6-3 and 6-5: 3-5 fits both ends.
  d.arrumamaos({"3-5 0-6 1-6 2-6 4-6 0-0 1-1", "6-6 0-1 0-2 0-3 0-4 0-5 1-2",
                "3-6 1-3 1-4 1-5 2-2 2-3 2-4", "5-6 2-5 3-3 3-4 4-4 4-5 5-5"});
  d.saida();
  d.setviewmao(true);
  mplib::esperacalado();
  tpedradomino* t = pedrade(d, 3, 5);
  t->setFocus();
  mplib::esperacalado();
  roteiro::tecla(&j, Qt::Key_Return);
  ASSERT_TRUE(j.lstqual->isVisible());
  mplib::esperacalado();
  // While it is up, its current item is the focused one.
  ASSERT_GT(de(j.lstqual)->childCount(), 0);
  EXPECT_TRUE(de(j.lstqual)->child(0)->state().focused);
  roteiro::tecla(&j, Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return !j.lstqual->isVisible() && mplib::calado(); }));
  ASSERT_EQ(t->dono, 0) << "the end choice made no move";
  QAccessibleInterface* lista = de(j.lstqual);
  for (int i = 0; i < lista->childCount(); ++i) {
    SCOPED_TRACE(i);
    const QAccessible::State s = lista->child(i)->state();
    EXPECT_FALSE(s.focused) << lista->child(i)->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(s.invisible) << lista->child(i)->text(QAccessible::Name).toStdString();
  }
  EXPECT_TRUE(d.isAncestorOf(QApplication::focusWidget()));
  j.hide();
}

// The logs are tab stops: Tab reaches them, the focus event names them, and the arrows walk the
// lines with a caret a screen reader follows.
TEST_P(Acesso, PlacaresAlcancadosComTab) {
  const QStringList log = {"Partida 1", "dardo bateu.", "bambu: 1"};
  TForm3 f3;
  mostralog(f3.Memo1, log);
  f3.show();
  ASSERT_TRUE(roteiro::ativa(&f3));
  ASSERT_TRUE(f3.cmdok->hasFocus());
  v.focos.clear();
  roteiro::tecla(&f3, Qt::Key_Tab);
  EXPECT_TRUE(f3.Memo1->hasFocus());
  ASSERT_FALSE(focos().empty());
  EXPECT_EQ(focos().back().objeto, f3.Memo1);
  EXPECT_EQ(focos().back().nome, "placar");
  QAccessibleTextInterface* texto = de(f3.Memo1)->textInterface();
  ASSERT_NE(texto, nullptr);
  // The line at the caret is what a screen reader reads; the arrows walk the log's lines.
  auto linha = [&] {
    int de = 0, ate = 0;
    return texto->textAtOffset(texto->cursorPosition(), QAccessible::LineBoundary, &de, &ate)
        .trimmed();
  };
  EXPECT_EQ(linha(), "Partida 1");
  roteiro::tecla(&f3, Qt::Key_Down);
  EXPECT_EQ(linha(), "dardo bateu.");
  f3.hide();

  TForm2 f2(GetParam());
  mostralog(f2.Memo1, log);
  QTimer::singleShot(0, &f2, [&] {
    if (!roteiro::ativa(&f2)) return;
    roteiro::tecla(&f2, Qt::Key_Tab);
    roteiro::tecla(&f2, Qt::Key_Tab);
    EXPECT_TRUE(f2.Memo1->hasFocus());
    EXPECT_EQ(nome(f2.Memo1), "placar da partida");
    roteiro::tecla(&f2, Qt::Key_Escape);
  });
  EXPECT_EQ(f2.exec(), 2);
}

INSTANTIATE_TEST_SUITE_P(Edicoes, Acesso, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const auto& i) {
                           return std::string(i.param == edicao::zumbar ? "zumbar" : "zumbarino");
                         });

}  // namespace
