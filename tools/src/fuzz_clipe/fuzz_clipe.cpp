// Fuzzes the loading of a clip file the way the queue's player takes it: the WAV check that the
// device-less player and the tests rely on, then the SDL player itself (Mix_LoadWAV of a named
// file on SDL's dummy driver), started and cut as the queue would. Whatever the bytes, nothing
// may crash, and a clip the mixer accepts must hold every byte it says it holds, since the mixer
// reads all of them on its audio thread.
//
// SDL's WAV loader allocates the length a chunk declares before it reads and finds the file
// shorter. Without sanitizers those pages are never touched and a 56-byte file declaring 4 GB
// loads at once; under the address sanitizer every such allocation poisons, quarantines and
// recycles half a gigabyte of shadow memory, tens of seconds on a busy machine. So the loader is
// handed the bytes with every chunk that reaches far past the end cut to a length just past it:
// it still meets a truncated chunk, and the malloc limit catches any other allocation out of
// proportion to the input.

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interno.h"
#include "mplib.h"

namespace {

std::string arquivo;
std::unique_ptr<mplib::tocador> tocador;

[[noreturn]] void falha(const char* porque) {
  std::fprintf(stderr, "fuzz_clipe: %s\n", porque);
  std::remove(arquivo.c_str());  // libFuzzer keeps the input itself
  std::abort();
}
// Writes the bytes where the player will open them; /dev/shm keeps it off the disk.
bool grava(const std::uint8_t* dados, std::size_t tamanho) {
  std::FILE* f = std::fopen(arquivo.c_str(), "wb");
  if (!f) return false;
  const bool ok = tamanho == 0 || std::fwrite(dados, 1, tamanho, f) == tamanho;
  return std::fclose(f) == 0 && ok;
}

// How far past the end of the bytes a chunk may still reach in what the loader is given.
constexpr std::uint32_t folga = 64 * 1024;

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// The bytes with the declared length of every chunk that reaches more than folga bytes past the
// end brought down to folga past it. The chunks follow the RIFF header, or, in a file that begins
// with "WAVE" and has no RIFF header (SDL reads those too), that word.
std::vector<std::uint8_t> limita(const std::uint8_t* dados, std::size_t tamanho) {
  std::vector<std::uint8_t> r(dados, dados + tamanho);
  std::size_t pos = tamanho >= 4 && std::memcmp(dados, "WAVE", 4) == 0 ? 4 : 12;
  while (pos + 8 <= r.size()) {
    std::uint8_t* c = r.data() + pos;
    const std::uint32_t n = le32(c + 4);
    const std::size_t resta = r.size() - pos - 8;
    if (n > resta + folga) {
      const auto m = static_cast<std::uint32_t>(resta + folga);
      for (int i = 0; i < 4; ++i) c[4 + i] = static_cast<std::uint8_t>(m >> (8 * i));
      break;  // the chunk runs past the end: nothing follows it
    }
    pos += 8 + std::size_t(n) + (n & 1u);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* pasta = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  arquivo = std::string(pasta) + "/fuzz_clipe." + std::to_string(getpid()) + ".wav";
  std::atexit([] { std::remove(arquivo.c_str()); });
  if (!mplib::abreaudio()) {
    falha("SDL audio did not open on the dummy driver");
  }
  // The mixer takes bytes that begin as a MIDI file for music and has FluidSynth load the whole
  // SoundFont to render them, on a pool of spinning threads, at every such input: most of the
  // campaign's time, and memory growing with each. The synthesiser is not what is tried here, so
  // it finds no SoundFont and the mixer refuses those inputs once it has read their header.
  Mix_SetSoundFonts("/nonexistent/fuzz_clipe.sf2");
  tocador = mplib::tocadorsdl();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  std::chrono::microseconds duracao{0};
  std::string erro;
  const bool valido =
      mplib::interno::lewav(reinterpret_cast<const char*>(dados), tamanho, duracao, erro);
  if (valido && duracao.count() < 0) falha("a negative playing time");
  if (!valido && erro.empty()) falha("a clip refused without a reason");

  if (!grava(dados, tamanho)) falha("could not write the clip to test");
  std::chrono::microseconds doarquivo{0};
  std::string erroarquivo;
  // The same check from the file must reach the same verdict.
  if (mplib::interno::learquivo(arquivo, doarquivo, erroarquivo) != valido)
    falha("the file and its bytes get different verdicts");
  if (valido && doarquivo != duracao) falha("the file and its bytes get different lengths");

  // From here on the loader gets the bytes with no chunk reaching far past their end.
  const std::vector<std::uint8_t> limitados = limita(dados, tamanho);
  if (limitados != std::vector<std::uint8_t>(dados, dados + tamanho) &&
      !grava(limitados.data(), limitados.size()))
    falha("could not write the clip to test");

  // The mixer's loader on the bytes themselves. The chunk is what the audio thread will read:
  // walk every byte it claims, so a length beyond the buffer shows up here under the address
  // sanitizer rather than later, out of sight, on the audio thread.
  if (SDL_RWops* rw = SDL_RWFromConstMem(limitados.data(), static_cast<int>(limitados.size()))) {
    if (Mix_Chunk* c = Mix_LoadWAV_RW(rw, 1)) {
      unsigned soma = 0;
      for (Uint32 i = 0; i < c->alen; ++i) soma += c->abuf[i];
      volatile unsigned guarda = soma;
      (void)guarda;
      Mix_FreeChunk(c);
    }
  }

  // And the queue's own player on the file, opened, started and cut.
  std::string motivo;
  if (tocador->abre(arquivo, motivo)) {
    if (tocador->toca(motivo)) {
      (void)tocador->tocando();
      tocador->para();
    }
  } else if (motivo.empty()) {
    falha("the player refused a clip without a reason");
  }
  return 0;
}
