#include "leitorwindows.h"

#include <windows.h>
// The UI Automation interfaces need the OLE types first.
#include <ole2.h>
#include <oleauto.h>
#include <tlhelp32.h>
#include <uiautomationcore.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>

#include "leitortela.h"

namespace mplib {

namespace {

// From the UI Automation documentation; the compiler's headers predate the call.
enum notificacaotipo { NotificationKind_Other = 4 };
// "All": each notification is said when the reader can, and none replaces another. The kinds
// marked Important cut what the reader is saying, and the MostRecent ones drop the sentences not
// yet said; the game's sentences must do neither.
enum notificacaoprocessa { NotificationProcessing_All = 2 };

using uiaaviso = HRESULT(WINAPI*)(IRawElementProviderSimple*, int, int, BSTR, BSTR);
using uiahospedeiro = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);

struct chamadas {
  uiaaviso aviso = nullptr;
  uiahospedeiro hospedeiro = nullptr;
};

// Looked up by name, never imported: a system without the call must still start the game.
const chamadas& uia() {
  static const chamadas c = [] {
    chamadas r;
    HMODULE m = LoadLibraryW(L"uiautomationcore.dll");
    if (!m) return r;
    r.aviso = reinterpret_cast<uiaaviso>(
        reinterpret_cast<void*>(GetProcAddress(m, "UiaRaiseNotificationEvent")));
    r.hospedeiro = reinterpret_cast<uiahospedeiro>(
        reinterpret_cast<void*>(GetProcAddress(m, "UiaHostProviderFromHwnd")));
    return r;
  }();
  return c;
}

BOOL CALLBACK achajanela(HWND h, LPARAM l) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND*>(l) = h;
  return FALSE;
}

// The game's window the player is in, or else any of its visible windows: readers speak the
// notifications of the program that has the focus.
HWND janeladojogo() {
  HWND f = GetForegroundWindow();
  DWORD pid = 0;
  if (f) GetWindowThreadProcessId(f, &pid);
  if (f && pid == GetCurrentProcessId()) return f;
  HWND h = nullptr;
  EnumWindows(achajanela, reinterpret_cast<LPARAM>(&h));
  return h;
}

// The element the notification comes from: the window itself, as UI Automation knows it (its
// host provider); this one adds nothing of its own to it.
class provedor : public IRawElementProviderSimple {
 public:
  explicit provedor(HWND h) : h_(h) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** r) override {
    if (!r) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple)) {
      *r = static_cast<IRawElementProviderSimple*>(this);
      AddRef();
      return S_OK;
    }
    *r = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&n_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&n_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* r) override {
    if (!r) return E_POINTER;
    *r = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                      ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** r) override {
    if (!r) return E_POINTER;
    *r = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* r) override {
    if (!r) return E_POINTER;
    VariantInit(r);  // VT_EMPTY: the host's and the window's own values stand
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** r) override {
    if (!r) return E_POINTER;
    *r = nullptr;
    return uia().hospedeiro ? uia().hospedeiro(h_, r) : E_NOTIMPL;
  }

 private:
  virtual ~provedor() = default;
  HWND h_;
  LONG n_ = 1;
};

class anunciadoruia_ : public anunciador {
 public:
  bool pronto() override { return temnotificacaouia() && janeladojogo(); }

  bool anuncia(const QString& frase) override {
    HWND h = janeladojogo();
    if (!h || !temnotificacaouia()) return false;
    provedor* p = new provedor(h);
    BSTR texto = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(frase.utf16()),
                                   static_cast<UINT>(frase.size()));
    // One activity for all the game's sentences, for readers that sort them by it.
    BSTR atividade = SysAllocString(L"zumbar.frase");
    const HRESULT r =
        uia().aviso(p, NotificationKind_Other, NotificationProcessing_All, texto, atividade);
    SysFreeString(atividade);
    SysFreeString(texto);
    p->Release();
    return SUCCEEDED(r);
  }
};

bool bandeiraligada() {
  BOOL ligado = FALSE;
  return SystemParametersInfoW(SPI_GETSCREENREADER, 0, &ligado, 0) && ligado != FALSE;
}

void rele() { defineleitorativo(bandeiraligada() || narradorrodando()); }

// Sees the announcement of the flag's change, which comes to every top-level window. It may be
// sent from the reader's own process, inside whose call the game must not call out: the flag is
// read again once the event loop runs.
bool relependente = false;

class filtro : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
    if (tipo != "windows_generic_MSG" && tipo != "windows_dispatcher_MSG") return false;
    const MSG* m = static_cast<const MSG*>(mensagem);
    if (m->message == WM_SETTINGCHANGE && m->wParam == SPI_SETSCREENREADER && !relependente) {
      relependente = true;
      QTimer::singleShot(0, QCoreApplication::instance(), [] {
        relependente = false;
        rele();
      });
    }
    return false;
  }
};

struct vigia {
  std::unique_ptr<filtro> f;
  std::unique_ptr<QTimer> relogio;
};

vigia& vg() {
  static vigia* v = new vigia;
  return *v;
}

}  // namespace

bool temnotificacaouia() { return uia().aviso && uia().hospedeiro; }

std::unique_ptr<anunciador> anunciadoruia() { return std::make_unique<anunciadoruia_>(); }

bool narradorrodando() {
  HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (s == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W p{};
  p.dwSize = sizeof p;
  bool achou = false;
  for (BOOL ok = Process32FirstW(s, &p); ok && !achou; ok = Process32NextW(s, &p))
    achou = lstrcmpiW(p.szExeFile, L"Narrator.exe") == 0;
  CloseHandle(s);
  return achou;
}

void vigialeitorwindows(bool periodico) {
  paravigialeitorwindows();
  rele();
  auto& v = vg();
  if (!QCoreApplication::instance()) return;
  v.f = std::make_unique<filtro>();
  QCoreApplication::instance()->installNativeEventFilter(v.f.get());
  if (!periodico) return;
  v.relogio = std::make_unique<QTimer>();
  v.relogio->setInterval(1000);
  QObject::connect(v.relogio.get(), &QTimer::timeout, [] { rele(); });
  v.relogio->start();
}

void paravigialeitorwindows() {
  auto& v = vg();
  v.relogio.reset();
  if (v.f && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(v.f.get());
  v.f.reset();
}

}  // namespace mplib
