#pragma once
// A small reader of RIFF WAVE images, strict enough to tell a good recording from a broken one.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ondawav {
  std::vector<std::string> pedacos;  // chunk tags in file order
  uint32_t tamriff = 0;              // the size written in the RIFF header
  uint32_t tamfmt = 0;               // size of the format chunk
  uint16_t formato = 0;              // 1 = PCM
  uint16_t canais = 0;
  uint32_t taxa = 0;
  uint32_t bytesporsegundo = 0;
  uint16_t bloco = 0;
  uint16_t bits = 0;
  std::optional<uint32_t> fact;  // frame count of the "fact" chunk
  QByteArray dados;

  uint32_t quadros() const { return bloco ? uint32_t(dados.size()) / bloco : 0; }
  double duracao() const { return taxa ? double(quadros()) / taxa : 0.0; }
  // Largest sample magnitude, 0..1 of full scale (8-bit samples are unsigned around 128).
  double pico() const;
};

// Reads a whole WAV image; on failure says why in erro.
std::optional<ondawav> lewav(const QByteArray& b, std::string& erro);
std::optional<ondawav> lewavarquivo(const QString& caminho, std::string& erro);
