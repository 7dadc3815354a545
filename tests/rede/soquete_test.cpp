// Our own WebSocket transport against a peer whose every byte the test writes: the answers to
// the upgrade, frames cut anywhere across reads, pings, closes and broken frames.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>
#include <vector>

#include "soquete.h"

namespace {

using rede::soquete;
namespace P = rede::soqueteprotocolo;

// Does nothing when an application object already exists. Otherwise it builds one whose argc and
// argv are static, because QCoreApplication keeps referring to them after the constructor returns,
// and leaves it alive for the rest of the process.
void aplicacao() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char nome[] = "testes_soquete";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

// Both ends of the connection live in this thread, so nothing moves unless the event loop runs
// here. The condition is tested before the deadline, so one that has just come true wins even when
// the time is spent. With a condition that stays false, this simply runs the loop for about ms
// milliseconds.
bool ate(const std::function<bool()>& pronto, int ms = 5000) {
  QDeadlineTimer prazo(ms);
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// The handshake hashes the key as the base64 text it arrived in, not decoded, followed by the
// protocol's fixed GUID. The 20-byte SHA-1 digest becomes 28 base64 characters.
QByteArray aceite(const QByteArray& chave) {
  return QCryptographicHash::hash(chave + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                  QCryptographicHash::Sha1)
      .toBase64();
}

// A frame as a server writes it: never masked.
QByteArray quadro(int op, const QByteArray& carga, bool final = true, int extra = 0) {
  QByteArray q;
  // The final bit, the reserved bits from extra and the opcode share the first byte: quadro(1,
  // "x", true, 0x40) starts with 0x80 | 0x40 | 1 = 0xC1.
  q += char((final ? 0x80 : 0) | extra | op);
  const auto n = quint64(carga.size());
  // The shortest length form is chosen, high byte first. 5 fits in the second byte itself, 200
  // becomes 126, 0x00, 0xC8, and 70000 becomes 127 and eight bytes ending in 0x01, 0x11, 0x70.
  if (n < 126) {
    q += char(n);
  } else if (n <= 0xffff) {
    q += char(126);
    q += char(n >> 8);
    q += char(n & 0xff);
  } else {
    q += char(127);
    for (int i = 7; i >= 0; --i) q += char((n >> (8 * i)) & 0xff);
  }
  return q + carga;
}

// A close carries its code in two bytes, high byte first, before the reason: 4002 is 0x0F, 0xA2.
// Without a reason the payload is those two bytes alone.
QByteArray fecho(int code, const QByteArray& motivo = {}) {
  QByteArray c;
  c += char(code >> 8);
  c += char(code & 0xff);
  return quadro(8, c + motivo);
}

// A client frame after decoding. The payload is already unmasked, so mascarado is what remains to
// tell a test whether the client masked it, as the protocol demands of clients.
struct lido {
  int op = -1;
  bool final = false;
  bool mascarado = false;
  QByteArray carga;
};

// The scripted server: one connection, its request read, the answer and frames written as told.
struct par {
  QTcpServer srv;
  // Owned by srv, which is the parent of the sockets it hands out; null until abre takes the
  // connection.
  QTcpSocket* t = nullptr;
  QByteArray entrada;  // bytes from the client after its request
  // The request's head up to and including the blank line.
  QByteArray pedido;
  soquete s;
  std::vector<QString> textos;
  std::vector<QByteArray> pongs;
  // Counted rather than flagged, so a test also catches a signal emitted twice.
  int conectou = 0, desligou = 0, erros = 0;

  // The signals are connected before any open, so even an immediate failure is counted. The check
  // on listen is an EXPECT because an ASSERT cannot be used in a constructor.
  par() {
    aplicacao();
    EXPECT_TRUE(srv.listen(QHostAddress::LocalHost));
    QObject::connect(&s, &soquete::textMessageReceived, [this](const QString& x) { textos.push_back(x); });
    QObject::connect(&s, &soquete::connected, [this] { ++conectou; });
    QObject::connect(&s, &soquete::disconnected, [this] { ++desligou; });
    // The name error is both this signal and a getter, so the overload has to be picked
    // explicitly.
    QObject::connect(&s, qOverload<QAbstractSocket::SocketError>(&soquete::error), [this](QAbstractSocket::SocketError) { ++erros; });
    QObject::connect(&s, &soquete::pong, [this](quint64, const QByteArray& p) { pongs.push_back(p); });
  }
  // The port is whatever the system gave listen. The path and query are there so a test can find
  // them again in the request line.
  QUrl url() const { return QUrl(QString("ws://127.0.0.1:%1/mesa?x=1").arg(srv.serverPort())); }

  // Opens, reads the request and answers it with resposta(key); whether all that happened.
  bool abre(const std::function<QByteArray(const QByteArray&)>& resposta) {
    s.open(url());
    if (!ate([&] { return srv.hasPendingConnections(); })) return false;
    t = srv.nextPendingConnection();
    QObject::connect(t, &QTcpSocket::readyRead, [this] { entrada += t->readAll(); });
    if (!ate([&] {
          entrada += t->readAll();  // what came before the connection was taken
          return entrada.contains("\r\n\r\n");
        }))
      return false;
    // The 4 keeps the blank line in pedido. Bytes after it stay in entrada, where proximo looks
    // for frames.
    const qsizetype fim = entrada.indexOf("\r\n\r\n") + 4;
    pedido = entrada.left(fim);
    entrada.remove(0, fim);
    QByteArray chave;
    // Splitting on the line feed leaves a carriage return at each header's end, which trimmed
    // removes. The name is compared in lower case but the key is cut from the untouched line,
    // since its case matters to the hash; 18 is the length of the name with its colon.
    for (const QByteArray& l : pedido.split('\n'))
      if (l.toLower().startsWith("sec-websocket-key:")) chave = l.mid(18).trimmed();
    // The answer is only queued here, so true does not mean that the client has judged it. Callers
    // must still wait for connected or disconnected, as the overload without arguments does.
    t->write(resposta(chave));
    return true;
  }
  bool abre() { return abre(boa) && ate([&] { return conectou == 1; }); }

  static QByteArray boa(const QByteArray& chave) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " + aceite(chave) + "\r\n\r\n";
  }

  // Writes bytes one at a time, each flushed and given to the event loop, so every read the
  // client makes holds a piece of a frame.
  void aospoucos(const QByteArray& b) {
    for (char c : b) {
      t->write(&c, 1);
      t->flush();
      ate([] { return false; }, 1);
    }
  }

  // The next whole frame the client wrote, unmasked.
  std::optional<lido> proximo(int ms = 3000) {
    // Stays empty when no whole frame arrives in time, which tests also use to show that the
    // client wrote nothing more.
    std::optional<lido> r;
    ate(
        [&] {
          // Until a frame is complete the lambda returns without removing anything, so the next
          // turn parses again from the same first byte.
          if (entrada.size() < 2) return false;
          const auto b0 = quint8(entrada[0]), b1 = quint8(entrada[1]);
          quint64 n = b1 & 0x7f;
          qsizetype c = 2;
          if (n == 126) {
            if (entrada.size() < 4) return false;
            n = (quint8(entrada[2]) << 8) | quint8(entrada[3]);
            c = 4;
          } else if (n == 127) {
            if (entrada.size() < 10) return false;
            n = 0;
            for (int i = 2; i < 10; ++i) n = (n << 8) | quint8(entrada[i]);
            c = 10;
          }
          const bool m = b1 & 0x80;
          // Header, mask and payload must all be here. A second byte of 0x85 means masked with 5
          // bytes, so 2 + 4 + 5 = 11 bytes are needed.
          if (entrada.size() < c + (m ? 4 : 0) + qsizetype(n)) return false;
          // An unmasked frame gets a mask of four zero bytes, which leaves the payload unchanged
          // in the XOR below.
          const QByteArray mascara = m ? entrada.mid(c, 4) : QByteArray(4, 0);
          if (m) c += 4;
          QByteArray carga = entrada.mid(c, qsizetype(n));
          for (qsizetype i = 0; i < carga.size(); ++i) carga[i] = char(carga[i] ^ mascara[i % 4]);
          // By now c counts the mask too. Just this frame is removed, so a second one that came in
          // the same read waits for the next call.
          entrada.remove(0, c + qsizetype(n));
          r = lido{b0 & 0x0f, bool(b0 & 0x80), m, carga};
          return true;
        },
        ms);
    return r;
  }
};

// Gives -1 for a payload too short to hold a code. The casts to quint8 prevent sign extension
// where char is signed: 0x03, 0xE8 must give 1000.
int codigo(const QByteArray& carga) {
  return carga.size() >= 2 ? (quint8(carga[0]) << 8) | quint8(carga[1]) : -1;
}

TEST(Soquete, UpgradesAndSpeaksTextBothWays) {
  par p;
  ASSERT_TRUE(p.abre());
  EXPECT_TRUE(p.pedido.startsWith("GET /mesa?x=1 HTTP/1.1\r\n"));
  EXPECT_TRUE(p.pedido.contains(QByteArray("Host: 127.0.0.1:") + QByteArray::number(p.srv.serverPort())));
  EXPECT_TRUE(p.pedido.contains("Sec-WebSocket-Version: 13\r\n"));
  EXPECT_EQ(p.s.state(), QAbstractSocket::ConnectedState);

  // One from the client, long enough for the 16-bit length, and one short; both masked.
  const QString longo = QString(300, u'é');
  // The return value counts UTF-8 bytes, not characters: 300 times the two bytes of é is 600.
  EXPECT_EQ(p.s.sendTextMessage(longo), 600);
  p.s.sendTextMessage("ola");
  // The two declarators are evaluated left to right, so a is the first frame sent.
  auto a = p.proximo(), b = p.proximo();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->mascarado && b->mascarado);
  EXPECT_EQ(a->op, 1);
  EXPECT_EQ(QString::fromUtf8(a->carga), longo);
  EXPECT_EQ(b->carga, "ola");

  // From the server: the three length forms.
  p.t->write(quadro(1, "curto") + quadro(1, QByteArray(200, 'm')) + quadro(1, QByteArray(70000, 'g')));
  ASSERT_TRUE(ate([&] { return p.textos.size() == 3; }));
  EXPECT_EQ(p.textos[0], "curto");
  EXPECT_EQ(p.textos[1], QString(200, 'm'));
  EXPECT_EQ(p.textos[2], QString(70000, 'g'));
  EXPECT_EQ(p.erros, 0);
}

TEST(Soquete, AnAnswerThatIsNotAnUpgradeOfThisKeyIsRefused) {
  // The first five answers each break one condition of the upgrade and keep the others, so a
  // failure points at the check that is missing. The last has no blank line, so the client must
  // give up by size instead of waiting for the end.
  const struct {
    const char* caso;
    std::function<QByteArray(const QByteArray&)> resposta;
  } casos[] = {
      {"a wrong accept",
       [](const QByteArray&) {
         return QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                           "Connection: Upgrade\r\nSec-WebSocket-Accept: ") +
                aceite("outra chave qualquer") + "\r\n\r\n";
       }},
      {"no accept",
       [](const QByteArray&) {
         return QByteArray("HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
       }},
      {"not 101",
       [](const QByteArray& k) {
         return QByteArray("HTTP/1.1 200 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Accept: ") + aceite(k) + "\r\n\r\n";
       }},
      {"no upgrade",
       [](const QByteArray& k) {
         return QByteArray("HTTP/1.1 101 OK\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ") +
                aceite(k) + "\r\n\r\n";
       }},
      {"an extension not asked for",
       [](const QByteArray& k) {
         // The blank line is the sole match for the replaced text, so the extra header lands at
         // the end of an otherwise good answer.
         return par::boa(k).replace("\r\n\r\n", "\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n");
       }},
      {"headers that never end",
       [](const QByteArray&) { return QByteArray("HTTP/1.1 101 OK\r\n") + QByteArray(20000, 'x'); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    par p;
    ASSERT_TRUE(p.abre(c.resposta));
    ASSERT_TRUE(ate([&] { return p.desligou == 1; }));
    EXPECT_EQ(p.conectou, 0);
    EXPECT_EQ(p.erros, 1);
    EXPECT_FALSE(p.s.errorString().isEmpty());
    EXPECT_EQ(p.s.state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(p.s.sendTextMessage("nada"), -1);
    // Nothing follows the request: no frame goes to a peer that did not upgrade.
    ate([] { return false; }, 50);
    EXPECT_TRUE(p.entrada.isEmpty());
  }
}

TEST(Soquete, AMessageLargerThanTheLimitIsRefused) {
  // With a limit of 100, the first case declares 101 bytes but sends 38 of them. In the second, 60
  // + 41 = 101 although neither fragment is too long alone. The third declares 2^32 bytes, whose
  // low 32 bits are zero, so a length cut to 32 bits would pass for an empty message.
  const struct {
    const char* caso;
    QByteArray bytes;
  } casos[] = {
      // Refused on the declared length: the rest of the frame is never sent.
      {"one frame", quadro(1, QByteArray(101, 'a')).left(40)},
      {"frames that add up", quadro(1, QByteArray(60, 'a'), false) + quadro(0, QByteArray(41, 'b'))},
      {"a 64-bit length", QByteArray("\x81\x7f\x00\x00\x00\x01\x00\x00\x00\x00", 10)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    par p;
    p.s.setMaxAllowedIncomingMessageSize(100);
    ASSERT_TRUE(p.abre());
    p.t->write(quadro(1, QByteArray(100, 'z')));  // the limit itself passes
    ASSERT_TRUE(ate([&] { return p.textos.size() == 1; }));
    p.t->write(c.bytes);
    ASSERT_TRUE(ate([&] { return p.desligou == 1; }));
    EXPECT_EQ(p.textos.size(), 1u);
    EXPECT_EQ(p.s.closeCode(), P::CloseCodeTooMuchData);
    // The close frame can be read after the disconnection because the server side keeps what it
    // received in entrada.
    const auto f = p.proximo();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->op, 8);
    EXPECT_EQ(codigo(f->carga), 1009);
  }
}

TEST(Soquete, TheServersCloseIsEchoedWithItsCodeAndReason) {
  par p;
  ASSERT_TRUE(p.abre());
  p.t->write(fecho(4002, "o assento foi retomado"));
  const auto f = p.proximo();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->op, 8);
  EXPECT_TRUE(f->mascarado);
  EXPECT_EQ(codigo(f->carga), 4002);
  // Checked while the TCP connection is still up on the server's side: code and reason come from
  // the frame, not from the hang-up.
  EXPECT_EQ(int(p.s.closeCode()), 4002);
  EXPECT_EQ(p.s.closeReason(), "o assento foi retomado");
  EXPECT_EQ(p.s.sendTextMessage("tarde"), -1);
  p.t->disconnectFromHost();
  ASSERT_TRUE(ate([&] { return p.desligou == 1; }));
  EXPECT_EQ(p.erros, 0);
  EXPECT_FALSE(p.proximo(100));  // nothing after the close
}

TEST(Soquete, OurCloseWaitsForTheServersAndACutIsAbnormal) {
  {
    par p;
    ASSERT_TRUE(p.abre());
    p.s.close(P::CloseCodeNormal, "tchau");
    const auto f = p.proximo();
    ASSERT_TRUE(f);
    EXPECT_EQ(codigo(f->carga), 1000);
    // The reason starts after the two bytes of the code.
    EXPECT_EQ(f->carga.mid(2), "tchau");
    EXPECT_EQ(p.s.state(), QAbstractSocket::ClosingState);
    p.t->write(fecho(1000));
    p.t->disconnectFromHost();
    ASSERT_TRUE(ate([&] { return p.desligou == 1; }));
  }
  {
    par p;
    ASSERT_TRUE(p.abre());
    // Drops the connection without a close frame, so the client has to supply the code itself and
    // has no reason to report.
    p.t->abort();
    ASSERT_TRUE(ate([&] { return p.desligou == 1; }));
    EXPECT_EQ(p.s.closeCode(), P::CloseCodeAbnormalDisconnection);
    EXPECT_TRUE(p.s.closeReason().isEmpty());
  }
}

TEST(Soquete, PingsAreAnsweredAndOursComeBack) {
  par p;
  ASSERT_TRUE(p.abre());
  p.t->write(quadro(9, "vivo?"));
  auto f = p.proximo();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->op, 10);
  EXPECT_TRUE(f->mascarado);
  EXPECT_EQ(f->carga, "vivo?");

  p.s.ping("eco");
  f = p.proximo();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->op, 9);
  EXPECT_EQ(f->carga, "eco");
  p.t->write(quadro(10, f->carga));
  ASSERT_TRUE(ate([&] { return p.pongs.size() == 1; }));
  EXPECT_EQ(p.pongs[0], "eco");
}

TEST(Soquete, FramesCutAnywhereAndFragmentsWithControlsBetweenMakeWholeMessages) {
  par p;
  ASSERT_TRUE(p.abre());
  // A message in three fragments with a ping between them, a character of two bytes split
  // across two fragments, and a long frame after; all of it one byte per write.
  const QByteArray mesa = QString("mesa ç pronta").toUtf8();
  // The ç is the bytes 0xC3 0xA7 at positions 5 and 6, so meio is 6. The fragments are "mesa "
  // with 0xC3, then 0xA7 with " p", then "ronta". Neither of the first two is valid UTF-8 alone,
  // so the text can be checked only once joined.
  const qsizetype meio = mesa.indexOf(char(0xc3)) + 1;
  p.aospoucos(quadro(1, mesa.left(meio), false) + quadro(9, "p") + quadro(0, mesa.mid(meio, 3), false) +
              quadro(0, mesa.mid(meio + 3)) + quadro(1, QByteArray(300, 'x')));
  ASSERT_TRUE(ate([&] { return p.textos.size() == 2; }));
  EXPECT_EQ(p.textos[0], "mesa ç pronta");
  EXPECT_EQ(p.textos[1], QString(300, 'x'));
  // The pong shows that the ping was answered although it arrived inside an unfinished message.
  const auto f = p.proximo();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->op, 10);
  EXPECT_EQ(f->carga, "p");
  EXPECT_EQ(p.erros, 0);
}

TEST(Soquete, ABrokenFrameClosesWithAReason) {
  // 1002 is the protocol's code for a broken rule and 1007 for data that does not fit its type.
  // The long ping has 126 bytes, one more than a control frame may carry; 1005 is reserved for
  // reporting locally that no code came; and 0xC3 needs a continuation byte, which 0x28 is not.
  const struct {
    const char* caso;
    QByteArray bytes;
    int code;
  } casos[] = {
      {"masked by the server", QByteArray("\x81\x83\x01\x02\x03\x04" "abc", 10), 1002},
      {"a reserved bit", quadro(1, "x", true, 0x40), 1002},
      {"an unknown opcode", quadro(3, "x"), 1002},
      {"an unknown control", quadro(11, "x"), 1002},
      {"a fragmented ping", quadro(9, "x", false), 1002},
      {"a long ping", quadro(9, QByteArray(126, 'p')), 1002},
      {"a continuation of nothing", quadro(0, "x"), 1002},
      {"a new message inside another", quadro(1, "a", false) + quadro(1, "b"), 1002},
      {"a close of one byte", quadro(8, "x"), 1002},
      {"a close with a code not to be sent", fecho(1005), 1002},
      {"text that is not UTF-8", quadro(1, "\xc3\x28"), 1007},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    par p;
    ASSERT_TRUE(p.abre());
    p.t->write(c.bytes);
    ASSERT_TRUE(ate([&] { return p.desligou == 1; }));
    // Nothing reaches the application, not even the valid "a" that began a message before the
    // second one interrupted it.
    EXPECT_TRUE(p.textos.empty());
    EXPECT_EQ(p.erros, 1);
    EXPECT_EQ(int(p.s.closeCode()), c.code);
    EXPECT_FALSE(p.s.closeReason().isEmpty());
    const auto f = p.proximo();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->op, 8);
    EXPECT_EQ(codigo(f->carga), c.code);
  }
}

TEST(Soquete, NoServerThereIsAnErrorAndADisconnection) {
  aplicacao();
  // The port comes from a server that is closed at the end of the block, so the number is a real
  // one with nobody listening.
  quint16 porta;
  {
    QTcpServer s;
    ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
    porta = s.serverPort();
  }
  soquete s;
  int erros = 0, desligou = 0;
  QObject::connect(&s, qOverload<QAbstractSocket::SocketError>(&soquete::error), [&](QAbstractSocket::SocketError) { ++erros; });
  QObject::connect(&s, &soquete::disconnected, [&] { ++desligou; });
  s.open(QUrl(QString("ws://127.0.0.1:%1/").arg(porta)));
  ASSERT_TRUE(ate([&] { return desligou == 1; }));
  EXPECT_EQ(erros, 1);
  EXPECT_EQ(s.error(), QAbstractSocket::ConnectionRefusedError);
  s.open(QUrl("http://127.0.0.1/"));
  // Checked without running the event loop: an unsupported scheme must be reported before open
  // returns.
  EXPECT_EQ(desligou, 2);
  EXPECT_EQ(s.error(), QAbstractSocket::UnsupportedSocketOperationError);
}

}  // namespace
