// With a screen reader running the game leaves to it what it reads itself (the focused tile's
// values, list items, buttons), and a player that speaks words takes a whole sentence at once;
// without one, nothing changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

#include "apoio.h"
#include "leitortela.h"
#include "lista.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "roteiro.h"
#include "texto.h"
#include "udom.h"
#include "udom2.h"
#include "usec.h"

namespace {

using strings = std::vector<std::string>;

strings embutidos() {
  strings r;
  for (const auto& d : mplib::diario())
    if (d.t == mplib::registro::embutido) r.push_back(d.nome);
  return r;
}

class Leitor : public ::testing::TestWithParam<std::tuple<edicao, bool>> {
 protected:
  edicao ed() const { return std::get<0>(GetParam()); }
  bool leitor() const { return std::get<1>(GetParam()); }
  void SetUp() override {
    roteiro::preparasom(ed(), clipes.caminho("calaboca.$$$"));
    mplib::defineleitorativo(leitor());
  }
  void TearDown() override {
    mplib::defineleitorativo(false);
    mplib::reinicia();
  }
  apoio::pastaclipes clipes{1};
};

// Tab on a hand tile: the click and the values, or with a screen reader the click alone (the
// earlier edition, which speaks the values through the queue, then says nothing).
TEST_P(Leitor, PedraEmFoco) {
  Tfrmjogo j(ed());
  tdomino& d = *j.dom;
  ASSERT_TRUE(roteiro::mesadedois(j, "dardo", "bambu"));
  d.arrumamaos({"3-5 0-1", "6-6 1-2"});
  d.setviewmao(true);
  d.saida();
  mplib::esperacalado();
  d.jogador[1]->focamao();
  mplib::esperacalado();
  mplib::limpadiario();
  roteiro::tecla(&j, Qt::Key_Tab);
  mplib::esperacalado();
  roteiro::ate([] { return !mplib::embutidotocando(); });
  const strings fila = mplib::enfileirados();
  if (ed() == edicao::zumbar) {
    EXPECT_TRUE(fila.empty());
    EXPECT_EQ(embutidos(), leitor() ? strings{"dom5"} : (strings{"dom5", "p3", "pe", "p5"}));
  } else {
    EXPECT_TRUE(embutidos().empty());
    EXPECT_EQ(fila, leitor() ? strings{} : (strings{"3.wav", "e.wav", "5.wav"}));
  }
  j.hide();
}

// The lists' moves and the buttons' focus: the game says the item or the button only when no
// screen reader does; the questions themselves are always the game's.
TEST_P(Leitor, ListasEBotoes) {
  ambiente a;
  a.encerra = [] {};
  TForm1 f(ed(), std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate([&] { return f.label1->text() == "Quantos jogadores?"; }));
  mplib::esperacalado();
  EXPECT_EQ(roteiro::ouvidos(), (strings{"inic1.wav", "2n.wav"}));
  mplib::limpadiario();
  roteiro::tecla(&f, Qt::Key_Down);
  roteiro::tecla(&f, Qt::Key_Return);
  // Keys typed before the question began do not answer it: the name list is walked once heard.
  mplib::esperacalado();
  roteiro::tecla(&f, Qt::Key_Down);
  mplib::esperacalado();
  EXPECT_EQ(roteiro::enfileirados(),
            leitor() ? (strings{"inic2.wav", "bambu.wav"})
                     : (strings{"3n.wav", "inic2.wav", "bambu.wav", "dardo.wav"}));
  f.hide();

  TForm2 f2(ed());
  mplib::limpadiario();
  QTimer::singleShot(0, &f2, [&] {
    if (!roteiro::ativa(&f2)) return;
    mplib::esperacalado();
    roteiro::tecla(&f2, Qt::Key_Tab);
    mplib::esperacalado();
    roteiro::tecla(&f2, Qt::Key_Return);
  });
  EXPECT_EQ(f2.exec(), 2);
  mplib::esperacalado();
  EXPECT_EQ(roteiro::ouvidos(),
            leitor() ? strings{"jogarout.wav"} : (strings{"jogarout.wav", "sim.wav", "nao.wav"}));
}

INSTANTIATE_TEST_SUITE_P(
    Edicoes, Leitor,
    ::testing::Combine(::testing::Values(edicao::zumbar, edicao::zumbarino), ::testing::Bool()),
    [](const auto& i) {
      return std::string(std::get<0>(i.param) == edicao::zumbar ? "zumbar" : "zumbarino") +
             (std::get<1>(i.param) ? "ComLeitor" : "SemLeitor");
    });

// A player that speaks words: the clips queued behind the first word of a sentence start with
// it, in one utterance; an effect is never taken along, and is played on its own after it.
class falante : public mplib::tocador {
 public:
  std::vector<strings> ditos;
  bool abre(const std::string& a, std::string&) override {
    atual_ = a;
    return true;
  }
  bool toca(std::string&) override {
    ditos.push_back({atual_});
    falando_ = true;
    return true;
  }
  void para() override { falando_ = false; }
  bool tocando() override { return falando_; }
  bool junta(const std::string& n) override {
    const texto::fala* f = texto::falade(n);
    if (!falando_ || !f || f->efeito || texto::falade(ditos.back().front())->efeito) return false;
    ditos.back().push_back(n);
    return true;
  }
  void acaba() { falando_ = false; }

 private:
  std::string atual_;
  bool falando_ = false;
};

TEST(LeitorFila, UmaFraseUmaFala) {
  apoio::pastaclipes c{1};
  mplib::reinicia();
  auto p = std::make_unique<falante>();
  falante* f = p.get();
  mplib::usatocador(std::move(p));
  for (const char* n : {"namesaha.wav", "3.wav", "e.wav", "5.wav", "dom2.wav", "dardo.wav"})
    mplib::falar(n);
  EXPECT_EQ(f->ditos, (std::vector<strings>{{"namesaha.wav", "3.wav", "e.wav", "5.wav"}}));
  // Every clip of the utterance has started, and its words are on the status line.
  EXPECT_EQ(mplib::iniciados(), (strings{"namesaha.wav", "3.wav", "e.wav", "5.wav"}));
  EXPECT_EQ(texto::linha(), QString::fromUtf8("na mesa há três e cinco"));
  f->acaba();
  ASSERT_TRUE(roteiro::ate([&] { return f->ditos.size() == 2; }));
  f->acaba();
  ASSERT_TRUE(roteiro::ate([&] { return f->ditos.size() == 3; }));
  f->acaba();
  EXPECT_EQ(f->ditos.size(), 3u);
  EXPECT_EQ(f->ditos[1], strings{"dom2.wav"});
  EXPECT_EQ(f->ditos[2], strings{"dardo.wav"});
  mplib::reinicia();
}

// The screen reader's settings file gives the rate of its default voice, in its starting
// profile or else in its general part; the game's sentences take it, on the service's scale.
TEST(RitmoDoLeitor, DoArquivoDeConfiguracao) {
  struct caso {
    const char* nome;
    const char* json;
    std::optional<int> ritmo;
  };
  const caso casos[] = {
      {"the default profile", R"({"general": {}, "profiles": {"default": {"voices":
        {"default": {"established": false, "rate": 75}}}}})",
       52},
      {"the general part when the profile has none", R"({"general": {"voices":
        {"default": {"rate": 30.0}}}, "profiles": {"default": {"profile": ["Default", "default"]}}})",
       -38},
      {"the starting profile, not the default one", R"({"general": {"startingProfile":
        ["Depressa", "depressa"]}, "profiles": {"default": {"voices": {"default": {"rate": 50}}},
        "depressa": {"voices": {"default": {"rate": 99}}}}})",
       100},
      {"the middle of the scale", R"({"general": {"voices": {"default": {"rate": 50}}}})", 2},
      {"below the scale", R"({"general": {"voices": {"default": {"rate": -20}}}})", -98},
      {"above the scale", R"({"general": {"voices": {"default": {"rate": 400}}}})", 100},
      {"a fraction, cut toward zero", R"({"general": {"voices": {"default": {"rate": 10.3}}}})",
       -77},
      {"no rate at all", R"({"general": {"voices": {"default": {"family": {}}}}})", std::nullopt},
      {"a rate that is not a number", R"({"general": {"voices": {"default": {"rate": "fast"}}}})",
       std::nullopt},
      {"not JSON", "rate=75", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(mplib::ritmodoleitor(QByteArray(c.json)), c.ritmo);
  }
}

}  // namespace
