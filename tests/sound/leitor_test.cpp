#include <chrono>
#include <filesystem>
#include <fstream>

#include "comum.h"

namespace testesom {
namespace {

// A desktop seen by the hand-off: how many reader windows are open, whether they obey, and
// how many requests the first one takes before it is gone (a posted request is handled later,
// so the window stays findable meanwhile).
struct area {
  int janelas = 0;
  bool obedecem = true;
  int demora = 1;
  int pedidos = 0;
  int recebidos = 0;  // by the window that is first now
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
    if (titulo != "monitvox" || !a_->obedecem || a_->janelas == 0) return;
    if (++a_->recebidos < a_->demora) return;
    --a_->janelas;
    a_->recebidos = 0;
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
  std::shared_ptr<area> injeta(int janelas, bool obedecem, int demora = 1) {
    auto a = std::make_shared<area>();
    a->janelas = janelas;
    a->obedecem = obedecem;
    a->demora = demora;
    mplib::defineleitor(std::make_unique<buscafalsa>(a), marcador_);
    return a;
  }
  bool marcador() const { return std::filesystem::exists(marcador_); }
  std::string marcador_;
};

struct casoleitor {
  const char* titulo;
  int janelas;
  int demora;   // requests each window takes to go
  int pedidos;  // close requests posted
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
  auto a = injeta(c.janelas, true, c.demora);
  mplib::calaleitor();
  EXPECT_EQ(a->pedidos, c.pedidos);
  EXPECT_EQ(a->janelas, 0);
  ASSERT_TRUE(marcador());
  EXPECT_EQ(std::filesystem::file_size(marcador_), 0u);
}

INSTANTIATE_TEST_SUITE_P(fila, fechamento,
                         ::testing::Values(casoleitor{"NoWindow", 0, 1, 0},
                                           casoleitor{"TwoWindows", 2, 1, 2},
                                           casoleitor{"TwoWindowsThatLinger", 2, 500, 1000}),
                         [](const auto& i) { return std::string(i.param.titulo); });

TEST_F(leitor, AWindowThatNeverClosesHoldsTheStartForAboutASecond) {
  auto a = injeta(1, false);
  const auto t0 = std::chrono::steady_clock::now();
  mplib::calaleitor();
  const auto d = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(d, std::chrono::milliseconds(1000));
  EXPECT_LT(d, std::chrono::milliseconds(3000));
  EXPECT_GT(a->pedidos, 1);
  EXPECT_EQ(a->janelas, 1);
  EXPECT_TRUE(marcador());
}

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
