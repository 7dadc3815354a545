// Fuzzes the loading of a clip file the way the queue's player takes it: the WAV check that the
// device-less player and the tests rely on, then the SDL player itself (Mix_LoadWAV of a named
// file on SDL's dummy driver), started and cut as the queue would. Whatever the bytes, nothing
// may crash, and a clip the mixer accepts must hold every byte it says it holds, since the mixer
// reads all of them on its audio thread.

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* pasta = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  arquivo = std::string(pasta) + "/fuzz_clipe." + std::to_string(getpid()) + ".wav";
  std::atexit([] { std::remove(arquivo.c_str()); });
  if (!mplib::abreaudio()) {
    falha("SDL audio did not open on the dummy driver");
  }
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

  // The mixer's loader on the bytes themselves. The chunk is what the audio thread will read:
  // walk every byte it claims, so a length beyond the buffer shows up here under the address
  // sanitizer rather than later, out of sight, on the audio thread.
  if (SDL_RWops* rw = SDL_RWFromConstMem(dados, static_cast<int>(tamanho))) {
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
