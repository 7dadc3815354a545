#include <filesystem>
#include <fstream>

#include "comum.h"

namespace testesom {
namespace {

// A desktop seen by the hand-off: how many reader windows are open, whether they obey.
struct area {
  int janelas = 0;
  bool obedecem = true;
  int pedidos = 0;
  std::vector<std::string> titulos;
};

class buscafalsa : public mplib::buscajanela {
 public:
  explicit buscafalsa(std::shared_ptr<area> a) : a_(std::move(a)) {}
  bool existe(const std::string& titulo) override {
    a_->titulos.push_back(titulo);
    return titulo == "monitvox" && a_->janelas > 0;
  }
  void pedefechar(const std::string& titulo) override {
    ++a_->pedidos;
    if (titulo == "monitvox" && a_->obedecem && a_->janelas > 0) --a_->janelas;
  }

 private:
  std::shared_ptr<area> a_;
};

class leitor : public fila {
 protected:
  void SetUp() override {
    fila::SetUp();
    clipes({});
    marcador_ = pasta().caminho("calaboca.$$$");
  }
  std::shared_ptr<area> injeta(int janelas, bool obedecem) {
    auto a = std::make_shared<area>();
    a->janelas = janelas;
    a->obedecem = obedecem;
    mplib::defineleitor(std::make_unique<buscafalsa>(a), marcador_);
    return a;
  }
  bool marcador() const { return std::filesystem::exists(marcador_); }
  std::string marcador_;
};

struct casoleitor {
  const char* titulo;
  int janelas;
  bool obedecem;
  int pedidos;  // close requests posted
  int restam;   // windows left open
};

void PrintTo(const casoleitor& c, std::ostream* os) { *os << c.titulo; }

class fechamento : public leitor, public ::testing::WithParamInterface<casoleitor> {};

TEST_P(fechamento, ClosesEveryReaderWindowAndCreatesAnEmptyMarker) {
  const auto& c = GetParam();
  // A marker left behind with content is truncated.
  {
    std::ofstream f(marcador_);
    f << "resto";
  }
  auto a = injeta(c.janelas, c.obedecem);
  mplib::calaleitor();
  EXPECT_EQ(a->pedidos, c.pedidos);
  EXPECT_EQ(a->janelas, c.restam);
  ASSERT_TRUE(marcador());
  EXPECT_EQ(std::filesystem::file_size(marcador_), 0u);
}

INSTANTIATE_TEST_SUITE_P(fila, fechamento,
                         ::testing::Values(casoleitor{"NoWindow", 0, true, 0, 0},
                                           casoleitor{"TwoWindows", 2, true, 2, 0},
                                           casoleitor{"WindowThatNeverCloses", 1, false, 50, 1}),
                         [](const auto& i) { return std::string(i.param.titulo); });

TEST_F(leitor, LiberaleitorDeletesTheMarkerAndAMissingOneIsNoError) {
  injeta(0, true);
  mplib::calaleitor();
  ASSERT_TRUE(marcador());
  mplib::liberaleitor();
  EXPECT_FALSE(marcador());
  mplib::liberaleitor();
  EXPECT_FALSE(marcador());
}

TEST_F(leitor, MarkerThatCannotBeCreatedIsIgnored) {
  marcador_ = pasta().caminho("nao/existe/calaboca.$$$");
  auto a = injeta(1, true);
  mplib::calaleitor();
  EXPECT_EQ(a->janelas, 0);
  EXPECT_FALSE(marcador());
  mplib::liberaleitor();
}

TEST_F(leitor, EarlierEditionHasNoHandOff) {
  mplib::defineedicao(edicao::zumbarino);
  auto a = injeta(1, true);
  mplib::calaleitor();
  EXPECT_TRUE(a->titulos.empty());
  EXPECT_EQ(a->janelas, 1);
  EXPECT_FALSE(marcador());
  { std::ofstream f(marcador_); }
  mplib::liberaleitor();
  EXPECT_TRUE(marcador());
}

}  // namespace
}  // namespace testesom
