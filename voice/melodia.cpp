// Writes "dom.mid", the tune the earlier edition plays while the players are chosen: a cheerful
// eight-bar melody on marimba over an oom-pah bass, about 16 s, as a standard MIDI file of
// format 0. The same bytes every time, so the build output does not change from run to run.
//
// Usage: melodia OUT.mid

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int tpq = 480;                // ticks per quarter note
constexpr int colcheia = tpq / 2;       // an eighth note
constexpr uint32_t andamento = 500000;  // microseconds per quarter: 120 beats a minute

struct nota {
  int altura;   // MIDI note number
  int oitavos;  // length in eighths
};

// C5 is 72. Bars of eight eighths over the chords C F G C | C F G C.
const std::vector<nota> melodia{
    {72, 1}, {76, 1}, {79, 1}, {76, 1}, {84, 2}, {79, 2},                    // C
    {81, 1}, {79, 1}, {77, 1}, {81, 1}, {84, 2}, {81, 2},                    // F
    {83, 1}, {81, 1}, {79, 1}, {83, 1}, {86, 2}, {83, 2},                    // G
    {84, 2}, {79, 1}, {76, 1}, {72, 4},                                      // C
    {76, 1}, {77, 1}, {79, 1}, {81, 1}, {79, 2}, {76, 2},                    // C
    {77, 1}, {79, 1}, {81, 1}, {84, 1}, {81, 2}, {77, 2},                    // F
    {74, 1}, {76, 1}, {77, 1}, {79, 1}, {83, 1}, {81, 1}, {79, 1}, {77, 1},  // G
    {76, 2}, {79, 2}, {84, 4},                                               // C
};

// Root and fifth of each bar's chord, played on the beats.
const std::vector<std::pair<int, int>> baixo{{48, 43}, {41, 48}, {43, 50}, {48, 43},
                                             {48, 43}, {41, 48}, {43, 50}, {48, 43}};

struct evento {
  uint32_t tique;
  int ordem;  // at the same tick, notes end before new ones start
  std::vector<uint8_t> bytes;
};

void vlq(std::vector<uint8_t>& o, uint32_t v) {
  uint8_t pilha[5];
  int n = 0;
  do {
    pilha[n++] = uint8_t(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n-- > 0) o.push_back(uint8_t(pilha[n] | (n > 0 ? 0x80 : 0)));
}

void toca(std::vector<evento>& ev, uint8_t canal, int altura, uint8_t forca, uint32_t inicio,
          uint32_t duracao) {
  ev.push_back({inicio, 1, {uint8_t(0x90 | canal), uint8_t(altura), forca}});
  ev.push_back({inicio + duracao, 0, {uint8_t(0x80 | canal), uint8_t(altura), 0}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: melodia OUT.mid\n");
    return 2;
  }
  std::vector<evento> ev;
  ev.push_back(
      {0,
       0,
       {0xFF, 0x51, 0x03, uint8_t(andamento >> 16), uint8_t(andamento >> 8), uint8_t(andamento)}});
  ev.push_back({0, 0, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});  // 4/4
  ev.push_back({0, 0, {0xC0, 12}});                       // channel 1: marimba
  ev.push_back({0, 0, {0xC1, 32}});                       // channel 2: acoustic bass
  // Full channel volume: the synthesizer's default is quiet beside the spoken clips.
  ev.push_back({0, 0, {0xB0, 7, 127}});
  ev.push_back({0, 0, {0xB1, 7, 127}});

  uint32_t t = 0;
  for (const auto& n : melodia) {
    const uint32_t dur = uint32_t(n.oitavos * colcheia);
    // Marimba notes are short anyway; a small gap keeps repeated notes apart.
    toca(ev, 0, n.altura, 112, t, dur * 9 / 10);
    t += dur;
  }
  const uint32_t fim = t;
  t = 0;
  for (const auto& [raiz, quinta] : baixo) {
    for (int tempo = 0; tempo < 4; ++tempo) {
      toca(ev, 1, tempo % 2 == 0 ? raiz : quinta, 96, t, tpq * 3 / 4);
      t += tpq;
    }
  }

  std::stable_sort(ev.begin(), ev.end(), [](const evento& a, const evento& b) {
    return a.tique != b.tique ? a.tique < b.tique : a.ordem < b.ordem;
  });
  std::vector<uint8_t> trilha;
  uint32_t antes = 0;
  for (const auto& e : ev) {
    vlq(trilha, e.tique - antes);
    antes = e.tique;
    trilha.insert(trilha.end(), e.bytes.begin(), e.bytes.end());
  }
  // Let the last chord ring for half a bar before the end of the track.
  vlq(trilha, fim + 2 * tpq - antes);
  trilha.insert(trilha.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> o{
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, uint8_t(tpq >> 8), uint8_t(tpq & 0xFF),
      'M', 'T', 'r', 'k'};
  const uint32_t tam = uint32_t(trilha.size());
  for (int k = 3; k >= 0; --k) o.push_back(uint8_t(tam >> (8 * k)));
  o.insert(o.end(), trilha.begin(), trilha.end());

  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(o.data()), std::streamsize(o.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "melodia: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
