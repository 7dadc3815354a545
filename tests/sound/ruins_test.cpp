// Clips that exist but cannot be played must never silence the game for good.

#include <filesystem>
#include <fstream>

#include "comum.h"

namespace testesom {
namespace {

using mplib::registro;
using nomes_t = std::vector<std::string>;

enum class defeito { vazio, truncado, naowav, ilegivel, pasta };
enum class qualtocador { semsom, sdl };

void PrintTo(defeito d, std::ostream* os) {
  static const char* const nomes[] = {"Empty", "Truncated", "NotAWav", "Unreadable", "Directory"};
  *os << nomes[static_cast<int>(d)];
}

void PrintTo(qualtocador t, std::ostream* os) {
  *os << (t == qualtocador::sdl ? "Sdl" : "NoDevice");
}

int conta(const std::string& texto, const std::string& trecho) {
  int n = 0;
  for (auto p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
  return n;
}

class ruins : public fila, public ::testing::WithParamInterface<std::tuple<defeito, qualtocador>> {
 protected:
  void SetUp() override {
    fila::SetUp();
    if (std::get<1>(GetParam()) == qualtocador::sdl) mplib::usatocador(mplib::tocadorsdl());
  }

  // Writes the bad clip; false when this machine cannot make it bad.
  bool estraga(const std::string& nome) {
    switch (std::get<0>(GetParam())) {
      case defeito::vazio:
        pasta().poebytes(nome, QByteArray());
        return true;
      case defeito::truncado: {
        const QByteArray w = apoio::wav(200);
        pasta().poebytes(nome, w.left(w.size() / 2));
        return true;
      }
      case defeito::naowav:
        pasta().poebytes(nome, QByteArray("isto não é um som\n").repeated(20));
        return true;
      case defeito::ilegivel: {
        pasta().poe(nome, 200);
        std::filesystem::permissions(pasta().caminho(nome), std::filesystem::perms::none);
        std::ifstream f(pasta().caminho(nome), std::ios::binary);
        return !f.is_open();
      }
      case defeito::pasta:
        std::filesystem::create_directory(pasta().caminho(nome));
        return true;
    }
    return false;
  }
};

TEST_P(ruins, ReportedOnceTheNextClipPlaysAndTheWaitsEnd) {
  clipes({{"bom.wav", 60}, {"bom2.wav", 20}});
  if (!estraga("ruim.wav")) {
    // Root reads a file with no permissions all the same: the case runs as nobody instead.
    if (apoio::root()) return apoio::comoninguem();
    GTEST_SKIP() << "a file with no permissions can still be read here";
  }
  ::testing::internal::CaptureStderr();
  mplib::falar("ruim.wav");  // on an idle queue: fails inside the call
  mplib::falar("bom.wav");
  mplib::falar("ruim.wav");  // after a clip: fails at a tick
  mplib::falar("bom2.wav");
  mplib::esperacalado();
  mplib::esperafalando();
  mplib::animaatecalado([] {});
  const std::string saida = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(mplib::iniciados(), (nomes_t{"bom.wav", "bom2.wav"}));
  EXPECT_NE(achado(registro::falhou, "ruim.wav", 1), nullptr);
  EXPECT_EQ(conta(saida, "\"ruim.wav\""), 1) << saida;
  // The reason follows the name.
  const auto p = saida.find("\"ruim.wav\": ");
  ASSERT_NE(p, std::string::npos) << saida;
  EXPECT_GT(saida.find('\n', p), p + 12) << saida;

  // The timer is still on: the queue goes on serving.
  mplib::falar("bom2.wav");
  mplib::falar("bom.wav");
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"bom.wav", "bom2.wav", "bom2.wav", "bom.wav"}));
}

std::string titulo(const ::testing::TestParamInfo<std::tuple<defeito, qualtocador>>& i) {
  static const char* const nomes[] = {"Empty", "Truncated", "NotAWav", "Unreadable", "Directory"};
  return std::string(nomes[static_cast<int>(std::get<0>(i.param))]) +
         (std::get<1>(i.param) == qualtocador::sdl ? "Sdl" : "NoDevice");
}

INSTANTIATE_TEST_SUITE_P(
    fila, ruins,
    ::testing::Combine(::testing::Values(defeito::vazio, defeito::truncado, defeito::naowav,
                                         defeito::ilegivel, defeito::pasta),
                       ::testing::Values(qualtocador::semsom, qualtocador::sdl)),
    titulo);

}  // namespace
}  // namespace testesom
