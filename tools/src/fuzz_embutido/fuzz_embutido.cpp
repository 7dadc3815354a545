// Fuzzes the loading of a tile's embedded sound from bytes, down both roads tocaembutido takes:
// the mixer's loader from memory on SDL's dummy driver, and the WAV check that times the sound
// when there is no device. A sound that cannot be read is reported and skipped; nothing may
// crash, and a sound that started must be stoppable at once.

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "interno.h"
#include "mplib.h"

namespace {

[[noreturn]] void falha(const char* porque) {
  std::fprintf(stderr, "fuzz_embutido: %s\n", porque);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!mplib::abreaudio()) {
    falha("SDL audio did not open on the dummy driver");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  // A deep copy, as the resource bytes of the real program outlive the sound.
  const QByteArray wav(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));

  mplib::embutidossemsom(false);
  mplib::tocaembutido("fuzz", wav, false);
  mplib::interno::paraembutido();
  if (mplib::embutidotocando()) falha("a built-in sound still plays after being stopped");

  // Without a device the sound only takes its time; waiting is skipped so a long header
  // cannot stall the run.
  mplib::embutidossemsom(true);
  mplib::tocaembutido("fuzz", wav, false);
  mplib::interno::paraembutido();
  if (mplib::embutidotocando()) falha("a built-in sound still plays after being stopped");

  // The journal would otherwise grow with every run.
  mplib::limpadiario();
  return 0;
}
