// The tile's read-out on the embedded channel: its sounds back to back without holding the
// caller, cut by a newer read-out or a key, and never sounding together with the queue.

#include <functional>

#include "comum.h"

namespace testesom {
namespace {

using nomes_t = std::vector<std::string>;

struct casoleitura {
  const char* titulo;
  bool semsom;
};

void PrintTo(const casoleitura& c, std::ostream* os) { *os << c.titulo; }

class leitura : public fila, public ::testing::WithParamInterface<casoleitura> {
 protected:
  void SetUp() override {
    fila::SetUp();
    if (!GetParam().semsom) mplib::usatocador(mplib::tocadorsdl());
    mplib::embutidossemsom(GetParam().semsom);
  }
  // Processes events until cond holds or ms pass.
  static bool ate(const std::function<bool()>& cond, int ms = 5000) {
    const auto fim = relogio::now() + milliseconds(ms);
    while (!cond()) {
      if (relogio::now() > fim) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
  }
  static nomes_t embutidos() {
    nomes_t r;
    for (const auto& d : mplib::diario())
      if (d.t == mplib::registro::embutido) r.push_back(d.nome);
    return r;
  }
  static std::vector<mplib::som> sons(const std::vector<std::pair<std::string, int>>& l) {
    std::vector<mplib::som> r;
    for (const auto& [nome, duracao] : l) r.push_back({nome, apoio::wav(duracao, true, 2)});
    return r;
  }
  static bool quieto() { return !mplib::embutidotocando() && mplib::calado(); }
};

TEST_P(leitura, SoundsFollowEachOtherWithoutHoldingTheCaller) {
  mplib::mudo = true;  // the tile's sounds do not depend on it
  const auto t0 = relogio::now();
  mplib::le(sons({{"dom5", 150}, {"p3", 300}, {"pe", 100}, {"p5", 300}}));
  EXPECT_LT(ms(relogio::now() - t0), 100) << "the read-out held the caller";
  EXPECT_TRUE(mplib::embutidotocando());
  EXPECT_EQ(embutidos(), nomes_t{"dom5"});
  ASSERT_TRUE(ate([] { return !mplib::embutidotocando(); }));
  EXPECT_GE(ms(relogio::now() - t0), 800);
  ASSERT_EQ(embutidos(), (nomes_t{"dom5", "p3", "pe", "p5"}));
  // Each sound starts as the ones before it end. A start goes into the journal when a timer
  // comes round, which a busy machine delays, so each is measured from the first one, written
  // as the read-out starts: never early, and late only by the timer's delay.
  const auto& d = mplib::diario();
  const int inicio[] = {150, 450, 550};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(d[i + 1].nome);
    EXPECT_GE(entre(d[0], d[i + 1]).count(), inicio[i] - 5);
    EXPECT_LE(entre(d[0], d[i + 1]).count(), inicio[i] + 150);
  }
}

TEST_P(leitura, ANewerReadOutOrCalaleituraCutsTheOlderOne) {
  mplib::le(sons({{"dom5", 100}, {"p3", 300}, {"pe", 100}, {"p5", 300}}));
  ASSERT_TRUE(ate([] { return embutidos().size() == 2; }));
  mplib::le(sons({{"dom5", 100}, {"p1", 100}}));
  ASSERT_TRUE(ate([] { return !mplib::embutidotocando(); }, 2000));
  std::this_thread::sleep_for(milliseconds(700));
  QCoreApplication::processEvents();
  EXPECT_EQ(embutidos(), (nomes_t{"dom5", "p3", "dom5", "p1"}));

  mplib::limpadiario();
  mplib::le(sons({{"dom5", 100}, {"p3", 300}}));
  mplib::calaleitura();
  EXPECT_FALSE(mplib::embutidotocando());
  std::this_thread::sleep_for(milliseconds(500));
  QCoreApplication::processEvents();
  EXPECT_EQ(embutidos(), nomes_t{"dom5"});
}

TEST_P(leitura, AReadOutWaitsForTheQueueAndTheQueueForIt) {
  clipes({{"namesa.wav", 300}, {"namesaha.wav", 200}});
  // The queue speaks: the read-out starts once it is silent.
  mplib::falar("namesa.wav");
  mplib::le(sons({{"dom5", 100}, {"p3", 200}}));
  EXPECT_TRUE(embutidos().empty());
  ASSERT_TRUE(ate(quieto));
  const auto* clipe = achado(mplib::registro::iniciado, "namesa.wav");
  const auto* clique = achado(mplib::registro::embutido, "dom5");
  ASSERT_TRUE(clipe && clique);
  EXPECT_GE(entre(*clipe, *clique).count(), 295);
  EXPECT_LE(entre(*clipe, *clique).count(), 300 + 120);

  // A read-out sounds: a clip queued meanwhile starts when it has ended.
  mplib::limpadiario();
  mplib::le(sons({{"dom5", 100}, {"p3", 200}}));
  mplib::falar("namesaha.wav");
  EXPECT_FALSE(mplib::falando());
  ASSERT_TRUE(ate(quieto));
  clique = achado(mplib::registro::embutido, "dom5");
  clipe = achado(mplib::registro::iniciado, "namesaha.wav");
  ASSERT_TRUE(clipe && clique);
  EXPECT_GE(entre(*clique, *clipe).count(), 295);
  EXPECT_LE(entre(*clique, *clipe).count(), 300 + 120);
}

TEST_P(leitura, FalaragoraCutsTheReadOut) {
  clipes({{"qualpont.wav", 100}});
  mplib::le(sons({{"dom5", 100}, {"p3", 300}}));
  mplib::falaragora("qualpont.wav");
  EXPECT_FALSE(mplib::embutidotocando());
  EXPECT_TRUE(mplib::falando());
  ASSERT_TRUE(ate(quieto));
  EXPECT_EQ(embutidos(), nomes_t{"dom5"});
}

INSTANTIATE_TEST_SUITE_P(fila, leitura,
                         ::testing::Values(casoleitura{"Sdl", false},
                                           casoleitura{"NoDevice", true}),
                         [](const auto& i) { return std::string(i.param.titulo); });

// The earlier edition's tile reads through the queue; a key drops its clips and nothing else.
TEST_F(fila, EarlierReadOutThroughTheQueueIsDroppedAloneByCalaleitura) {
  mplib::defineedicao(edicao::zumbarino);
  clipes({{"3.wav", 200}, {"e.wav", 100}, {"5.wav", 200}, {"bambu.wav", 100}});
  mplib::falar("bambu.wav");
  mplib::falaleitura({"3.wav", "e.wav", "5.wav"});
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"bambu.wav", "3.wav"}));
  EXPECT_EQ(mplib::nafila(), 2u);
  mplib::falar("bambu.wav");
  mplib::calaleitura();
  EXPECT_EQ(mplib::nafila(), 0u);
  EXPECT_TRUE(mplib::falando()) << "bambu.wav starts at once";
  mplib::esperafalando();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"bambu.wav", "3.wav", "bambu.wav"}));

  // Muted, the read-out says nothing.
  mplib::mudo = true;
  mplib::limpadiario();
  mplib::falaleitura({"3.wav", "e.wav", "5.wav"});
  EXPECT_TRUE(mplib::enfileirados().empty());
  mplib::mudo = false;
}

TEST_F(fila, AQuestionLearnsWhenItsClipBegan) {
  clipes({{"palmas.wav", 200}, {"jogarout.wav", 100}});
  mplib::falar("palmas.wav");
  mplib::falar("jogarout.wav");
  const unsigned long n = mplib::ultimonumero();
  relogio::time_point quando;
  EXPECT_FALSE(mplib::jacomecou(n, quando));
  const auto t0 = relogio::now();
  mplib::esperacalado();
  ASSERT_TRUE(mplib::jacomecou(n, quando));
  EXPECT_LE(std::chrono::abs(quando - achado(mplib::registro::iniciado, "jogarout.wav")->quando),
            milliseconds(2));
  EXPECT_GE(ms(quando - t0), 150);

  // Dropped unheard, it counts as begun when it left.
  mplib::falar("palmas.wav");
  mplib::falar("jogarout.wav");
  const unsigned long m = mplib::ultimonumero();
  EXPECT_GT(m, n);
  mplib::falaragora();
  EXPECT_TRUE(mplib::jacomecou(m, quando));
  EXPECT_LE(ms(relogio::now() - quando), 50);
}

}  // namespace
}  // namespace testesom
