#pragma once
// The real server program on the loopback for a test, a relay in front of it that can cut or
// freeze every connection as a network does, and a record of what a client heard.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include "cliente.h"
#include "servidorreal.h"

namespace teste {

// The application the event loop needs, made once (before every test, too).
void aplicacao();

// Runs the event loop until pronto() or ms pass; whether pronto().
bool ate(const std::function<bool()>& pronto, int ms = 10000);

// Forwards every connection made to it to a port on the loopback, byte for byte.
class rele : public QObject {
  Q_OBJECT
 public:
  explicit rele(int destino);
  ~rele() override;
  QUrl url() const;
  // Cuts every connection at once (both ends see the connection reset).
  void corta();
  // Stops passing bytes either way without closing anything, as a network that went away
  // silently; and lets them flow again.
  void congela(bool sim);
  // While recusando, new connections are closed as soon as they come.
  bool recusando = false;
  int abertas() const;

 private:
  struct par {
    QTcpSocket* fora;
    QTcpSocket* dentro;
  };
  void passa(par& p);
  QTcpServer srv_;
  int destino_;
  bool congelado_ = false;
  std::vector<std::unique_ptr<par>> pares_;
};

// Everything a client said, in order: each server message and each change of the link.
struct ouvinte {
  explicit ouvinte(rede::cliente& c);
  std::vector<QJsonObject> msgs;
  std::vector<QString> eventos;  // "conectado", "caiu", "voltou", "falhou", "encerrada"
  // The first message of that type after the index de; empty when none came in time.
  QJsonObject espera(const QString& tipo, std::size_t de = 0, int ms = 10000);
  int conta(const QString& evento) const;
  std::vector<QString> tipos(std::size_t de = 0) const;
};

}  // namespace teste
