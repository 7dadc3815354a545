#include "unica.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "janela.h"
#include "mplib.h"

#ifdef _WIN32
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QTimer>
#else
#include <QLocalServer>
#include <QLocalSocket>
#endif

namespace unica {

namespace {

edicao edicao_ = edicao::zumbar;

const char* programa() { return edicao_ == edicao::zumbarino ? "zumbarino" : "zumbar"; }

// The user's runtime folder: private to the user (0700), emptied at logout.
QString pasta() {
  const QString p = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return p.isEmpty() ? QDir::tempPath() : p;
}

// The window the player last had in front, to bring back.
class ultimajanela : public QObject {
 public:
  using QObject::QObject;
  QPointer<QWidget> janela;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow()) janela = w;
    }
    return false;
  }
};

ultimajanela* ultima = nullptr;

void vemprafrente() {
  QWidget* w = QApplication::activeModalWidget();
  if (!w && ultima && ultima->janela && ultima->janela->isVisible()) w = ultima->janela;
  if (!w) {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible()) {
        w = t;
        break;
      }
  }
  if (w) {
    if (w->isMinimized()) w->showNormal();
    janela::ativa(w);
  }
  // After whatever is being said, so that no sentence is cut.
  mplib::falar("jaaberto.wav");
}

#ifdef _WIN32

// The message a second copy posts to the first copy's window.
UINT mensagem() {
  static const UINT m = RegisterWindowMessageW(L"zumbarel-mostra");
  return m;
}

class filtro : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& tipo, void* m, qintptr*) override {
    if (tipo != "windows_generic_MSG" || static_cast<MSG*>(m)->message != mensagem()) return false;
    QTimer::singleShot(0, QCoreApplication::instance(), vemprafrente);
    return true;
  }
};

void escuta() { QCoreApplication::instance()->installNativeEventFilter(new filtro); }

struct busca {
  DWORD pid;
  HWND janela;
};

BOOL CALLBACK olha(HWND h, LPARAM l) {
  auto* b = reinterpret_cast<busca*>(l);
  DWORD p = 0;
  GetWindowThreadProcessId(h, &p);
  if (p != b->pid || !IsWindowVisible(h)) return TRUE;
  b->janela = h;
  return FALSE;
}

// The second copy: the first copy's visible window, found by the process the lock names, is
// brought to the front (the copy just started by the player may give the front away) and told
// to speak.
[[noreturn]] void chamaprimeira(QLockFile& trava) {
  qint64 pid = 0;
  QString maquina, app;
  busca b{0, nullptr};
  for (int tentativa = 0; tentativa < 30 && !b.janela; ++tentativa) {
    if (trava.getLockInfo(&pid, &maquina, &app)) {
      b.pid = static_cast<DWORD>(pid);
      EnumWindows(olha, reinterpret_cast<LPARAM>(&b));
    }
    if (!b.janela) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (b.janela) {
    AllowSetForegroundWindow(b.pid);
    if (IsIconic(b.janela)) ShowWindow(b.janela, SW_RESTORE);
    SetForegroundWindow(b.janela);
    PostMessageW(b.janela, mensagem(), 0, 0);
  }
  std::_Exit(b.janela ? 0 : 1);
}

#else

QString nomeservidor() {
  return pasta() + QLatin1Char('/') + QString::fromLatin1(programa()) + QStringLiteral(".sock");
}

// The first copy: answers "mostra" and nothing else, from the user's own socket.
void escuta() {
  const QString nome = nomeservidor();
  // A socket left by a copy that crashed; the lock says no live copy owns it.
  QLocalServer::removeServer(nome);
  auto* servidor = new QLocalServer(QCoreApplication::instance());
  servidor->setSocketOptions(QLocalServer::UserAccessOption);
  if (!servidor->listen(nome)) {
    std::fprintf(stderr, "%s: outra cópia não poderá chamar esta (%s)\n", programa(),
                 servidor->errorString().toLocal8Bit().constData());
    std::fflush(stderr);
    return;
  }
  QObject::connect(servidor, &QLocalServer::newConnection, servidor, [servidor] {
    while (QLocalSocket* c = servidor->nextPendingConnection()) {
      QObject::connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
      QObject::connect(c, &QLocalSocket::readyRead, c, [c] {
        if (!c->canReadLine()) {
          if (c->bytesAvailable() > 64) c->abort();
          return;
        }
        if (c->readLine(64).trimmed() == "mostra") {
          vemprafrente();
          c->write("ok\n");
          c->flush();
        }
        c->disconnectFromServer();
      });
    }
  });
}

// The second copy: calls the first and ends. The first may have taken the lock an instant ago
// and not be listening yet, so the call is tried for a few seconds.
[[noreturn]] void chamaprimeira(QLockFile&) {
  bool respondeu = false;
  for (int tentativa = 0; tentativa < 30 && !respondeu; ++tentativa) {
    QLocalSocket s;
    s.connectToServer(nomeservidor());
    if (!s.waitForConnected(200)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    s.write("mostra\n");
    if (s.waitForBytesWritten(2000) && s.waitForReadyRead(5000))
      respondeu = s.readLine(16).trimmed() == "ok";
    break;
  }
  if (respondeu)
    std::fprintf(stderr, "%s: o jogo já está aberto; a janela dele veio para a frente\n",
                 programa());
  else
    std::fprintf(stderr, "%s: o jogo já está aberto, mas não respondeu\n", programa());
  std::fflush(stderr);
  std::_Exit(respondeu ? 0 : 1);
}

#endif

// Run while the application object is made, after the screen was found.
void confere() {
  QDir().mkpath(pasta());
  // Held for the life of the process; the system drops it when the process ends in any way.
  static auto* trava = new QLockFile(pasta() + QLatin1Char('/') + QString::fromLatin1(programa()) +
                                     QStringLiteral(".lock"));
  trava->setStaleLockTime(0);  // stale only when its owner is gone, however long it ran
  bool livre = trava->tryLock(0);
  // The owner keeps its lock file open and locked: the system lets no one else delete it (on
  // Windows) or lock it (elsewhere) while the owner lives. A lock that can be removed was left by
  // a copy that is gone, even where its process number was given to another process (wine hands
  // out the same few numbers again at once).
  if (!livre && trava->error() == QLockFile::LockFailedError && trava->removeStaleLockFile())
    livre = trava->tryLock(0);
  if (livre) {
    ultima = new ultimajanela(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(ultima);
    escuta();
    return;
  }
  if (trava->error() == QLockFile::LockFailedError) chamaprimeira(*trava);
  // No lock can be made here: the game runs as if alone.
}

}  // namespace

void vigia(edicao e) {
  edicao_ = e;
  qAddPreRoutine(confere);
}

}  // namespace unica
