/*
 * Parses a WAV image held in memory into an ondawav and measures its loudest sample. lewavarquivo
 * only loads the file and hands it to lewav, which checks the RIFF header, walks the chunks in
 * file order and then tests the format fields against each other. The first problem ends the
 * reading with a reason in erro and no value; on success erro is left as it was.
 */
#include "wav.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>

namespace {

// Goes through uint8_t because a plain char may be signed, and a byte such as 0xFF would then
// spread ones over the higher bits. Bytes 22 56 00 00 (hex) give 22050. Callers check the bounds.
uint32_t le32(const QByteArray& b, qsizetype i) {
  auto u = [&](qsizetype k) { return uint32_t(uint8_t(b[i + k])); };
  return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
uint16_t le16(const QByteArray& b, qsizetype i) {
  return uint16_t(uint8_t(b[i]) | uint8_t(b[i + 1]) << 8);
}

}  // namespace

double ondawav::pico() const {
  int maior = 0;
  if (bits == 8) {
    for (char c : dados) maior = std::max(maior, std::abs(int(uint8_t(c)) - 128));
    return maior / 128.0;
  }
  if (bits == 16) {
    // The sample is widened to int before abs, so -32768 gives 32768 and a peak of exactly 1.0. An
    // odd last byte is ignored.
    for (qsizetype i = 0; i + 1 < dados.size(); i += 2)
      maior = std::max(maior, std::abs(int(int16_t(le16(dados, i)))));
    return maior / 32768.0;
  }
  return 0.0;
}

std::optional<ondawav> lewav(const QByteArray& b, std::string& erro) {
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") {
    erro = "not a RIFF WAVE image";
    return std::nullopt;
  }
  ondawav w;
  w.tamriff = le32(b, 4);
  // The RIFF size leaves out its own 8-byte header: a 44-byte file must say 36.
  if (qsizetype(w.tamriff) + 8 != b.size()) {
    erro = "RIFF size " + std::to_string(w.tamriff) + " does not match the file size " +
           std::to_string(b.size());
    return std::nullopt;
  }
  bool temfmt = false, temdados = false;
  qsizetype i = 12;
  while (i < b.size()) {
    if (i + 8 > b.size()) {
      erro = "truncated chunk header";
      return std::nullopt;
    }
    const std::string tag = b.mid(i, 4).toStdString();
    const uint32_t tam = le32(b, i + 4);
    const qsizetype corpo = i + 8;
    // Compared with the bytes that remain, which the header check above keeps from being negative.
    if (tam > uint32_t(b.size() - corpo)) {
      erro = "chunk " + tag + " runs past the end";
      return std::nullopt;
    }
    w.pedacos.push_back(tag);
    if (tag == "fmt ") {
      if (tam < 16) {
        erro = "format chunk too short";
        return std::nullopt;
      }
      w.tamfmt = tam;
      w.formato = le16(b, corpo);
      w.canais = le16(b, corpo + 2);
      w.taxa = le32(b, corpo + 4);
      w.bytesporsegundo = le32(b, corpo + 8);
      w.bloco = le16(b, corpo + 12);
      w.bits = le16(b, corpo + 14);
      temfmt = true;
    } else if (tag == "fact") {
      if (tam < 4) {
        erro = "fact chunk too short";
        return std::nullopt;
      }
      w.fact = le32(b, corpo);
    } else if (tag == "data") {
      w.dados = b.mid(corpo, tam);
      temdados = true;
    }
    // Chunks start at even offsets, so a 3-byte body is followed by one padding byte that its size
    // does not count.
    i = corpo + tam + (tam & 1);
  }
  if (!temfmt || !temdados) {
    erro = "no format or no data chunk";
    return std::nullopt;
  }
  // Two channels of 16 bits need a block of 4 and, at 22050 Hz, 88200 bytes per second.
  if (w.canais == 0 || w.bloco != w.canais * w.bits / 8 || w.bytesporsegundo != w.taxa * w.bloco) {
    erro = "inconsistent format chunk";
    return std::nullopt;
  }
  return w;
}

std::optional<ondawav> lewavarquivo(const QString& caminho, std::string& erro) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) {
    erro = "cannot open " + caminho.toStdString();
    return std::nullopt;
  }
  return lewav(f.readAll(), erro);
}
