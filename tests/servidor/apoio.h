#pragma once
// A server on the loopback for one test, and clients for it.

#include <QUrl>

#include <memory>

#include "cliente.h"
#include "servidor.h"

namespace teste {

// The server's limits with the message rate lifted: scripted players move at machine speed,
// far above what the limit lets a person do. The tests of the rate set their own.
servidor::limites rapido();

struct sala {
  std::unique_ptr<servidor::servidor> srv;
  QUrl url;
  std::vector<std::unique_ptr<cliente>> clientes;

  explicit sala(servidor::limites l = rapido(), quint64 semente = 0);
  // A connected client that has said hello; tarde ms after connecting, the whole process
  // stalled (as on a loaded machine) when tarde is given.
  cliente& novo(int tarde = 0);
  // A table of `jogadores` with `pessoas` people (roster names from nomes), started, each
  // person playing by itself when automatico.
  std::vector<cliente*> mesa(int jogadores, int pessoas, bool automatico, bool duplas = false);
};

// The tiles a text mentions, as "a-b" with the smaller value first.
QStringList pedrasem(const QByteArray& texto);

}  // namespace teste
