// The match runner's two ways, the rules library alone and the real table, play the same
// matches from the same seed: the same winners, the same number of rounds, the same points.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "mplib.h"
#include "torneio.h"

namespace {

class iguais : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    vazia_ = new QTemporaryDir;
    ASSERT_TRUE(vazia_->isValid());
    ASSERT_TRUE(QDir::setCurrent(vazia_->path()));
    mplib::defineedicao(edicao::zumbar);
    mplib::usatocador(mplib::tocadorsemsom());
    mplib::mudo = true;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
      qputenv("XDG_RUNTIME_DIR", vazia_->path().toLocal8Bit());
    static int argc = 1;
    static char nome[] = "testes_torneio_iguais";
    static char* argv[] = {nome, nullptr};
    app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
    delete vazia_;
    vazia_ = nullptr;
  }

  static QApplication* app_;
  static QTemporaryDir* vazia_;
};

QApplication* iguais::app_ = nullptr;
QTemporaryDir* iguais::vazia_ = nullptr;

// Plays 25 matches both ways from one seed, every move checked, and expects the same winners,
// rounds and points match by match; `regras` takes the library's results for the checks that
// belong to one kind of table.
void jogaasduas(const std::vector<std::string>& nomes, std::uint32_t semente, bool duplas,
                torneio::placar& regras) {
  torneio::pedido p;
  p.partidas = 25;
  p.nomes = nomes;
  p.semente = semente;
  p.registra = true;
  p.confere = true;
  p.duplas = duplas;
  regras = torneio::joga(p);
  p.mesa = true;
  const torneio::placar mesa = torneio::joga(p);
  ASSERT_EQ(regras.falha, "");
  ASSERT_EQ(mesa.falha, "");
  ASSERT_EQ(regras.registro.size(), 25u);
  EXPECT_EQ(regras.registro, mesa.registro);
  EXPECT_EQ(regras.partidasganhas, mesa.partidasganhas);
  EXPECT_EQ(regras.rodadasganhas, mesa.rodadasganhas);
  EXPECT_EQ(regras.rodadas, mesa.rodadas);
}

TEST_F(iguais, AsMesmasPartidasPelasRegrasEPelaMesa) {
  const std::vector<std::vector<std::string>> mesas = {
      {"dardo", "vagalume"},
      {"bambu", "nevoa"},
      {"lontra", "dardo", "jabuti"},
      {"gaviao", "marreco", "faisca"},
      {"quati", "dardo", "jabuti", "pipoca"},
      {"bambu", "espora", "nevoa", "tucano"},
  };
  for (const auto& nomes : mesas) {
    for (std::uint32_t semente : {3u, 2026u, 4294967000u}) {
      std::string rotulo;
      for (const auto& n : nomes) rotulo += n + " ";
      SCOPED_TRACE(rotulo + "seed " + std::to_string(semente));
      torneio::placar regras;
      ASSERT_NO_FATAL_FAILURE(jogaasduas(nomes, semente, false, regras));
      // Each match has its winner at 4 or more, and nobody else there.
      for (const std::vector<int>& m : regras.registro) {
        int nofim = 0;
        for (std::size_t s = 1; s < m.size(); ++s) nofim += m[s] >= 4 ? 1 : 0;
        EXPECT_EQ(nofim, 1);
      }
    }
  }
}

// In pairs the table scores a round for both partners and the rules score it for the side:
// seat by seat the same points, match by match the same winning pair.
TEST_F(iguais, EmDuplasAsMesmasPartidas) {
  const std::vector<std::vector<std::string>> mesas = {
      {"quati", "dardo", "jabuti", "pipoca"},
      {"bambu", "espora", "nevoa", "tucano"},
  };
  for (const auto& nomes : mesas) {
    for (std::uint32_t semente : {3u, 2026u}) {
      SCOPED_TRACE(nomes[0] + " seed " + std::to_string(semente));
      torneio::placar regras;
      ASSERT_NO_FATAL_FAILURE(jogaasduas(nomes, semente, true, regras));
      long vitorias = 0;
      for (const std::vector<int>& m : regras.registro) {
        ASSERT_EQ(m.size(), 5u);
        // Partners hold one score; one pair ends at 4 or more, the other below.
        EXPECT_EQ(m[1], m[3]);
        EXPECT_EQ(m[2], m[4]);
        EXPECT_NE(m[1] >= 4, m[2] >= 4);
      }
      for (long k : regras.partidasganhas) vitorias += k;
      EXPECT_EQ(vitorias, 2 * 25) << "both partners win each match";
      EXPECT_EQ(regras.partidasganhas[0], regras.partidasganhas[2]);
      EXPECT_EQ(regras.partidasganhas[1], regras.partidasganhas[3]);
    }
  }
}

}  // namespace
