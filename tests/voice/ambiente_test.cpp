// ctest gives every test the whole headless environment, not just its first variable. This
// binary has no helper that fills the variables in, so what it sees is what ctest passed.

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

TEST(AmbienteDosTestes, CadaVariavelChegaAoTeste) {
  EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
  EXPECT_EQ(qgetenv("SDL_AUDIODRIVER"), QByteArray("dummy"));
}

}  // namespace
