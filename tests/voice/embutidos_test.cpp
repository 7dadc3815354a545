// The tile's built-in sounds, read back from the library's resources: their exact chunk
// layout and format, and the lookup by name whatever the case.
// This binary links embutidos statically, so passing also shows that the resources reach a
// program that links the library.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embutidos.h"
#include "wav.h"

namespace {

struct formatoembutido {
  const char* nome;
  uint16_t canais, bits;
  uint32_t tamfmt;
  double minimo, maximo;  // seconds
};

// The value words are cut to the words themselves.
const formatoembutido casos[] = {
    {"DOM5", 1, 8, 18, 0.150, 0.150}, {"P0", 2, 16, 16, 0.2, 0.45}, {"P1", 2, 16, 16, 0.2, 0.45},
    {"P2", 2, 16, 16, 0.2, 0.45},     {"P3", 2, 16, 16, 0.2, 0.45}, {"P4", 2, 16, 16, 0.2, 0.45},
    {"P5", 2, 16, 16, 0.2, 0.45},     {"P6", 2, 16, 16, 0.2, 0.45}, {"PE", 2, 16, 16, 0.1, 0.25},
};

// The click, the first value, the joining word and the second value, for every tile of the set:
// a player walking the hand hears a tile whole in about a second.
TEST(Embutidos, EveryTileReadsItselfInAboutASecond) {
  std::string erro;
  auto dura = [&](const QString& n) {
    const auto w = lewav(embutido(n), erro);
    return w ? w->duracao() : 99.0;
  };
  double maior = 0, soma = 0;
  int n = 0;
  for (int a = 0; a <= 6; ++a)
    for (int b = a; b <= 6; ++b) {
      const double d = dura("dom5") + dura(QString("p%1").arg(a)) + dura("pe") +
                       dura(QString("p%1").arg(b));
      maior = std::max(maior, d);
      soma += d;
      ++n;
    }
  EXPECT_LE(maior, 1.15);
  EXPECT_LE(soma / n, 1.0);
}

TEST(Embutidos, EachSoundHasItsExactFormat) {
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const QByteArray b = embutido(c.nome);
    ASSERT_FALSE(b.isEmpty());
    std::string erro;
    const auto w = lewav(b, erro);
    ASSERT_TRUE(w) << erro;
    EXPECT_EQ(w->pedacos, (std::vector<std::string>{"fmt ", "fact", "data"}));
    EXPECT_EQ(w->tamfmt, c.tamfmt);
    EXPECT_EQ(w->formato, 1);
    EXPECT_EQ(w->canais, c.canais);
    EXPECT_EQ(w->taxa, 22050u);
    EXPECT_EQ(w->bits, c.bits);
    ASSERT_TRUE(w->fact.has_value());
    EXPECT_EQ(*w->fact, w->quadros());
    EXPECT_GE(w->duracao(), c.minimo - 0.001);
    EXPECT_LE(w->duracao(), c.maximo + 0.001);
    EXPECT_GT(w->pico(), 0.25);
  }
}

TEST(Embutidos, ClickHasExactly3308DataBytes) {
  std::string erro;
  const auto w = lewav(embutido("DOM5"), erro);
  ASSERT_TRUE(w) << erro;
  EXPECT_EQ(w->dados.size(), 3308);
  // The 18-byte format chunk ends with an empty extension: no extra format bytes follow.
  const QByteArray b = embutido("DOM5");
  EXPECT_EQ(b.mid(12, 4), "fmt ");
  EXPECT_EQ(b.mid(36, 2), QByteArray(2, '\0'));
}

TEST(Embutidos, NamesAreFoundWhateverTheCase) {
  ASSERT_EQ(nomesembutidos(),
            (QStringList{"DOM5", "P0", "P1", "P2", "P3", "P4", "P5", "P6", "PE"}));
  for (const QString& n : nomesembutidos()) {
    SCOPED_TRACE(n.toStdString());
    const QByteArray b = embutido(n);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(embutido(n.toLower()), b);
    QString misto = n.toLower();
    misto[0] = misto[0].toUpper();
    EXPECT_EQ(embutido(misto), b);
  }
  // The values are distinct recordings, not one sound under nine names.
  EXPECT_NE(embutido("p0"), embutido("p1"));
  EXPECT_NE(embutido("p6"), embutido("pe"));
}

TEST(Embutidos, UnknownNamesGiveNothing) {
  for (const char* n : {"", "p7", "p", "dom", "dom5.wav", "PE ", " pe", "../voz/e",
                        ":/embutidos/dom5.wav", "embutidos/dom5", "p-1"}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(embutido(n).isEmpty());
  }
}

}  // namespace
