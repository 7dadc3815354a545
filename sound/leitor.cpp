// Hand-off with the screen reader of the speech environment: its window is closed while the
// game speaks, and the marker file tells the environment that the game holds the voice.

#include <chrono>
#include <filesystem>
#include <fstream>

#include "interno.h"
#include "mplib.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mplib {

namespace {

constexpr const char* janelaleitor = "monitvox";
// A window asked to close stays findable until its own thread handles the request, which takes
// many rounds of this loop, and a reader window may ignore the request altogether: the search is
// bounded by time, so that every window gets its turn and the start still cannot hang.
constexpr auto limiteleitor = std::chrono::seconds(1);

class buscanada : public buscajanela {
 public:
  bool existe(const std::string&) override { return false; }
  void pedefechar(const std::string&) override {}
};

#ifdef _WIN32
class buscawindows : public buscajanela {
 public:
  bool existe(const std::string& titulo) override {
    return FindWindowA(nullptr, titulo.c_str()) != nullptr;
  }
  void pedefechar(const std::string& titulo) override {
    if (HWND h = FindWindowA(nullptr, titulo.c_str())) PostMessageA(h, WM_CLOSE, 0, 0);
  }
};
#endif

std::unique_ptr<buscajanela> buscapadrao() {
#ifdef _WIN32
  return std::make_unique<buscawindows>();
#else
  return std::make_unique<buscanada>();
#endif
}

std::string marcadorpadrao() {
#ifdef _WIN32
  return "c:\\calaboca.$$$";
#else
  return std::string();  // no speech environment here, so no marker
#endif
}

struct leitor {
  std::unique_ptr<buscajanela> busca = buscapadrao();
  std::string marcador = marcadorpadrao();
};

leitor& ld() {
  static leitor* l = new leitor;
  return *l;
}

}  // namespace

void defineleitor(std::unique_ptr<buscajanela> b, std::string marcador) {
  ld().busca = b ? std::move(b) : buscapadrao();
  ld().marcador = std::move(marcador);
}

void calaleitor() {
  if (edicaoatual() == edicao::zumbarino) return;
  auto& l = ld();
  const auto fim = std::chrono::steady_clock::now() + limiteleitor;
  while (l.busca->existe(janelaleitor) && std::chrono::steady_clock::now() < fim)
    l.busca->pedefechar(janelaleitor);
  if (l.marcador.empty()) return;
  // Errors are ignored: the game plays on without the environment.
  std::ofstream f(l.marcador, std::ios::binary | std::ios::trunc);
}

void liberaleitor() {
  if (edicaoatual() == edicao::zumbarino) return;
  if (ld().marcador.empty()) return;
  std::error_code e;
  std::filesystem::remove(ld().marcador, e);
}

namespace interno {

void reinicialeitor() {
  ld().busca = buscapadrao();
  ld().marcador = marcadorpadrao();
}

}  // namespace interno

}  // namespace mplib
