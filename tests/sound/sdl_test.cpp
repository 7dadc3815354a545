// The real back end on SDL's dummy driver, which keeps real-time pace.

#include <filesystem>
#include <iterator>

#include "comum.h"

namespace testesom {
namespace {

using nomes_t = std::vector<std::string>;

class sdl : public fila {
 protected:
  void SetUp() override {
    fila::SetUp();
    mplib::usatocador(mplib::tocadorsdl());
  }
};

TEST_F(sdl, PlaysAClipForAboutItsLength) {
  clipes({{"a.wav", 400}});
  const auto t0 = relogio::now();
  mplib::falar("a.wav");
  EXPECT_TRUE(mplib::falando());
  mplib::esperafalando();
  const auto d = ms(relogio::now() - t0);
  EXPECT_GE(d, 350);
  EXPECT_LE(d, 400 + 250);
}

#ifdef __linux__
// A damaged clip asked for again and again leaves no file open behind it: the mixer's loader
// keeps the files shorter than 12 bytes open when it refuses them.
TEST_F(sdl, DamagedClipsLeaveNoFileOpen) {
  const auto abertos = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  clipes({{"bom.wav", 20}});
  pasta().poebytes("curto.wav", QByteArray("RIF["));
  pasta().poebytes("vazio.wav", QByteArray());
  pasta().poebytes("midi.wav", QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
  auto p = mplib::tocadorsdl();
  std::string erro;
  ASSERT_TRUE(p->abre("bom.wav", erro)) << erro;  // the device is open before counting
  const auto antes = abertos();
  for (int i = 0; i < 20; ++i)
    for (const char* n : {"curto.wav", "vazio.wav", "midi.wav", "bom.wav"}) p->abre(n, erro);
  EXPECT_EQ(abertos(), antes);
}
#endif

TEST_F(sdl, SentenceInOrderAndFalaragoraCuts) {
  clipes({{"a.wav", 60}, {"b.wav", 60}, {"longo.wav", 3000}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  mplib::esperacalado();
  mplib::falar("longo.wav");
  const auto t0 = relogio::now();
  mplib::falaragora();
  EXPECT_FALSE(mplib::falando());
  EXPECT_TRUE(mplib::calado());
  EXPECT_LT(ms(relogio::now() - t0), 100);
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "b.wav", "longo.wav"}));
}

struct casoembutido {
  const char* titulo;
  bool semsom;
};

void PrintTo(const casoembutido& c, std::ostream* os) { *os << c.titulo; }

class embutido : public fila, public ::testing::WithParamInterface<casoembutido> {
 protected:
  void SetUp() override {
    fila::SetUp();
    mplib::embutidossemsom(GetParam().semsom);
  }
};

TEST_P(embutido, NewSoundCutsThePlayingOneAndTheBlockingFormWaits) {
  mplib::mudo = true;  // the tile's sounds do not depend on it
  auto t0 = relogio::now();
  mplib::tocaembutido("p3", apoio::wav(1000, true, 2), false);
  // Well short of the sound's second, with room for a busy machine: a blocking form would take it all.
  EXPECT_LT(ms(relogio::now() - t0), 600);
  EXPECT_TRUE(mplib::embutidotocando());

  t0 = relogio::now();
  mplib::tocaembutido("pe", apoio::wav(200, true, 2), true);
  const auto d = ms(relogio::now() - t0);
  EXPECT_GE(d, 180);
  EXPECT_LE(d, 200 + 250);
  // Had p3 not been cut it would still sound for most of a second.
  EXPECT_FALSE(mplib::embutidotocando());

  ASSERT_EQ(mplib::diario().size(), 2u);
  EXPECT_EQ(mplib::diario()[0].t, mplib::registro::embutido);
  EXPECT_EQ(mplib::diario()[0].nome, "p3");
  EXPECT_EQ(mplib::diario()[1].nome, "pe");
  EXPECT_TRUE(mplib::iniciados().empty());
}

TEST_P(embutido, BadImageIsReportedAndReturns) {
  ::testing::internal::CaptureStderr();
  mplib::tocaembutido("dom5", QByteArray("RIFF"), true);
  mplib::tocaembutido("dom5", QByteArray(), true);
  const std::string saida = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(mplib::embutidotocando());
  EXPECT_NE(saida.find("\"dom5\""), std::string::npos) << saida;
  EXPECT_EQ(saida.find("\"dom5\""), saida.rfind("\"dom5\"")) << saida;
}

INSTANTIATE_TEST_SUITE_P(fila, embutido,
                         ::testing::Values(casoembutido{"Sdl", false},
                                           casoembutido{"NoDevice", true}),
                         [](const auto& i) { return std::string(i.param.titulo); });

}  // namespace
}  // namespace testesom
