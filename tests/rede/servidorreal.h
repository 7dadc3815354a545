#pragma once
// The real zumbar-servidor for a test, started as a player would start it, on a free port of
// the loopback or the one given. The Linux build starts the program itself; the Windows
// edition's tests, under wine, which runs no Linux program, ask the build machine's helper
// (zumbar-hospedeiro, up while the suite runs) to start and kill it for them.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace teste {

class servidor {
 public:
  explicit servidor(QStringList argumentos = {}, int porta = 0);
  ~servidor();
  servidor(const servidor&) = delete;
  servidor& operator=(const servidor&) = delete;

  // Started again (after mata, or in its place) with the same arguments.
  bool sobe(int porta = 0);
  void mata();  // killed at once: every connection drops without a word
  int porta() const { return url.port(); }
  // Where it listens, with a trailing slash; empty when it did not start.
  QUrl url;

  // A file of this machine as the server sees it (under wine, the host's path behind drive Z:).
  static QString caminho(const QString& arquivo);
#ifdef ZUMBAR_HOSPEDEIRO
  // The helper's address file, when not the build's (the helper's own test).
  static void usahospedeiro(const QString& arquivo);
#endif

 private:
  struct processo;
  QStringList argumentos_;
  std::unique_ptr<processo> p_;
};

}  // namespace teste
