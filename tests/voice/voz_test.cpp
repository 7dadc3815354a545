// The generated clip folder: exactly the clips the game queues, each one a recording a player
// can hear, plus the earlier edition's tune.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <set>
#include <string>

#include "nomes.h"
#include "wav.h"

namespace {

const QString pasta = QStringLiteral(ZUMBAR_VOZ);

std::set<std::string> esperados() {
  std::set<std::string> s(nomes::catalogo().begin(), nomes::catalogo().end());
  s.insert("dom.mid");
#ifdef _WIN32
  s.insert("dom.ogg");  // the tune as Windows plays it
#endif
  return s;
}

TEST(Gravacoes, FolderHoldsExactlyTheCatalogueAndTheTune) {
  std::set<std::string> achados;
  const QDir d(pasta);
  ASSERT_TRUE(d.exists()) << pasta.toStdString();
  for (const QString& n :
       d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    achados.insert(n.toStdString());
  ASSERT_EQ(nomes::catalogo().size(), 126u);
  EXPECT_EQ(achados, esperados());
}

TEST(Gravacoes, EveryClipIsAnAudiblePcmWav) {
  for (const std::string& n : nomes::catalogo()) {
    SCOPED_TRACE(n);
    std::string erro;
    const auto w = lewavarquivo(pasta + "/" + QString::fromStdString(n), erro);
    ASSERT_TRUE(w) << erro;
    EXPECT_EQ(w->formato, 1);
    EXPECT_EQ(w->canais, 2);
    EXPECT_EQ(w->taxa, 22050u);
    EXPECT_EQ(w->bits, 16);
    EXPECT_GT(w->duracao(), 0.1);
    // A prompt is a few words; only the help reads out every key.
    EXPECT_LT(w->duracao(), n == "ajuda.wav" ? 30.0 : 4.0);
    // The speech is normalised to -1 dB and the effects sit a few dB lower; -12 dB is a
    // clearly audible floor that a silent or broken clip cannot reach.
    EXPECT_GT(w->pico(), 0.25);
  }
}

struct duracaoefeito {
  const char* nome;
  double minimo, maximo;  // seconds
};

TEST(Gravacoes, EffectsHaveTheirLengths) {
  const duracaoefeito casos[] = {
      {"dom1.wav", 1.5, 2.0},    // the shuffle's rattle, while the tiles are scattered
      {"dom2.wav", 0.15, 0.3},   // a tile put down: short, it paces every move
      {"dom3.wav", 0.4, 0.8},    // dealing, once for each seat
      {"palmas.wav", 1.6, 2.5},  // applause after the winner's name
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string erro;
    const auto w = lewavarquivo(pasta + "/" + c.nome, erro);
    ASSERT_TRUE(w) << erro;
    EXPECT_GE(w->duracao(), c.minimo);
    EXPECT_LE(w->duracao(), c.maximo);
    // Not harsh: none of them is pushed to full scale.
    EXPECT_LT(w->pico(), 0.75);
  }
}

// A standard MIDI file read event by event: every track ends where its length says, running
// status is honoured, and the notes that start also stop.
TEST(Gravacoes, TuneIsAValidMidiFile) {
  QFile f(pasta + "/dom.mid");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  auto u8 = [&](qsizetype i) { return uint32_t(uint8_t(b[i])); };
  auto be32 = [&](qsizetype i) {
    return u8(i) << 24 | u8(i + 1) << 16 | u8(i + 2) << 8 | u8(i + 3);
  };
  ASSERT_GE(b.size(), 14);
  ASSERT_EQ(b.left(4), "MThd");
  ASSERT_EQ(be32(4), 6u);
  const uint32_t formato = u8(8) << 8 | u8(9);
  const uint32_t trilhas = u8(10) << 8 | u8(11);
  const uint32_t divisao = u8(12) << 8 | u8(13);
  ASSERT_LE(formato, 1u);
  ASSERT_GE(trilhas, 1u);
  if (formato == 0) {
    ASSERT_EQ(trilhas, 1u);
  }
  ASSERT_GT(divisao, 0u);
  ASSERT_EQ(divisao & 0x8000, 0u) << "ticks per quarter expected, not SMPTE time";

  qsizetype i = 14;
  int notas = 0;
  double segundos = 0;
  for (uint32_t t = 0; t < trilhas; ++t) {
    ASSERT_LE(i + 8, b.size());
    ASSERT_EQ(b.mid(i, 4), "MTrk");
    const qsizetype fim = i + 8 + be32(i + 4);
    ASSERT_LE(fim, b.size());
    i += 8;
    uint32_t status = 0, tempo = 500000;
    double agora = 0;
    bool acabou = false;
    std::multiset<uint32_t> soando;
    auto vlq = [&]() {
      uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        EXPECT_LT(i, fim);
        if (i >= fim) return v;
        const uint32_t c = u8(i++);
        v = v << 7 | (c & 0x7F);
        if (!(c & 0x80)) return v;
      }
      ADD_FAILURE() << "variable-length number longer than 4 bytes";
      return v;
    };
    while (i < fim && !acabou) {
      agora += double(vlq()) * tempo / divisao / 1e6;
      ASSERT_LT(i, fim);
      uint32_t c = u8(i);
      if (c & 0x80) {
        status = c;
        ++i;
      }
      ASSERT_NE(status, 0u) << "running status before any status byte";
      if (status == 0xFF) {
        ASSERT_LT(i, fim);
        const uint32_t tipo = u8(i++);
        const uint32_t n = vlq();
        ASSERT_LE(i + qsizetype(n), fim);
        if (tipo == 0x51) {
          ASSERT_EQ(n, 3u);
          tempo = u8(i) << 16 | u8(i + 1) << 8 | u8(i + 2);
        }
        if (tipo == 0x2F) acabou = true;
        i += n;
        status = 0;  // meta events cancel running status
      } else if (status == 0xF0 || status == 0xF7) {
        i += vlq();
        status = 0;
      } else {
        const uint32_t tipo = status & 0xF0;
        const int bytes = (tipo == 0xC0 || tipo == 0xD0) ? 1 : 2;
        ASSERT_LE(i + bytes, fim);
        for (int k = 0; k < bytes; ++k) ASSERT_EQ(u8(i + k) & 0x80, 0u);
        const uint32_t chave = (status & 0x0F) << 8 | u8(i);
        if (tipo == 0x90 && u8(i + 1) > 0) {
          soando.insert(chave);
          ++notas;
        } else if (tipo == 0x80 || tipo == 0x90) {
          auto it = soando.find(chave);
          EXPECT_NE(it, soando.end()) << "a note stops that never started";
          if (it != soando.end()) soando.erase(it);
        }
        i += bytes;
      }
    }
    EXPECT_TRUE(acabou) << "track without an end-of-track event";
    EXPECT_EQ(i, fim) << "bytes after the end of the track";
    EXPECT_TRUE(soando.empty()) << "notes left sounding at the end";
    i = fim;
    segundos = std::max(segundos, agora);
  }
  EXPECT_EQ(i, b.size());
  EXPECT_GE(notas, 30) << "a melody, not a handful of notes";
  EXPECT_GE(segundos, 10.0);
  EXPECT_LE(segundos, 20.0);
}

}  // namespace
