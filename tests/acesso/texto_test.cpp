// The words of the voice as text: the tables inside the program, the lines they make as the
// clips start, the status lines of the two windows and the history that F4 opens.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <set>

#include "apoio.h"
#include "historico.h"
#include "lista.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pessdomino.h"
#include "roteiro.h"
#include "texto.h"
#include "udom.h"
#include "udom2.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(Texto, CadaClipeTemSuasPalavras) {
  const std::set<std::string> efeitos = {"dom1.wav", "dom2.wav", "dom3.wav", "palmas.wav"};
  for (const std::string& c : nomes::catalogo()) {
    SCOPED_TRACE(c);
    const texto::fala* f = texto::falade(c);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->efeito, efeitos.count(c) == 1);
    EXPECT_EQ(f->palavras.isEmpty(), f->efeito);
  }
  // Spelled for the voice in the words table, shown as written.
  EXPECT_EQ(texto::falade("e.wav")->palavras, "e");
  EXPECT_EQ(texto::falade("3n.wav")->palavras, QString::fromUtf8("três"));
  EXPECT_EQ(texto::falade("inic1.wav")->palavras, "Quantos jogadores?");
  EXPECT_EQ(texto::falade("nada.wav"), nullptr);
}

// Each clip is (name, the voice was silent just before); the lines are the history after them.
TEST(Texto, FrasesEmLinhas) {
  struct caso {
    const char* nome;
    std::vector<std::pair<const char*, bool>> clipes;
    std::vector<const char*> linhas;
  };
  const std::vector<caso> casos = {
      {"as pontas",
       {{"namesaha.wav", true}, {"3.wav", false}, {"e.wav", false}, {"5.wav", false}},
       {"na mesa há três e cinco"}},
      {"cada nome abre a sua frase",
       {{"dardo.wav", true},
        {"tem.wav", false},
        {"7n.wav", false},
        {"pedras.wav", false},
        {"bambu.wav", false},
        {"tem.wav", false},
        {"1a.wav", false},
        {"pedra.wav", false}},
       {"dardo tem sete pedras", "bambu tem uma pedra"}},
      {"um efeito separa as jogadas",
       {{"dom2.wav", true},
        {"dardo.wav", true},
        {"namesa.wav", false},
        {"3.wav", false},
        {"e.wav", false},
        {"5.wav", false},
        {"dom2.wav", false},
        {"bambu.wav", true},
        {"boo.wav", false}},
       {"dardo na mesa três e cinco", "bambu passou"}},
      {"o vencedor e os vencedores",
       {{"dardo.wav", false},
        {"bateucom.wav", false},
        {"6.wav", false},
        {"e.wav", false},
        {"6.wav", false},
        {"vencedor.wav", false},
        {"dardo.wav", false},
        {"palmas.wav", false},
        {"dardo.wav", true},
        {"e.wav", false},
        {"bambu.wav", false}},
       {"dardo bateu com seis e seis", "vencedor dardo", "dardo e bambu"}},
      {"o silêncio ou um corte termina a linha",
       {{"3.wav", true}, {"e.wav", false}, {"5.wav", false}, {"4.wav", true}},
       {"três e cinco", "quatro"}},
      {"a pergunta da ponta",
       {{"qualpont.wav", true}, {"3.wav", false}, {"5.wav", false}},
       {"qual ponta? três cinco"}},
      {"a história guarda esta rodada e a anterior",
       {{"mexe1.wav", true},
        {"dardo.wav", true},
        {"mexe1.wav", true},
        {"bambu.wav", true},
        {"mexe1.wav", true},
        {"quati.wav", true}},
       {"embaralhando", "bambu", "embaralhando", "quati"}},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    texto::limpa();
    for (auto [n, s] : c.clipes) texto::iniciou(n, s);
    QStringList esperado;
    for (const char* l : c.linhas) esperado << QString::fromUtf8(l);
    EXPECT_EQ(texto::historico(), esperado);
    EXPECT_EQ(texto::linha(), esperado.back());
  }
  texto::limpa();
}

class Legenda : public ::testing::TestWithParam<edicao> {
 protected:
  void SetUp() override { roteiro::preparasom(GetParam(), clipes.caminho("calaboca.$$$")); }
  void TearDown() override {
    historico::janela()->hide();
    mplib::reinicia();
  }
  apoio::pastaclipes clipes{1};
};

// At the moment each clip starts, the status line already shows its words.
TEST_P(Legenda, LinhaDaJanelaDeJogoAoIniciarCadaClipe) {
  Tfrmjogo j(GetParam());
  tdomino& d = *j.dom;
  ASSERT_TRUE(roteiro::mesadedois(j, "dardo", "bambu"));
  auto* linha = j.findChild<tlinhafala*>("linhafala");
  ASSERT_NE(linha, nullptr);
  EXPECT_TRUE(linha->isVisible());
  d.arrumamaos({"3-5 0-1 2-4", "6-6 1-2"});
  d.saida();
  mplib::esperacalado();
  std::vector<std::pair<std::string, QString>> vistos;
  auto c = QObject::connect(texto::avisos(), &texto::aviso::linhamudou, [&] {
    vistos.emplace_back(mplib::iniciados().back(), linha->completa());
  });
  roteiro::tecla(&j, Qt::Key_F1);
  mplib::esperacalado();
  QObject::disconnect(c);
  const std::vector<std::pair<std::string, QString>> esperado = {
      {"namesaha.wav", QString::fromUtf8("na mesa há")},
      {"6.wav", QString::fromUtf8("na mesa há seis")},
      {"e.wav", QString::fromUtf8("na mesa há seis e")},
      {"6.wav", QString::fromUtf8("na mesa há seis e seis")}};
  EXPECT_EQ(vistos, esperado);
  EXPECT_EQ(linha->accessibleName(), QString::fromUtf8("na mesa há seis e seis"));
  j.hide();
}

TEST_P(Legenda, LinhaDaJanelaDeSelecao) {
  ambiente a;
  a.encerra = [] {};
  TForm1 f(GetParam(), std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  auto* linha = f.findChild<tlinhafala*>("linhafala");
  ASSERT_NE(linha, nullptr);
  ASSERT_TRUE(roteiro::ate([&] { return linha->completa() == "Quantos jogadores? dois"; }))
      << linha->completa().toStdString();
  roteiro::tecla(&f, Qt::Key_Down);
  ASSERT_TRUE(roteiro::ate([&] { return linha->completa() == QString::fromUtf8("três"); }))
      << linha->completa().toStdString();
  f.hide();
}

// A sentence longer than the status line shows its end, the newest words, with the ellipsis
// where its start is cut; the screen reader still gets it whole.
TEST(LinhaLonga, MostraAsPalavrasMaisNovas) {
  QWidget janela;
  auto* linha = new tlinhafala(&janela);
  linha->setGeometry(0, 0, 160, 20);
  janela.show();
  const QString frase = QString::fromUtf8(
      "dardo jogou três e cinco, na mesa há cinco e seis, bambu passou, pipoca jogou seis e dois");
  ASSERT_GT(linha->fontMetrics().horizontalAdvance(frase), linha->width());
  emit texto::avisos()->linhamudou(frase);
  const QString visto = linha->text();
  EXPECT_TRUE(visto.endsWith(QString::fromUtf8("seis e dois"))) << visto.toStdString();
  EXPECT_TRUE(visto.startsWith(QChar(0x2026))) << visto.toStdString();
  EXPECT_LE(linha->fontMetrics().horizontalAdvance(visto), linha->width());
  EXPECT_EQ(linha->completa(), frase);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(linha)->text(QAccessible::Name), frase);
  // Wider, it shows more of the same end.
  linha->resize(320, 20);
  EXPECT_TRUE(linha->text().endsWith(QString::fromUtf8("seis e dois"))) << linha->text().toStdString();
  EXPECT_GT(linha->text().size(), visto.size());
}

// What a screen reader reads as a window's own text when the window comes to the front: every
// shown label that labels nothing, with its words.
QStringList textosdajanela(QAccessibleInterface* i) {
  QStringList r;
  if (!i) return r;
  if (i->role() == QAccessible::StaticText && !i->state().invisible && i->relations().isEmpty())
    r << i->text(QAccessible::Name);
  for (int k = 0; k < i->childCount(); ++k) r << textosdajanela(i->child(k));
  return r;
}

// The status line is read as text, and never as part of its window: coming back to the front,
// the window would say its last sentence again.
TEST_P(Legenda, ALinhaNaoEOTextoDaJanela) {
  Tfrmjogo j(GetParam());
  tdomino& d = *j.dom;
  ASSERT_TRUE(roteiro::mesadedois(j, "dardo", "bambu"));
  d.arrumamaos({"3-5 0-1 2-4", "6-6 1-2"});
  d.saida();
  mplib::esperacalado();
  roteiro::tecla(&j, Qt::Key_F1);
  mplib::esperacalado();
  auto* linha = j.findChild<tlinhafala*>("linhafala");
  ASSERT_NE(linha, nullptr);
  const QString frase = QString::fromUtf8("na mesa há seis e seis");
  ASSERT_EQ(linha->completa(), frase);
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(linha);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->text(QAccessible::Name), frase);  // still there to be read
  EXPECT_FALSE(i->state().invisible);
  EXPECT_FALSE(textosdajanela(QAccessible::queryAccessibleInterface(&j)).contains(frase));
  j.hide();

  ambiente a;
  a.encerra = [] {};
  TForm1 f(GetParam(), std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate([] { return texto::linha() == "Quantos jogadores? dois"; }));
  const QStringList textos = textosdajanela(QAccessible::queryAccessibleInterface(&f));
  EXPECT_FALSE(textos.contains(QStringLiteral("Quantos jogadores? dois"))) << textos.join('|').toStdString();
  f.hide();
}

// F4 opens the history over the window with the caret on the newest line; the arrows walk back;
// Esc puts it away and the focus returns where it was.
TEST_P(Legenda, F4AbreOHistoricoEEscVolta) {
  ambiente a;
  a.encerra = [] {};
  TForm1 f(GetParam(), std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate([&] { return texto::linha() == "Quantos jogadores? dois"; }));
  roteiro::tecla(&f, Qt::Key_Return);
  mplib::esperacalado();
  ASSERT_TRUE(f.lstjog->hasFocus());
  roteiro::tecla(&f, historico::tecla);
  thistorico* h = historico::janela();
  ASSERT_TRUE(roteiro::ate([&] { return h->isVisible() && h->memo->hasFocus(); }));
  EXPECT_EQ(h->memo->toPlainText().split('\n'),
            (QStringList{"Quantos jogadores? dois", "Escolha seu jogador bambu"}));
  EXPECT_EQ(h->memo->textCursor().block().text(), "Escolha seu jogador bambu");
  roteiro::tecla(h, Qt::Key_Up);
  EXPECT_EQ(h->memo->textCursor().block().text(), "Quantos jogadores? dois");
  // The history says nothing itself: the voice is not interrupted or added to.
  EXPECT_TRUE(mplib::calado());
  roteiro::tecla(h, Qt::Key_Escape);
  ASSERT_TRUE(roteiro::ate([&] { return !h->isVisible() && f.lstjog->hasFocus(); }));
  // F4 there again opens it again, and F4 inside puts it away.
  roteiro::tecla(&f, historico::tecla);
  ASSERT_TRUE(roteiro::ate([&] { return h->isVisible(); }));
  roteiro::tecla(h, historico::tecla);
  ASSERT_TRUE(roteiro::ate([&] { return !h->isVisible() && f.lstjog->hasFocus(); }));
  f.hide();
}

INSTANTIATE_TEST_SUITE_P(Edicoes, Legenda, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const auto& i) {
                           return std::string(i.param == edicao::zumbar ? "zumbar" : "zumbarino");
                         });

}  // namespace
