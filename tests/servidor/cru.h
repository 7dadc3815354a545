#pragma once
// A raw WebSocket connection to the server, below Qt: it can come from a chosen loopback address
// (Qt's socket cannot bind one), keep a tiny receive buffer, and read only when told.

#include <QByteArray>

#include <vector>

namespace teste {

class cru {
 public:
  // origem: the loopback address it comes from (127.0.0.1 when null); recepcao: the size of its
  // receive buffer, the system's when 0. The handshake is sent at once.
  explicit cru(quint16 porta, const char* origem = nullptr, int recepcao = 0);
  ~cru();
  cru(const cru&) = delete;
  cru& operator=(const cru&) = delete;
  bool ligado() const { return ligado_; }
  // Reads the handshake's answer only, so the server takes it as connected.
  bool aceito();
  // A masked text frame, as a client must send.
  void texto(const QByteArray& t);
  // Everything waiting to be read now.
  QByteArray recebe();

 private:
  void envia(const QByteArray& b);
  int fd_ = -1;
  bool ligado_ = false;
};

// The server's unmasked text frames at the front of a stream, taken off it; a frame not yet
// whole stays.
std::vector<QByteArray> quadros(QByteArray& fluxo);

}  // namespace teste
