// Measures what waiting for the voice costs: the queue plays one 5-second clip on the real SDL
// back end while the caller waits for silence, and the processor time of the whole process
// (the mixer's thread included) is set against the wall time.

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mplib.h"

namespace {

// Emits the lowest byte first whatever the host's byte order, as RIFF fields require: 22050
// (0x5622) in 4 bytes goes out as 22 56 00 00.
void poe(std::ofstream& f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Silence at 22050 Hz, 16 bits, stereo: the format of the game's clips.
bool escreveclip(const std::string& caminho, int ms) {
  // For 5000 ms: 110250000 / 1000 = 110250 frames, times 4 bytes = 441000. The first product wraps
  // in 32 bits once ms exceeds 194783.
  const std::uint32_t dados = static_cast<std::uint32_t>(ms) * 22050 / 1000 * 4;
  std::ofstream f(caminho, std::ios::binary);
  f.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 441036 for a file of 441044.
  poe(f, 36 + dados, 4);
  f.write("WAVEfmt ", 8);
  poe(f, 16, 4);
  poe(f, 1, 2);
  poe(f, 2, 2);
  poe(f, 22050, 4);
  poe(f, 22050 * 4, 4);
  poe(f, 4, 2);
  poe(f, 16, 2);
  f.write("data", 4);
  poe(f, dados, 4);
  for (std::uint32_t i = 0; i < dados; ++i) f.put(0);
  return static_cast<bool>(f);
}

double processador() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct medida {
  double cpu;
  double parede;
};

template <class F>
medida mede(F espera) {
  // Queued before either clock is read, so the time spent inside this call is not measured.
  mplib::falar("longo.wav");
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = processador();
  espera();
  // Braced initialisers run left to right, so processor time is read before the wall clock.
  return {processador() - c0,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // mkdtemp replaces the six X's in place, so modelo then holds the folder's real name.
  std::string modelo = (std::filesystem::temp_directory_path() / "esperaXXXXXX").string();
  if (!mkdtemp(modelo.data())) {
    std::fprintf(stderr, "espera: could not create a temporary folder\n");
    return 1;
  }
  const auto anterior = std::filesystem::current_path();
  std::filesystem::current_path(modelo);
  int status = 0;
  if (!escreveclip("longo.wav", 5000)) {
    std::fprintf(stderr, "espera: could not write the clip\n");
    status = 1;
  } else {
    mplib::usatocador(mplib::tocadorsdl());
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::printf("5-second clip on the SDL back end (driver: %s)\n", driver ? driver : "default");
    // The waits run one after another in this order, which nomes must match.
    const medida casos[] = {
        mede([] { mplib::esperacalado(); }),
        mede([] { mplib::esperafalando(); }),
        mede([] { mplib::animaatecalado([] {}); }),
    };
    const char* nomes[] = {"esperacalado", "esperafalando", "animaatecalado (empty pass)"};
    for (int i = 0; i < 3; ++i) {
      const double parte = 100.0 * casos[i].cpu / casos[i].parede;
      std::printf("%-28s wall %.3f s, processor %.3f s, %.2f%% of one core\n", nomes[i],
                  casos[i].parede, casos[i].cpu, parte);
      // One miss decides the status, but the remaining cases still print. Using 0.25 s over 5 s is
      // exactly 5% and misses.
      if (casos[i].parede < 4.9 || parte >= 5.0) status = 2;
    }
    std::printf("%s (goal: under 5%% of one core, and the wait lasts the clip)\n",
                status == 0 ? "ok" : "goal missed");
  }
  mplib::reinicia();
  std::error_code e;
  // Step out of the folder before deleting it; the error_code overloads keep a failed cleanup from
  // throwing or changing the status.
  std::filesystem::current_path(anterior, e);
  std::filesystem::remove_all(modelo, e);
  return status;
}
