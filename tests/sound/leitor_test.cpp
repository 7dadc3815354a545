#include <chrono>
#include <filesystem>
#include <fstream>

#include "comum.h"

namespace testesom {
namespace {

// A desktop seen by the hand-off, on a clock of its own: reader windows that go a while after
// their first close request (a posted request is handled later, so the window stays findable
// meanwhile), or never.
struct janelafalsa {
  std::chrono::milliseconds demora{0};  // from the first request until it is gone; <0: never
  std::vector<std::chrono::milliseconds> pedidos;  // when each request came
  bool foi(std::chrono::milliseconds agora) const {
    return demora.count() >= 0 && !pedidos.empty() && agora >= pedidos.front() + demora;
  }
};

struct area {
  std::vector<janelafalsa> janelas;
  std::chrono::milliseconds agora{0};
  std::vector<std::string> titulos;
  int abertas() const {
    int n = 0;
    for (const auto& j : janelas) n += !j.foi(agora);
    return n;
  }
  int pedidos() const {
    int n = 0;
    for (const auto& j : janelas) n += static_cast<int>(j.pedidos.size());
    return n;
  }
};

class buscafalsa : public mplib::buscajanela {
 public:
  explicit buscafalsa(std::shared_ptr<area> a) : a_(std::move(a)) {}
  bool existe(const std::string& titulo) override { return !janelas(titulo).empty(); }
  void pedefechar(const std::string&) override { ADD_FAILURE() << "asked by title"; }
  std::vector<std::uintptr_t> janelas(const std::string& titulo) override {
    a_->titulos.push_back(titulo);
    std::vector<std::uintptr_t> r;
    if (titulo != "monitvox") return r;
    for (std::size_t i = 0; i < a_->janelas.size(); ++i)
      if (!a_->janelas[i].foi(a_->agora)) r.push_back(i + 1);
    return r;
  }
  void pedefecharjanela(std::uintptr_t j, const std::string& titulo) override {
    ASSERT_EQ(titulo, "monitvox");
    ASSERT_GE(j, 1u);
    auto& w = a_->janelas.at(j - 1);
    EXPECT_FALSE(w.foi(a_->agora)) << "a window that is gone was asked";
    w.pedidos.push_back(a_->agora);
  }
  std::chrono::steady_clock::time_point agora() override {
    return std::chrono::steady_clock::time_point(a_->agora);
  }
  void espera(std::chrono::milliseconds d) override { a_->agora += d; }

 private:
  std::shared_ptr<area> a_;
};

// A desktop on the real clock, whose one window never goes.
class teimosa : public mplib::buscajanela {
 public:
  bool existe(const std::string&) override { return true; }
  void pedefechar(const std::string&) override { ++pedidos; }
  int pedidos = 0;
};

class leitor : public fila {
 protected:
  void SetUp() override {
    fila::SetUp();
    clipes({});
    marcador_ = pasta().caminho("calaboca.$$$");
  }
  // Windows that go that many milliseconds after their first request (<0: never).
  std::shared_ptr<area> injeta(const std::vector<int>& demoras) {
    auto a = std::make_shared<area>();
    for (int d : demoras) a->janelas.push_back({std::chrono::milliseconds(d), {}});
    mplib::defineleitor(std::make_unique<buscafalsa>(a), marcador_);
    return a;
  }
  bool marcador() const { return std::filesystem::exists(marcador_); }
  std::string marcador_;
};

struct casoleitor {
  const char* titulo;
  std::vector<int> demoras;
  int abertas;                // windows left open at the end
  std::vector<int> pedidos;   // requests each window got
  int duracaomax;             // ms on the desktop's clock
};

void PrintTo(const casoleitor& c, std::ostream* os) { *os << c.titulo; }

class fechamento : public leitor, public ::testing::WithParamInterface<casoleitor> {};

TEST_P(fechamento, ClosesEveryReaderWindowThatGoesAtAHumanPace) {
  const auto& c = GetParam();
  // A marker left behind with content is truncated.
  {
    std::ofstream f(marcador_);
    f << "resto";
  }
  auto a = injeta(c.demoras);
  mplib::calaleitor();
  EXPECT_EQ(a->abertas(), c.abertas);
  std::vector<int> pedidos;
  for (const auto& j : a->janelas) {
    pedidos.push_back(static_cast<int>(j.pedidos.size()));
    // Never two requests to one window within half a second.
    for (std::size_t i = 1; i < j.pedidos.size(); ++i)
      EXPECT_GE((j.pedidos[i] - j.pedidos[i - 1]).count(), 500);
  }
  EXPECT_EQ(pedidos, c.pedidos);
  EXPECT_LE(a->agora.count(), c.duracaomax);
  ASSERT_TRUE(marcador());
  EXPECT_EQ(std::filesystem::file_size(marcador_), 0u);
}

// Under wine a window takes about 2 s to go after its request.
INSTANTIATE_TEST_SUITE_P(
    fila, fechamento,
    ::testing::Values(casoleitor{"NoWindow", {}, 0, {}, 0},
                      casoleitor{"TwoWindows", {0, 0}, 0, {1, 1}, 50},
                      casoleitor{"ThreeThatTakeTwoSeconds", {2000, 2000, 2000}, 0, {4, 4, 4}, 2050},
                      casoleitor{"OneIgnoresTheOthersGo", {-1, 2000, 300}, 1, {7, 4, 1}, 3050},
                      casoleitor{"AllIgnore", {-1, -1}, 2, {7, 7}, 3050}),
    [](const auto& i) { return std::string(i.param.titulo); });

// The real clock: a window that never goes holds the start for the bound, not longer, and is
// asked a handful of times, not thousands.
TEST_F(leitor, AWindowThatNeverClosesHoldsTheStartForThreeSecondsAtMost) {
  auto b = std::make_unique<teimosa>();
  teimosa* t = b.get();
  mplib::defineleitor(std::move(b), marcador_);
  const auto t0 = std::chrono::steady_clock::now();
  mplib::calaleitor();
  const auto d = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(d, std::chrono::milliseconds(3000));
  EXPECT_LT(d, std::chrono::milliseconds(5000));
  EXPECT_GE(t->pedidos, 4);
  EXPECT_LE(t->pedidos, 8);
  EXPECT_TRUE(marcador());
}

TEST_F(leitor, LiberaleitorDeletesTheMarkerAndAMissingOneIsNoError) {
  injeta({});
  mplib::calaleitor();
  ASSERT_TRUE(marcador());
  mplib::liberaleitor();
  EXPECT_FALSE(marcador());
  mplib::liberaleitor();
  EXPECT_FALSE(marcador());
}

TEST_F(leitor, MarkerThatCannotBeCreatedIsIgnored) {
  marcador_ = pasta().caminho("nao/existe/calaboca.$$$");
  auto a = injeta({0});
  mplib::calaleitor();
  EXPECT_EQ(a->abertas(), 0);
  EXPECT_FALSE(marcador());
  mplib::liberaleitor();
}

TEST_F(leitor, EarlierEditionHasNoHandOff) {
  mplib::defineedicao(edicao::zumbarino);
  auto a = injeta({0});
  mplib::calaleitor();
  EXPECT_TRUE(a->titulos.empty());
  EXPECT_EQ(a->abertas(), 1);
  EXPECT_FALSE(marcador());
  { std::ofstream f(marcador_); }
  mplib::liberaleitor();
  EXPECT_TRUE(marcador());
}

}  // namespace
}  // namespace testesom
