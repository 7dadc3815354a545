// Damaged recordings: whatever is wrong with the clip files, a whole run of the program still
// plays its match to the end, and each clip that cannot be played is reported once.

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <set>

#include "apoio.h"
#include "apoiorobustez.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"

namespace {

using robustez::dano;
using strings = std::vector<std::string>;

class semjanelas : public mplib::buscajanela {
 public:
  bool existe(const std::string&) override { return false; }
  void pedefechar(const std::string&) override {}
};

void preparasom(edicao e, bool sdl, const std::string& marcador) {
  mplib::reinicia();
  mplib::defineedicao(e);
  mplib::usatocador(sdl ? mplib::tocadorsdl() : mplib::tocadorsemsom());
  mplib::embutidossemsom(true);
  mplib::defineleitor(std::make_unique<semjanelas>(), marcador);
}

// The whole report must name every clip that failed exactly once, and nothing else.
void confererelatos(const std::string& saida, const strings& falharam) {
  int linhas = 0;
  for (auto p = saida.find("não foi possível tocar"); p != std::string::npos;
       p = saida.find("não foi possível tocar", p + 1))
    ++linhas;
  for (const auto& n : falharam) EXPECT_EQ(robustez::relatos(saida, n), 1) << n << "\n" << saida;
  EXPECT_EQ(linhas, static_cast<int>(falharam.size())) << saida;
}

void confererodada(const robustez::resultado& r) {
  EXPECT_TRUE(r.encerrou);
  for (const auto& f : r.falhas) ADD_FAILURE() << f;
  EXPECT_EQ(robustez::logincompleto(r.placar), "") << r.placar.join('|').toStdString();
  EXPECT_GE(r.maiorpontos, 4);
  EXPECT_GT(r.lances, 0);
}

enum class qual { semsom, sdl };

struct caso {
  dano d;
  qual t;
  edicao e;
};

void PrintTo(const caso& c, std::ostream* os) {
  *os << robustez::nomedano(c.d) << (c.t == qual::sdl ? ", SDL" : ", no device")
      << (c.e == edicao::zumbar ? ", zumbar" : ", zumbarino");
}

std::string titulo(const ::testing::TestParamInfo<caso>& i) {
  return std::string(robustez::nomedano(i.param.d)) +
         (i.param.t == qual::sdl ? "Sdl" : "NoDevice") +
         (i.param.e == edicao::zumbar ? "Zumbar" : "Zumbarino");
}

class todasestragadas : public ::testing::TestWithParam<caso> {};

// Every clip of the catalogue damaged the same way at once: nothing can be heard, yet the
// dialogue, a four-player match and the goodbye all run, each clip reported the first time it
// is asked for and never again.
TEST_P(todasestragadas, TheMatchEndsAndEachClipIsReportedOnce) {
  const caso c = GetParam();
  apoio::pastaclipes pasta(strings{});
  for (const auto& n : nomes::catalogo()) {
    if (robustez::estraga(pasta, n, c.d)) continue;
    // Root reads a file with no permissions all the same: the case runs as nobody instead.
    if (apoio::root()) return apoio::comoninguem();
    GTEST_SKIP() << "a file with no permissions can still be read here";
  }
  preparasom(c.e, c.t == qual::sdl, pasta.caminho("calaboca.$$$"));
  tdomino::sementefixa(7);

  robustez::resultado r;
  std::string saida;
  {
    robustez::capturaerro erro;
    r = robustez::jogaprograma({.e = c.e, .jogadores = 4});
    saida = erro.texto();
  }
  confererodada(r);
  EXPECT_TRUE(mplib::iniciados().empty()) << "a damaged clip was heard";
  const strings f = robustez::falharam();
  confererelatos(saida, f);
  // The run asks for most of the catalogue: the dialogue, every name, the reports.
  EXPECT_GE(f.size(), 50u) << f.size() << " clips asked for";
  tdomino::sementefixa(std::nullopt);
  mplib::reinicia();
}

std::vector<caso> casos() {
  std::vector<caso> v;
  for (dano d :
       {dano::vazio, dano::truncado, dano::cabecalho, dano::pasta, dano::ilegivel, dano::enorme}) {
    v.push_back({d, qual::semsom, edicao::zumbar});
    v.push_back({d, qual::semsom, edicao::zumbarino});
    v.push_back({d, qual::sdl, edicao::zumbar});
  }
  return v;
}

INSTANTIATE_TEST_SUITE_P(Gravacoes, todasestragadas, ::testing::ValuesIn(casos()), titulo);

class umadecadavez : public ::testing::TestWithParam<std::string> {};

// One catalogue clip damaged, every other one a good clip that takes no time, in the earlier
// edition, whose tiles speak through the queue without holding the thread: a run takes about half
// a second. Two players say every count of tiles in hand; only four say the later steps of the
// selection. A round blocked by a tie is rare, so the run is repeated on other deals until the
// damaged clip has been asked for.
TEST_P(umadecadavez, OnlyThatClipIsMissingAndTheRunEnds) {
  const std::string clipe = GetParam();
  const auto& cat = nomes::catalogo();
  const auto k = std::find(cat.begin(), cat.end(), clipe) - cat.begin();
  // The cheap kinds in turn along the catalogue.
  const dano d = std::array{dano::vazio, dano::truncado, dano::cabecalho, dano::pasta}[k % 4];
  const bool quatro = clipe == "opo2.wav" || clipe == "opo3.wav" || clipe == "opo4.wav";
  // Only a game in pairs says these.
  const bool duplas = clipe == "duplas.wav" || clipe == "opo5.wav" || clipe == "dupla.wav" ||
                      clipe == "vencedup.wav";
  bool pedido = false;
  for (std::uint32_t semente = 1; semente <= 12 && !pedido; ++semente) {
    apoio::pastaclipes pasta(0);
    ASSERT_TRUE(robustez::estraga(pasta, clipe, d));
    preparasom(edicao::zumbarino, false, pasta.caminho("calaboca.$$$"));
    tdomino::sementefixa(semente);
    robustez::resultado r;
    std::string saida;
    {
      robustez::capturaerro erro;
      r = robustez::jogaprograma(
          {.e = edicao::zumbarino, .jogadores = quatro || duplas ? 4 : 2, .duplas = duplas});
      saida = erro.texto();
    }
    SCOPED_TRACE("deal " + std::to_string(semente) + ", " + robustez::nomedano(d));
    confererodada(r);
    const strings f = robustez::falharam();
    pedido = !f.empty();
    if (pedido) {
      EXPECT_EQ(f, strings{clipe});
    }
    confererelatos(saida, f);
    const strings ouvidos = mplib::iniciados();
    EXPECT_EQ(std::count(ouvidos.begin(), ouvidos.end(), clipe), 0);
    // Everything else was heard around the hole: the run opens and closes with its clips.
    ASSERT_FALSE(ouvidos.empty());
    if (clipe != "inic1.wav") {
      EXPECT_EQ(ouvidos.front(), "inic1.wav");
    }
    if (clipe != "fimjogo.wav") {
      EXPECT_EQ(ouvidos.back(), "fimjogo.wav");
    }
    tdomino::sementefixa(std::nullopt);
    mplib::reinicia();
  }
  EXPECT_TRUE(pedido) << clipe << " was never asked for";
}

std::string clipetitulo(const ::testing::TestParamInfo<std::string>& i) {
  std::string r;
  for (char c : i.param.substr(0, i.param.size() - 4))
    r += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return r;
}

// Every clip a match asks for: the catalogue but for what the open game says when another copy
// of it is started, and what only a table at a server says.
std::vector<std::string> danumapartida() {
  std::vector<std::string> c = nomes::catalogo();
  c.erase(std::remove(c.begin(), c.end(), std::string("jaaberto.wav")), c.end());
  c.erase(std::remove_if(c.begin(), c.end(), [](const std::string& n) { return n.starts_with("rm"); }),
          c.end());
  return c;
}

INSTANTIATE_TEST_SUITE_P(Gravacoes, umadecadavez, ::testing::ValuesIn(danumapartida()),
                         clipetitulo);

class enorme : public ::testing::TestWithParam<qual> {};

// A clip of 100 MB (ten minutes of silence) would hold every wait of the game for that long and
// take its size in memory at each opening: it is refused before it is read, said once, and the
// next clip plays at once.
TEST_P(enorme, RefusedBeforeItIsReadAndTheNextClipPlays) {
  // Long enough to be still playing when asked, however busy the machine.
  apoio::pastaclipes pasta(strings{"bom.wav"}, 500);
  ASSERT_TRUE(robustez::estraga(pasta, "grande.wav", dano::enorme));
  ASSERT_GT(std::filesystem::file_size(pasta.caminho("grande.wav")), 100u * 1024 * 1024);
  preparasom(edicao::zumbar, GetParam() == qual::sdl, pasta.caminho("calaboca.$$$"));
  std::string saida;
  {
    robustez::capturaerro erro;
    mplib::falar("grande.wav");
    EXPECT_FALSE(mplib::falando());
    mplib::falar("grande.wav");
    mplib::falar("bom.wav");
    EXPECT_TRUE(mplib::falando());
    mplib::esperacalado();
    saida = erro.texto();
  }
  EXPECT_EQ(mplib::iniciados(), strings{"bom.wav"});
  EXPECT_EQ(robustez::relatos(saida, "grande.wav"), 1) << saida;
  EXPECT_NE(saida.find("grande demais"), std::string::npos) << saida;
  mplib::reinicia();
}

INSTANTIATE_TEST_SUITE_P(Gravacoes, enorme, ::testing::Values(qual::semsom, qual::sdl),
                         [](const ::testing::TestParamInfo<qual>& i) {
                           return std::string(i.param == qual::sdl ? "Sdl" : "NoDevice");
                         });

}  // namespace
