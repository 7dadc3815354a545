// A whole run of each program in pairs, answered by keys: the fourth answer of the count list,
// the partner and the two opponents, one match to its end in the game window, the play-again
// window answered "NÃO"; the log and what was heard name the pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apoio.h"
#include "apoiorobustez.h"
#include "mplib.h"
#include "pedradomino.h"

namespace {

using strings = std::vector<std::string>;

class semjanelas : public mplib::buscajanela {
 public:
  bool existe(const std::string&) override { return false; }
  void pedefechar(const std::string&) override {}
};

// Whether seq appears in todos in this order, not necessarily next to each other.
bool emordem(const strings& todos, const strings& seq) {
  auto i = todos.begin();
  for (const auto& n : seq) {
    i = std::find(i, todos.end(), n);
    if (i == todos.end()) return false;
    ++i;
  }
  return true;
}

std::string junta(const strings& v) {
  std::string r;
  for (const auto& n : v) r += n + " ";
  return r;
}

class programaduplas : public ::testing::TestWithParam<edicao> {};

TEST_P(programaduplas, UmaPartidaInteiraEmDuplasPelasTeclas) {
  const edicao e = GetParam();
  apoio::pastaclipes pasta(0);
  mplib::reinicia();
  mplib::defineedicao(e);
  mplib::usatocador(mplib::tocadorsemsom());
  mplib::embutidossemsom(true);
  mplib::defineleitor(std::make_unique<semjanelas>(), pasta.caminho("calaboca.$$$"));
  tdomino::sementefixa(11);

  const robustez::resultado r = robustez::jogaprograma({.e = e, .jogadores = 4, .duplas = true});
  EXPECT_TRUE(r.encerrou);
  for (const auto& f : r.falhas) ADD_FAILURE() << f;
  EXPECT_EQ(robustez::logincompleto(r.placar), "") << r.placar.join('|').toStdString();
  // The driver takes the roster's last name for the human, then the first name left each time:
  // the partner, then the opponents of seats 2 and 4.
  ASSERT_GE(r.placar.size(), 4);
  EXPECT_EQ(r.placar[1].toStdString(), "Duplas: vagalume e bambu contra dardo e espora.");
  EXPECT_GE(r.maiorpontos, 4);

  const strings ouvidos = mplib::iniciados();
  // The questions in their order; the match's reports (F6 at the human's turns) and its end.
  EXPECT_TRUE(emordem(ouvidos, {"inic1.wav", "duplas.wav", "inic2.wav", "opo5.wav", "opo2.wav",
                                "opo3.wav", "mexe1.wav", "dupla.wav", "vencedup.wav", "palmas.wav",
                                "jogarout.wav", "fimjogo.wav"}))
      << junta(ouvidos);
  EXPECT_EQ(std::count(ouvidos.begin(), ouvidos.end(), "opo4.wav"), 0);
  EXPECT_EQ(std::count(ouvidos.begin(), ouvidos.end(), "vencedor.wav"), 0);
  EXPECT_EQ(std::count(ouvidos.begin(), ouvidos.end(), "vencedup.wav"), 1);
  tdomino::sementefixa(std::nullopt);
  mplib::reinicia();
}

INSTANTIATE_TEST_SUITE_P(robustez, programaduplas,
                         ::testing::Values(edicao::zumbar, edicao::zumbarino), [](const auto& i) {
                           return std::string(i.param == edicao::zumbar ? "zumbar" : "zumbarino");
                         });

}  // namespace
