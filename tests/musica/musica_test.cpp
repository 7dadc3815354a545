// The earlier edition's tune on the real SDL back end. Each case runs in a fresh process, as
// the game does, since the audio device is opened once per process.

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "apoio.h"
#include "mplib.h"
#include "musica.h"
#include "wav.h"

namespace {

const std::string voz = ZUMBAR_VOZ;

// The RMS of 16-bit samples, as a share of full scale.
double rms(const char* p, std::size_t bytes) {
  double soma = 0;
  const std::size_t n = bytes / 2;
  for (std::size_t i = 0; i < n; ++i) {
    std::int16_t s;
    std::memcpy(&s, p + 2 * i, 2);
    soma += double(s) * s;
  }
  return n ? std::sqrt(soma / double(n)) / 32768.0 : 0.0;
}

class Musica : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Without a sound card the tune and the voice share the silent driver: one line on stderr says
// so, the tune plays and the first question starts at once, paced in real time.
TEST_F(Musica, SemPlacaDeSomUmaLinhaEOJogoSegue) {
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "semplacadesom", 1);
        if (chdir(voz.c_str()) != 0) std::_Exit(3);
        mplib::reinicia();
        mplib::defineedicao(edicao::zumbarino);
        mplib::usatocador(mplib::tocadorsdl());
        char modelo[] = "/tmp/musicaXXXXXX";
        const int f = mkstemp(modelo);
        unlink(modelo);
        const int salvo = dup(2);
        dup2(f, 2);
        auto m = musica::tocadorsdl();
        std::string erro;
        const bool tocou = m->toca("dom.mid", erro);
        mplib::falar("inic1.wav");
        const bool fala = mplib::falando();
        std::fflush(stderr);
        dup2(salvo, 2);
        std::string saida(4096, '\0');
        saida.resize(std::size_t(std::max<ssize_t>(0, pread(f, saida.data(), saida.size(), 0))));
        std::fprintf(stderr, "[tune %d, voice %d, stderr: %s]", tocou && m->tocando(), fala,
                     saida.c_str());
        std::_Exit(tocou && m->tocando() && fala ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "\\[tune 1, voice 1, stderr: zumbarino: nenhum dispositivo de áudio encontrado; o jogo "
      "segue sem som\n\\]");
}

// The tune sits well under the voice: captured from the device, its RMS is at least 10 dB below
// that of the first question it plays with.
TEST_F(Musica, TocaBemAbaixoDaVoz) {
  std::string erro;
  const auto pergunta = lewavarquivo(QString::fromStdString(voz + "/inic1.wav"), erro);
  ASSERT_TRUE(pergunta) << erro;
  const double voz_rms = rms(pergunta->dados.constData(), std::size_t(pergunta->dados.size()));
  ASSERT_GT(voz_rms, 0.05);
  // Beside the test binary: the case runs again in a child process, which must find the name.
  const std::string arquivo =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "musica-disco.raw";
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", arquivo.c_str(), 1);
        auto m = musica::tocadorsdl();
        std::string e;
        if (!m->toca(voz + "/dom.mid", e)) std::_Exit(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        m->para();
        Mix_CloseAudio();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  QFile f(QString::fromStdString(arquivo));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  f.remove();
  // The device runs at 22050 Hz stereo: leave out the first half second, the tune's attack.
  const qsizetype inicio = 22050 * 4 / 2;
  ASSERT_GT(b.size(), inicio + 22050 * 4);
  const double musica_rms = rms(b.constData() + inicio, std::size_t(b.size() - inicio));
  ASSERT_GT(musica_rms, 0.0) << "the tune was not heard at all";
  const double db = 20 * std::log10(musica_rms / voz_rms);
  std::printf("tune RMS %.0f, question RMS %.0f: %.1f dB\n", musica_rms * 32768, voz_rms * 32768,
              db);
  EXPECT_LT(db, -10.0) << "tune RMS " << musica_rms * 32768 << ", question RMS " << voz_rms * 32768;
}

}  // namespace
