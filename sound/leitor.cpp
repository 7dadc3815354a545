// Hand-off with the screen reader of the speech environment: its window is closed while the
// game speaks, and the marker file tells the environment that the game holds the voice.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "interno.h"
#include "mplib.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mplib {

namespace {

constexpr const char* janelaleitor = "monitvox";
// A window asked to close stays open until its own thread handles the request (under wine about
// two seconds), and a reader window may ignore it altogether. Each window is asked again at a
// human pace, never flooded; the whole hand-off is bounded, so the start cannot hang, and a
// window that ignores the request keeps none of the others from being asked.
constexpr auto limiteleitor = std::chrono::seconds(3);
constexpr auto intervalopedido = std::chrono::milliseconds(500);
constexpr auto passoleitor = std::chrono::milliseconds(50);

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
  std::vector<std::uintptr_t> janelas(const std::string& titulo) override {
    busca b{titulo, {}};
    EnumWindows(cada, reinterpret_cast<LPARAM>(&b));
    return b.achadas;
  }
  void pedefecharjanela(std::uintptr_t j, const std::string&) override {
    HWND h = reinterpret_cast<HWND>(j);
    if (IsWindow(h)) PostMessageA(h, WM_CLOSE, 0, 0);
  }

 private:
  struct busca {
    const std::string& titulo;
    std::vector<std::uintptr_t> achadas;
  };
  // Titles compared as FindWindow compares them, ignoring case.
  static BOOL CALLBACK cada(HWND h, LPARAM l) {
    auto* b = reinterpret_cast<busca*>(l);
    char t[64] = {};
    if (GetWindowTextA(h, t, sizeof t) == static_cast<int>(b->titulo.size()) &&
        lstrcmpiA(t, b->titulo.c_str()) == 0)
      b->achadas.push_back(reinterpret_cast<std::uintptr_t>(h));
    return TRUE;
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

void buscajanela::espera(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

void defineleitor(std::unique_ptr<buscajanela> b, std::string marcador) {
  ld().busca = b ? std::move(b) : buscapadrao();
  ld().marcador = std::move(marcador);
}

void calaleitor() {
  if (edicaoatual() == edicao::zumbarino) return;
  auto& l = ld();
  buscajanela& b = *l.busca;
  const auto inicio = b.agora();
  std::map<std::uintptr_t, std::chrono::steady_clock::time_point> pedidas;
  for (;;) {
    const auto abertas = b.janelas(janelaleitor);
    if (abertas.empty()) break;
    const auto t = b.agora();
    for (std::uintptr_t j : abertas) {
      auto p = pedidas.find(j);
      if (p != pedidas.end() && t - p->second < intervalopedido) continue;
      b.pedefecharjanela(j, janelaleitor);
      pedidas[j] = t;
    }
    if (t - inicio >= limiteleitor) break;
    b.espera(passoleitor);
  }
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
