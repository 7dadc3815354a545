// Test helper for the Windows build: stands in for the speech environment's screen reader with
// real top-level windows titled "monitvox", and closes a window of the game by its title.
//
//   leitorfalso abre N obedece|ignora|primeiraignora
//                                   opens N windows (with primeiraignora only the first ignores
//                                   the close request); prints "pronto" once they exist; when the
//                                   last one is gone, or on WM_APP, prints the close requests each
//                                   window received and ends
//   leitorfalso fecha TITULO        posts a close request to every visible top-level window
//                                   whose title starts so; prints how many
//   leitorfalso lista               prints the title of every visible top-level window

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string modo = "obedece";
int abertas = 0;
std::vector<int> pedidos;

LRESULT CALLBACK trata(HWND h, UINT m, WPARAM w, LPARAM l) {
  const auto i = static_cast<std::size_t>(GetWindowLongPtrA(h, GWLP_USERDATA));
  switch (m) {
    case WM_CLOSE:
      ++pedidos[i];
      if (modo == "obedece" || (modo == "primeiraignora" && i > 0)) DestroyWindow(h);
      return 0;
    case WM_APP:
      PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      if (--abertas == 0) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

int abre(int n) {
  WNDCLASSA c{};
  c.lpfnWndProc = trata;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "leitorfalso";
  if (!RegisterClassA(&c)) return 1;
  pedidos.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    HWND h = CreateWindowExA(0, c.lpszClassName, "monitvox", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                             nullptr, nullptr, c.hInstance, nullptr);
    if (!h) return 1;
    SetWindowLongPtrA(h, GWLP_USERDATA, i);
    ++abertas;
  }
  std::printf("pronto\n");
  std::fflush(stdout);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  for (int p : pedidos) std::printf("pedidos %d\n", p);
  std::fflush(stdout);
  return 0;
}

struct busca {
  const char* titulo;
  int achadas = 0;
};

BOOL CALLBACK cada(HWND h, LPARAM l) {
  auto* b = reinterpret_cast<busca*>(l);
  char t[256] = {};
  GetWindowTextA(h, t, sizeof t);
  if (IsWindowVisible(h) && std::strncmp(t, b->titulo, std::strlen(b->titulo)) == 0) {
    PostMessageA(h, WM_CLOSE, 0, 0);
    ++b->achadas;
  }
  return TRUE;
}

int fecha(const char* titulo) {
  busca b{titulo};
  EnumWindows(cada, reinterpret_cast<LPARAM>(&b));
  std::printf("%d\n", b.achadas);
  return b.achadas > 0 ? 0 : 1;
}

BOOL CALLBACK mostra(HWND h, LPARAM) {
  char t[256] = {};
  GetWindowTextA(h, t, sizeof t);
  if (IsWindowVisible(h) && t[0]) std::printf("%s\n", t);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "abre") == 0) {
    modo = argv[3];
    return abre(std::atoi(argv[2]));
  }
  if (argc == 3 && std::strcmp(argv[1], "fecha") == 0) return fecha(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "lista") == 0) {
    EnumWindows(mostra, 0);
    std::fflush(stdout);
    return 0;
  }
  std::fprintf(stderr,
               "usage: leitorfalso abre N obedece|ignora|primeiraignora | fecha TITLE | lista\n");
  return 2;
}
