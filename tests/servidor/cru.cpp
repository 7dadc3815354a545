/*
 * Speaks the client side of WebSocket by hand over a POSIX socket: the constructor connects and
 * sends the upgrade request, `aceito` consumes the reply, then `texto` writes frames and `recebe`
 * returns raw bytes for `quadros` to split. Reads and writes do not block, and waiting goes
 * through `ate`, so a server on the same thread can keep running.
 */
#include "cru.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "apoio.h"

namespace teste {

cru::cru(quint16 porta, const char* origem, int recepcao) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // Set before connecting, since TCP settles its window scaling during the connection handshake.
  if (recepcao > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &recepcao, sizeof recepcao);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  bool ok = true;
  if (origem) {
    ::inet_pton(AF_INET, origem, &a.sin_addr);
    // The port is still 0 here, so the system picks a free one; the same structure is then
    // refilled with the destination.
    ok = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  a.sin_port = htons(porta);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ligado_ = ok && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  envia("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

cru::~cru() { ::close(fd_); }

bool cru::aceito() {
  QByteArray r;
  return ate([&] {
    char b[1];
    // Reads byte by byte to stop exactly at the blank line; frames arriving right behind the reply
    // stay in the socket for `recebe`.
    while (::recv(fd_, b, 1, MSG_DONTWAIT) == 1) {
      r += b[0];
      if (r.endsWith("\r\n\r\n")) return r.startsWith("HTTP/1.1 101");
    }
    return false;
  });
}

void cru::texto(const QByteArray& t) {
  QByteArray f;
  f += char(0x81);
  if (t.size() < 126) {
    f += char(0x80 | t.size());
  } else {
    // A length of 126 announces two more length bytes, high one first: 300 is sent as 1 and 44,
    // since 1 * 256 + 44 = 300.
    f += char(0x80 | 126);
    f += char(t.size() >> 8);
    f += char(t.size() & 0xff);
  }
  const char mascara[4] = {0x11, 0x22, 0x33, 0x44};
  f.append(mascara, 4);
  for (qsizetype i = 0; i < t.size(); ++i) f += char(t[i] ^ mascara[i % 4]);
  envia(f);
}

QByteArray cru::recebe() {
  QByteArray r;
  char b[4096];
  ssize_t n;
  while ((n = ::recv(fd_, b, sizeof b, MSG_DONTWAIT)) > 0) r.append(b, n);
  // Empty both when nothing is waiting and when the peer has closed.
  return r;
}

void cru::envia(const QByteArray& b) {
  qsizetype feito = 0;
  ate([&] {
    const ssize_t n = ::send(fd_, b.data() + feito, static_cast<size_t>(b.size() - feito),
                             MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) feito += n;
    // A full send buffer is tried again after events have run; another error ends the wait
    // silently with the rest unsent.
    return feito == b.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  });
}

std::vector<QByteArray> quadros(QByteArray& fluxo) {
  std::vector<QByteArray> v;
  for (;;) {
    if (fluxo.size() < 2) return v;
    const auto b = [&](qsizetype i) { return static_cast<quint8>(fluxo[i]); };
    EXPECT_EQ(b(0), 0x81) << "not a final text frame";
    EXPECT_EQ(b(1) & 0x80, 0) << "the server masked a frame";
    qsizetype cabeca = 2, n = b(1) & 0x7f;
    if (n == 126) {
      if (fluxo.size() < 4) return v;
      cabeca = 4;
      n = b(2) << 8 | b(3);
    } else if (n == 127) {
      ADD_FAILURE() << "a frame of 64 KiB or more";
      return v;
    }
    // Nothing is removed until header and payload are both whole, so the caller can append more
    // bytes to the same buffer and call again.
    if (fluxo.size() < cabeca + n) return v;
    v.push_back(fluxo.mid(cabeca, n));
    fluxo.remove(0, cabeca + n);
  }
}

}  // namespace teste
