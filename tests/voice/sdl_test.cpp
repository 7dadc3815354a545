// The recordings as the audio back end sees them: SDL reads every clip and every built-in
// sound with its strictest WAV checks (the game sets truncation to strict, so a short or
// mislabelled file would be an error there, and that sound would be lost to the player).

#include <SDL.h>
#include <gtest/gtest.h>

#include <QFile>

#include "embutidos.h"
#include "nomes.h"

namespace {

class LeituraSdl : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint("SDL_WAVE_TRUNCATION", "strict");
    SDL_SetHint("SDL_WAVE_FACT_CHUNK", "strict");
    SDL_SetHint("SDL_WAVE_RIFF_CHUNK_SIZE", "strict");
  }
  // Frames that SDL decoded, or -1 with SDL's reason.
  static long quadros(const QByteArray& b, std::string& erro) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 tam = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(b.constData(), int(b.size()));
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &tam)) {
      erro = SDL_GetError();
      return -1;
    }
    const long n = long(tam) / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
    SDL_FreeWAV(buf);
    return n;
  }
};

TEST_F(LeituraSdl, EveryClipOpens) {
  for (const std::string& n : nomes::catalogo()) {
    SCOPED_TRACE(n);
    QFile f(QStringLiteral(ZUMBAR_VOZ "/") + QString::fromStdString(n));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::string erro;
    EXPECT_GT(quadros(f.readAll(), erro), 2205) << erro;  // more than 0.1 s
  }
}

TEST_F(LeituraSdl, EveryBuiltInSoundOpensWithItsFactChunk) {
  for (const QString& n : nomesembutidos()) {
    SCOPED_TRACE(n.toStdString());
    std::string erro;
    const long q = quadros(embutido(n), erro);
    EXPECT_GT(q, 0) << erro;
    if (n == "DOM5") {
      EXPECT_EQ(q, 3308);
    }
  }
}

}  // namespace
