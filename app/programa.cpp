#include "programa.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "leitortela.h"
#include "mplib.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#endif

programa::programa(edicao e, ambiente amb) {
  Form1 = std::make_unique<TForm1>(e, std::move(amb));
  frmjogo = std::make_unique<Tfrmjogo>(e);
  Form1->frmjogo = frmjogo.get();
  Form2 = std::make_unique<TForm2>(e);
  Form3 = std::make_unique<TForm3>();
  frmjogo->Form2 = Form2.get();
  frmjogo->Form3 = Form3.get();
  Form3->volta = frmjogo.get();
  // The scoreboard is shown while the game window runs modally; as the game window's own
  // window it still takes keys then.
  Form3->setParent(frmjogo.get(), Form3->windowFlags());
}

programa::~programa() = default;

int programa::executa() {
  Form1->show();
  return QApplication::exec();
}

namespace {

// Qt's messages while it looks for the screen, kept back: when none is found Qt ends the program
// with a page about plugins and reinstalling, which tells a player nothing.
std::vector<std::pair<QtMsgType, std::string>>* retidas = nullptr;
const char* nomeprograma = "zumbar";

#ifdef _WIN32
// A windowed program started from the desktop has no stderr: what it says goes into a log
// beside its other data, and what ends it goes into a message box as well.
bool temsaida() {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

bool saidapropria = true;

std::wstring pastalocal() {
  wchar_t b[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", b, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return std::wstring(b) + L"\\zumbar";
}

void abrelog() {
  saidapropria = temsaida();
  if (saidapropria) return;
  const std::wstring pasta = pastalocal();
  if (pasta.empty()) return;
  CreateDirectoryW(pasta.c_str(), nullptr);
  const std::wstring log = pasta + L"\\" +
                           std::wstring(nomeprograma, nomeprograma + std::strlen(nomeprograma)) +
                           L".log";
  // A windowed program's stderr has no file descriptor, and the runtime will not reopen it:
  // the log becomes descriptor 2 and stderr a stream on it.
  const int fd =
      _wopen(log.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return;
  const bool ok = _dup2(fd, 2) == 0;
  _close(fd);
  FILE* f = ok ? _wfdopen(2, L"w") : nullptr;
  if (!f) return;
  *stderr = *f;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

// When no screen can be opened, Qt shows a box of its own about plugins and reinstalling before
// it ends the program; the game's own box says what went wrong instead. A hook on this thread
// keeps any dialog box from being created while Qt starts.
HHOOK semcaixas = nullptr;

LRESULT CALLBACK barracaixa(int codigo, WPARAM w, LPARAM l) {
  if (codigo == HCBT_CREATEWND) {
    const auto* c = reinterpret_cast<const CBT_CREATEWNDW*>(l);
    const LPCWSTR classe = c && c->lpcs ? c->lpcs->lpszClass : nullptr;
    // The dialog class of a message box, by its atom or its name.
    if (classe && (IS_INTRESOURCE(classe) ? reinterpret_cast<ULONG_PTR>(classe) == 0x8002
                                           : std::wcscmp(classe, L"#32770") == 0))
      return 1;
  }
  return CallNextHookEx(semcaixas, codigo, w, l);
}

void soltacaixas() {
  if (semcaixas) UnhookWindowsHookEx(semcaixas);
  semcaixas = nullptr;
}

// Qt would send its messages to the debugger channel, which nobody reads.
void paralog(QtMsgType, const QMessageLogContext&, const QString& texto) {
  std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}
#endif

// Says why the game cannot go on and ends it with 1.
[[noreturn]] void termina(const std::string& texto) {
  std::fprintf(stderr, "%s: %s\n", nomeprograma, texto.c_str());
  std::fflush(stderr);
#ifdef _WIN32
  soltacaixas();
  if (!saidapropria) {
    const QString q = QString::fromStdString(texto);
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(q.utf16()), L"Zumbarel",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
#endif
  std::_Exit(1);
}

// Why no screen could be opened: the platform that was asked for, or else (on X11 and Wayland)
// the variables that name the screen.
std::string semtela() {
  const QByteArray pedida = qgetenv("QT_QPA_PLATFORM");
  std::string r = "o jogo precisa de uma tela e não conseguiu abrir nenhuma (";
  if (!pedida.isEmpty()) return r + "QT_QPA_PLATFORM=" + pedida.toStdString() + ")";
#ifdef _WIN32
  return r + "o Windows não deu nenhuma)";
#else
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool nenhuma = (!display || !*display) && (!wayland || !*wayland);
  return r +
         (nenhuma ? std::string("DISPLAY e WAYLAND_DISPLAY vazias")
                  : std::string("DISPLAY=") + (display ? display : "") +
                        " WAYLAND_DISPLAY=" + (wayland ? wayland : "")) +
         ")";
#endif
}

void retem(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
  if (tipo != QtFatalMsg) {
    retidas->emplace_back(tipo, texto.toStdString());
    return;
  }
  termina(semtela());
}

}  // namespace

int principal(int argc, char** argv, edicao e) {
  nomeprograma = e == edicao::zumbarino ? "zumbarino" : "zumbar";
#ifdef _WIN32
  abrelog();
  qInstallMessageHandler(paralog);
#endif
  std::vector<std::pair<QtMsgType, std::string>> mensagens;
  retidas = &mensagens;
  const QtMessageHandler anterior = qInstallMessageHandler(retem);
#ifdef _WIN32
  semcaixas = SetWindowsHookExW(WH_CBT, barracaixa, nullptr, GetCurrentThreadId());
#endif
  QApplication app(argc, argv);
#ifdef _WIN32
  soltacaixas();
#endif
  qInstallMessageHandler(anterior);
  retidas = nullptr;
  // A screen was found: what Qt said on the way is passed on as it would have been.
  for (const auto& [tipo, texto] : mensagens)
    qt_message_output(tipo, QMessageLogContext(), QString::fromStdString(texto));
  QApplication::setApplicationName(e == edicao::zumbarino ? "zumbarino" : "zumbar");
  // SDL would turn SIGTERM and SIGINT into events nobody reads, and the game could then not be
  // stopped from outside (a logout, a terminal's Ctrl+C).
  if (!qEnvironmentVariableIsSet("SDL_NO_SIGNAL_HANDLERS")) qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
  mplib::defineedicao(e);
  // With a screen reader the sentences are said by the desktop's speech service, one voice
  // after the other with the screen reader's.
  mplib::usatocador(mplib::tocadorleitor(mplib::tocadorsdl()));
  mplib::vigialeitor();
  programa p(e, ambientepadrao());
  return p.executa();
}
