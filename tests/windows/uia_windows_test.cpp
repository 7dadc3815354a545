// What a Windows screen reader sees of the game, read for real under wine: the game window's UI
// Automation tree, walked by a helper process from the window's handle with the flat client
// calls, must hold the tiles, the seats and the lists with the names, roles and places they have
// on Linux.

#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "apoio.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "roteiro.h"
#include "udom.h"
#include "udom2.h"

namespace {

// Qt's UI Automation lives in the windows platform; the offscreen one has none. Set before
// anything makes the application object.
const bool plataforma = qputenv("QT_QPA_PLATFORM", "windows");
// Wine 8 deadlocks when a reader navigates into the children of a window whose elements live in
// a single-threaded apartment (the game's thread waits on wine's provider thread, which waits on
// the game's thread). In the multithreaded apartment wine calls the elements directly, while
// the game's thread waits for it; this is wine's limitation, not Windows'.
const HRESULT apartamento = CoInitializeEx(nullptr, COINIT_MULTITHREADED);

constexpr int tipolista = 50008, tipoitem = 50007, tipojanela = 50032;  // UIA control types

// One element as the reader gets it.
struct elemento {
  int tipo = 0;
  QString nome;
  QString lugar;  // the description, or the help text where the description is missing
  int profundidade = 0;
};

void PrintTo(const elemento& e, std::ostream* os) {
  *os << std::string(static_cast<std::size_t>(e.profundidade) * 2, ' ') << e.tipo << " \""
      << e.nome.toStdString() << "\" (" << e.lugar.toStdString() << ")";
}

// Read by the helper from a process of its own, as a reader reads it, while the game goes on
// handling its events: its elements answer on its own thread.
std::vector<elemento> arvore(QWidget* w) {
  QProcess p;
  p.start(QStringLiteral(ARVOREUIA), {QString::number(static_cast<qulonglong>(w->winId()))});
  EXPECT_TRUE(p.waitForStarted(20000)) << p.errorString().toStdString();
  QElapsedTimer t;
  t.start();
  while (p.state() != QProcess::NotRunning && t.elapsed() < 60000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    p.waitForFinished(10);
  }
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(5000);
    ADD_FAILURE() << "the tree was not read within 60 s";
    return {};
  }
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<elemento> v;
  for (const QByteArray& l : p.readAllStandardOutput().split('\n')) {
    QByteArray linha = l;
    if (linha.endsWith('\r')) linha.chop(1);
    const QList<QByteArray> c = linha.split('\t');
    if (c.size() < 3) continue;
    v.push_back({c[1].toInt(), QString::fromUtf8(c[2]),
                 c.size() > 3 ? QString::fromUtf8(c[3]) : QString(), c[0].toInt()});
  }
  return v;
}

// The element of that type and name, and of that place unless lugar is null.
const elemento* com(const std::vector<elemento>& v, int tipo, const QString& nome,
                    const QString& lugar = QString()) {
  for (const elemento& e : v)
    if (e.tipo == tipo && e.nome == nome && (lugar.isNull() || e.lugar == lugar)) return &e;
  return nullptr;
}

std::string mostra(const std::vector<elemento>& v) {
  std::string s;
  for (const elemento& e : v) {
    std::ostringstream o;
    PrintTo(e, &o);
    s += o.str() + "\n";
  }
  return s;
}

class arvoreuia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plataforma);
    ASSERT_TRUE(SUCCEEDED(apartamento));
    apoio::aplicacao();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
    roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
  }
  void TearDown() override { mplib::reinicia(); }
  apoio::pastaclipes clipes{1};
};

TEST_F(arvoreuia, MesaComPedrasEAssentos) {
  Tfrmjogo j(edicao::zumbar);
  tdomino& d = *j.dom;
  ASSERT_TRUE(roteiro::mesadedois(j, "dardo", "bambu"));
  d.arrumamaos({"3-5 0-0 4-6", "6-6 1-2"});
  d.setviewmao(true);
  d.saida();
  mplib::esperacalado();
  QApplication::processEvents();

  const std::vector<elemento> v = arvore(&j);
  ASSERT_FALSE(v.empty());
  SCOPED_TRACE("the tree:\n" + mostra(v));
  EXPECT_EQ(v.front().tipo, tipojanela);
  EXPECT_EQ(v.front().nome, QStringLiteral("Zumbarel - mesa de jogo"));
  struct caso {
    int tipo;
    const char* nome;
    const char* lugar;
  };
  const caso casos[] = {
      {tipoitem, "três e cinco", "sua mão"},
      {tipoitem, "zero e zero", "sua mão"},
      {tipoitem, "quatro e seis", "sua mão"},
      {tipoitem, "seis e seis", "mesa"},
      {tipoitem, "pedra virada", "mão de um adversário"},
      {tipolista, "dardo, 0 pontos", "sua mão"},
      {tipolista, "bambu, 0 pontos", "adversário"},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    const elemento* e = com(v, c.tipo, QString::fromUtf8(c.nome), QString::fromUtf8(c.lugar));
    ASSERT_NE(e, nullptr) << "not in the tree";
    EXPECT_GT(e->profundidade, 0);
  }
  j.hide();
}

// The lists of the opening questions carry their question as their name.
TEST_F(arvoreuia, ListasNomeadasPelaPergunta) {
  ambiente a;
  a.encerra = [] {};
  TForm1 f(edicao::zumbar, std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate([&] { return f.label1->text() == "Quantos jogadores?"; }));
  const std::vector<elemento> v = arvore(&f);
  SCOPED_TRACE("the tree:\n" + mostra(v));
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front().nome, QStringLiteral("Zumbarel - escolha dos jogadores"));
  const elemento* lista = com(v, tipolista, QStringLiteral("Quantos jogadores?"));
  ASSERT_NE(lista, nullptr);
  // Its items are the numbers, inside it.
  for (const char* n : {"2", "3", "4"}) {
    const elemento* i = com(v, tipoitem, QString::fromLatin1(n));
    ASSERT_NE(i, nullptr) << n;
    EXPECT_EQ(i->profundidade, lista->profundidade + 1);
  }
  f.hide();
}

}  // namespace
