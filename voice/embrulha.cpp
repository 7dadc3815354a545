// Re-wraps a PCM WAV written by sox into the chunk layout of the tile's built-in sounds:
// RIFF, a format chunk of 16 or 18 bytes, a "fact" chunk with the frame count, then the data.
// sox writes no fact chunk for PCM, and the tile sounds carry one.
//
// Usage: embrulha IN.wav OUT.wav fmt16|fmt18 [FRAMES|min:FRAMES]
// With FRAMES the sound is cut or padded with silence to exactly that many frames; with
// min:FRAMES it is only padded, so a spoken word is never cut short.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t le32(const std::vector<unsigned char>& b, size_t i) {
  return uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 |
         uint32_t(b[i + 3]) << 24;
}
uint16_t le16(const std::vector<unsigned char>& b, size_t i) {
  return uint16_t(b[i] | b[i + 1] << 8);
}
void put32(std::vector<unsigned char>& o, uint32_t v) {
  for (int k = 0; k < 4; ++k) o.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
void put16(std::vector<unsigned char>& o, uint16_t v) {
  o.push_back(static_cast<unsigned char>(v));
  o.push_back(static_cast<unsigned char>(v >> 8));
}
void puttag(std::vector<unsigned char>& o, const char* t) { o.insert(o.end(), t, t + 4); }

int falha(const std::string& msg) {
  std::fprintf(stderr, "embrulha: %s\n", msg.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5)
    return falha("usage: embrulha IN.wav OUT.wav fmt16|fmt18 [FRAMES|min:FRAMES]");
  const std::string modo = argv[3];
  if (modo != "fmt16" && modo != "fmt18") return falha("format must be fmt16 or fmt18");
  long quadros = -1;
  bool minimo = false;
  if (argc == 5) {
    std::string q = argv[4];
    if (q.rfind("min:", 0) == 0) {
      minimo = true;
      q = q.substr(4);
    }
    char* fim = nullptr;
    quadros = std::strtol(q.c_str(), &fim, 10);
    if (q.empty() || *fim != '\0' || quadros <= 0) return falha("FRAMES must be a positive number");
  }

  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return falha(std::string("cannot read ") + argv[1]);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return falha("not a RIFF WAVE file");

  uint16_t canais = 0, bits = 0;
  uint32_t taxa = 0;
  std::vector<unsigned char> dados;
  bool temfmt = false, temdados = false;
  for (size_t i = 12; i + 8 <= b.size();) {
    const std::string tag(b.begin() + i, b.begin() + i + 4);
    const uint32_t tam = le32(b, i + 4);
    const size_t corpo = i + 8;
    if (tam > b.size() - corpo) return falha("chunk " + tag + " runs past the end");
    if (tag == "fmt ") {
      if (tam < 16) return falha("format chunk too short");
      const uint16_t tipo = le16(b, corpo);
      // 0xFFFE is sox's extensible header for the same PCM samples.
      if (tipo != 1 && tipo != 0xFFFE) return falha("not PCM");
      canais = le16(b, corpo + 2);
      taxa = le32(b, corpo + 4);
      bits = le16(b, corpo + 14);
      temfmt = true;
    } else if (tag == "data") {
      dados.assign(b.begin() + corpo, b.begin() + corpo + tam);
      temdados = true;
    }
    i = corpo + tam + (tam & 1);
  }
  if (!temfmt || !temdados) return falha("missing format or data chunk");
  if (canais == 0 || (bits != 8 && bits != 16)) return falha("only 8 or 16 bit PCM");

  const uint16_t bloco = uint16_t(canais * bits / 8);
  if (quadros > 0 && !(minimo && dados.size() >= size_t(quadros) * bloco)) {
    // 8-bit PCM is unsigned: its silence is 0x80, not 0.
    dados.resize(size_t(quadros) * bloco, bits == 8 ? 0x80 : 0x00);
  } else {
    dados.resize(dados.size() / bloco * bloco);
  }
  const uint32_t n = uint32_t(dados.size() / bloco);
  const uint32_t tamfmt = modo == "fmt18" ? 18 : 16;

  std::vector<unsigned char> o;
  puttag(o, "RIFF");
  put32(o, 0);  // filled in below
  puttag(o, "WAVE");
  puttag(o, "fmt ");
  put32(o, tamfmt);
  put16(o, 1);
  put16(o, canais);
  put32(o, taxa);
  put32(o, taxa * bloco);
  put16(o, bloco);
  put16(o, bits);
  if (tamfmt == 18) put16(o, 0);  // no extra format bytes
  puttag(o, "fact");
  put32(o, 4);
  put32(o, n);
  puttag(o, "data");
  put32(o, uint32_t(dados.size()));
  o.insert(o.end(), dados.begin(), dados.end());
  if (dados.size() & 1) o.push_back(0);
  const uint32_t riff = uint32_t(o.size() - 8);
  for (int k = 0; k < 4; ++k) o[4 + k] = static_cast<unsigned char>(riff >> (8 * k));

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(o.data()), std::streamsize(o.size()));
  out.close();
  if (!out) return falha(std::string("cannot write ") + argv[2]);
  return 0;
}
