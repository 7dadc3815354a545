// Test helper for the Windows build: reads a window's UI Automation tree from a process of its
// own, as a screen reader does, with the flat client calls (node from the window handle,
// navigation in the raw view, property values).
//
//   arvoreuia HWND   prints one element a line, depth-first, UTF-8, fields separated by tabs:
//                    depth, control type, name, description (or help text where that is empty)
// Exits 2 when the system lacks a call, 3 when the window gives no node.

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// From UI Automation's documentation; the compiler's headers predate most of the client calls,
// which are looked up so that a missing one is reported rather than stopping the start.
using no = void*;
struct condicao {
  int tipo;  // ConditionType_True = 0: every element
};
struct pedidocache {
  condicao* vista;
  int escopo;  // TreeScope_Element = 1
  int* propriedades;
  int npropriedades;
  int* padroes;
  int npadroes;
  int modo;  // AutomationElementMode_Full = 1
};
constexpr int primeirofilho = 3, proximoirmao = 1;  // NavigateDirection
constexpr int idtipo = 30003, idnome = 30005, idajuda = 30013, iddescricao = 30159;

struct cliente {
  HRESULT(WINAPI* dahandle)(HWND, no*) = nullptr;
  HRESULT(WINAPI* propriedade)(no, int, VARIANT*) = nullptr;
  HRESULT(WINAPI* navega)(no, int, condicao*, pedidocache*, SAFEARRAY**, BSTR*) = nullptr;
  HRESULT(WINAPI* devariant)(VARIANT*, no*) = nullptr;
  BOOL(WINAPI* solta)(no) = nullptr;
} uia;

template <typename F>
bool acha(HMODULE m, const char* nome, F& f) {
  f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, nome)));
  if (!f) std::fprintf(stderr, "arvoreuia: the system has no %s\n", nome);
  return f != nullptr;
}

std::string utf8(const wchar_t* s, int n) {
  if (n <= 0) return {};
  const int t = WideCharToMultiByte(CP_UTF8, 0, s, n, nullptr, 0, nullptr, nullptr);
  std::string r(static_cast<std::size_t>(t), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s, n, r.data(), t, nullptr, nullptr);
  // One element a line: the text must not break it.
  for (char& c : r)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return r;
}

std::string texto(no n, int id) {
  VARIANT v;
  VariantInit(&v);
  std::string r;
  if (SUCCEEDED(uia.propriedade(n, id, &v)) && v.vt == VT_BSTR && v.bstrVal)
    r = utf8(v.bstrVal, static_cast<int>(SysStringLen(v.bstrVal)));
  VariantClear(&v);
  return r;
}

int numero(no n, int id) {
  VARIANT v;
  VariantInit(&v);
  int r = 0;
  if (SUCCEEDED(uia.propriedade(n, id, &v)) && v.vt == VT_I4) r = v.lVal;
  VariantClear(&v);
  return r;
}

// The neighbour in direction d, in the raw view; null at the end.
no vizinho(no n, int d) {
  condicao todos{0};
  pedidocache pedido{&todos, 1, nullptr, 0, nullptr, 0, 1};
  SAFEARRAY* sa = nullptr;
  BSTR estrutura = nullptr;
  no r = nullptr;
  if (SUCCEEDED(uia.navega(n, d, &todos, &pedido, &sa, &estrutura)) && sa) {
    LONG i[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(SafeArrayGetElement(sa, i, &v))) uia.devariant(&v, &r);
    VariantClear(&v);
    SafeArrayDestroy(sa);
  }
  SysFreeString(estrutura);
  return r;
}

// Guards against a tree that loops: the game's windows hold a few dozen elements.
int restam = 2000;

void anda(no n, int prof) {
  if (--restam < 0) return;
  std::string lugar = texto(n, iddescricao);
  if (lugar.empty()) lugar = texto(n, idajuda);
  std::printf("%d\t%d\t%s\t%s\n", prof, numero(n, idtipo), texto(n, idnome).c_str(),
              lugar.c_str());
  for (no f = vizinho(n, primeirofilho); f;) {
    anda(f, prof + 1);
    no proximo = vizinho(f, proximoirmao);
    uia.solta(f);
    f = proximo;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: arvoreuia HWND\n");
    return 1;
  }
  const HWND h = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoull(argv[1], nullptr, 0)));
  HMODULE m = LoadLibraryW(L"uiautomationcore.dll");
  if (!m) return 2;
  bool tudo = acha(m, "UiaNodeFromHandle", uia.dahandle);
  tudo = acha(m, "UiaGetPropertyValue", uia.propriedade) && tudo;
  tudo = acha(m, "UiaNavigate", uia.navega) && tudo;
  tudo = acha(m, "UiaHUiaNodeFromVariant", uia.devariant) && tudo;
  tudo = acha(m, "UiaNodeRelease", uia.solta) && tudo;
  if (!tudo) return 2;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  no raiz = nullptr;
  const HRESULT r = uia.dahandle(h, &raiz);
  if (FAILED(r) || !raiz) {
    std::fprintf(stderr, "arvoreuia: no node for window %p (0x%08lx)\n", static_cast<void*>(h),
                 static_cast<unsigned long>(r));
    return 3;
  }
  anda(raiz, 0);
  uia.solta(raiz);
  std::fflush(stdout);
  CoUninitialize();
  return 0;
}
