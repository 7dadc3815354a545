/*
 * Runs the client side of a WebSocket on a QTcpSocket, or a QSslSocket for wss. A connection moves
 * through open, the upgrade request, the check of the server's answer and then the frame loop,
 * with fase_ choosing how incoming bytes are parsed and estado_ holding the state callers see.
 * Bytes gather in entrada_ until a whole header block or frame is there, and fragments gather in
 * mensagem_ until the last one comes. Outgoing frames share one masking writer. Failures record a
 * code and text, then cut the socket, and acaba settles the state and emits disconnected().
 */
#include "soquete.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTcpSocket>

namespace rede {

namespace {

using namespace soqueteprotocolo;

// The server proves it read our key by hashing it with this constant of the protocol.
constexpr char guid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// The answer to the upgrade is a few hundred bytes; a peer that sends more headers than this
// is not a WebSocket server.
constexpr int maxcabecalho = 16 * 1024;

// Frame opcodes as they stand in the low four bits of a frame's first byte. Bit 8 marks the
// control frames, which quadros tests with a single mask.
enum op { continuacao = 0, texto = 1, binario = 2, fecho = 8, opping = 9, oppong = 10 };

QByteArray aceite(const QByteArray& chave) {
  return QCryptographicHash::hash(chave + guid, QCryptographicHash::Sha1).toBase64();
}

// A header's comma-separated tokens, as the HTTP answer lists them.
bool temtoken(const QByteArray& valor, const QByteArray& token) {
  // A value such as "keep-alive, Upgrade" gives two tokens, and the trimmed, case-blind comparison
  // finds the second.
  for (const QByteArray& t : valor.split(','))
    if (t.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

soquete::soquete(const QString& origem, Version, QObject* parent)
    : QObject(parent), origem_(origem) {
  espera_.setSingleShot(true);
  connect(&espera_, &QTimer::timeout, this, &soquete::abort);
}

soquete::~soquete() {
  // The socket is a child, destroyed by QObject's destructor after this class's own members are
  // gone. Cutting its signals first keeps it from calling into a half-destroyed object.
  if (t_) t_->disconnect(this);
}

void soquete::open(const QUrl& url) {
  if (t_) {
    // The old socket is dropped without going through acaba, so opening again over a live
    // connection emits no disconnected() for it.
    t_->disconnect(this);
    t_->abort();
    t_->deleteLater();
    t_ = nullptr;
  }
  url_ = url;
  entrada_.clear();
  mensagem_.clear();
  opmensagem_ = -1;
  fechoenviado_ = false;
  codigo_ = CloseCodeNormal;
  motivo_.clear();
  textoerro_.clear();
  fase_ = fase::nenhuma;
  const bool seguro = url.scheme() == "wss";
  if (!seguro && url.scheme() != "ws") {
    // erro does nothing in UnconnectedState, so the state must move on first for error() and
    // disconnected() to be emitted.
    estado_ = QAbstractSocket::ConnectingState;
    erro(QAbstractSocket::UnsupportedSocketOperationError,
         tr("Unsupported WebSocket scheme: %1").arg(url.scheme()));
    return;
  }
  estado_ = QAbstractSocket::ConnectingState;
  if (seguro) {
    auto* s = new QSslSocket(this);
    if (tls_) s->setSslConfiguration(*tls_);
    // With TLS the request waits for encrypted rather than connected, so that it is written only
    // once the handshake is done.
    connect(s, &QSslSocket::encrypted, this, &soquete::pronto);
    t_ = s;
  } else {
    t_ = new QTcpSocket(this);
    connect(t_, &QTcpSocket::connected, this, &soquete::pronto);
  }
  connect(t_, &QTcpSocket::readyRead, this, &soquete::le);
  connect(t_, &QTcpSocket::errorOccurred, this,
          [this](QAbstractSocket::SocketError e) { erro(e, t_->errorString()); });
  connect(t_, &QTcpSocket::disconnected, this, &soquete::acaba);
  const int porta = url.port(seguro ? 443 : 80);
  if (auto* s = qobject_cast<QSslSocket*>(t_))
    s->connectToHostEncrypted(url.host(), porta);
  else
    t_->connectToHost(url.host(), porta);
}

void soquete::pronto() {
  QByteArray k(16, Qt::Uninitialized);
  // The key is 16 random bytes, new for each connection, and goes out as 24 characters of base64.
  // chave_ keeps that encoded form because the server hashes the text, not the raw bytes.
  for (char& c : k) c = char(QRandomGenerator::system()->bounded(256));
  chave_ = k.toBase64();
  QByteArray alvo = url_.path(QUrl::FullyEncoded).toUtf8();
  if (alvo.isEmpty()) alvo = "/";
  if (url_.hasQuery()) alvo += '?' + url_.query(QUrl::FullyEncoded).toUtf8();
  QByteArray anfitriao = url_.host(QUrl::FullyEncoded).toUtf8();
  // A colon in the host means an IPv6 address, which needs brackets so that its colons are not
  // read as the one before the port.
  if (anfitriao.contains(':')) anfitriao = '[' + anfitriao + ']';
  if (url_.port() != -1) anfitriao += ':' + QByteArray::number(url_.port());
  QByteArray pedido = "GET " + alvo + " HTTP/1.1\r\nHost: " + anfitriao +
                      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
                      chave_ + "\r\nSec-WebSocket-Version: 13\r\n";
  if (!origem_.isEmpty()) pedido += "Origin: " + origem_.toUtf8() + "\r\n";
  pedido += "\r\n";
  fase_ = fase::resposta;
  t_->write(pedido);
}

void soquete::le() {
  if (!t_) return;
  // One read may hold the end of the headers and the first frames together. After a good answer
  // the code goes straight on to quadros, since no further readyRead is certain to come for those
  // bytes.
  entrada_ += t_->readAll();
  if (fase_ == fase::resposta) {
    if (!resposta()) return;
  }
  if (fase_ == fase::quadros || fase_ == fase::fechando) quadros();
}

// Returns true only when the upgrade was accepted and the connection still stands. False means
// either that more bytes are needed or that erro has already ended it.
bool soquete::resposta() {
  const qsizetype fim = entrada_.indexOf("\r\n\r\n");
  if (fim < 0) {
    if (entrada_.size() > maxcabecalho) erro(QAbstractSocket::ConnectionRefusedError,
                                             tr("The server's answer to the upgrade is too long"));
    return false;
  }
  const QList<QByteArray> linhas = entrada_.left(fim).split('\n');
  // Whatever follows the blank line is already frame data and stays in entrada_.
  entrada_.remove(0, fim + 4);
  const QList<QByteArray> status = linhas.value(0).trimmed().split(' ');
  if (status.size() < 2 || !status[0].startsWith("HTTP/1.1") || status[1] != "101") {
    erro(QAbstractSocket::ConnectionRefusedError,
         tr("The server refused the upgrade: %1").arg(QString::fromUtf8(linhas.value(0).trimmed())));
    return false;
  }
  QByteArray upgrade, conexao, aceito;
  bool extra = false;
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const QByteArray& l = linhas[i];
    const qsizetype dois = l.indexOf(':');
    // Skips lines with no colon and lines with nothing before it.
    if (dois <= 0) continue;
    const QByteArray nome = l.left(dois).trimmed().toLower();
    const QByteArray valor = l.mid(dois + 1).trimmed();
    if (nome == "upgrade") upgrade = valor;
    else if (nome == "connection") conexao = valor;
    else if (nome == "sec-websocket-accept") aceito = valor;
    // Nothing of the kind was asked for, so nothing of the kind may be agreed.
    else if (nome == "sec-websocket-extensions" || nome == "sec-websocket-protocol") extra = true;
  }
  QString porque;
  if (upgrade.compare("websocket", Qt::CaseInsensitive) != 0)
    porque = tr("The server's answer does not upgrade to a WebSocket");
  else if (!temtoken(conexao, "upgrade"))
    porque = tr("The server's answer does not upgrade the connection");
  else if (aceito != aceite(chave_))
    porque = tr("The server's Sec-WebSocket-Accept does not match the key");
  else if (extra)
    porque = tr("The server agreed to an extension or subprotocol that was not asked for");
  if (!porque.isEmpty()) {
    erro(QAbstractSocket::ConnectionRefusedError, porque);
    return false;
  }
  // Phase and state are set before connected() is emitted, so a slot may send a message at once.
  fase_ = fase::quadros;
  estado_ = QAbstractSocket::ConnectedState;
  emit connected();
  // A slot of connected() may have aborted or opened again, which leaves no socket or an idle
  // phase. The caller must then not go on to parse frames.
  return t_ != nullptr && fase_ != fase::nenhuma;
}

void soquete::quadros() {
  // Whole frames only; a frame cut across reads waits for the rest of its bytes.
  while (t_ && (fase_ == fase::quadros || fase_ == fase::fechando)) {
    if (entrada_.size() < 2) return;
    const auto b0 = quint8(entrada_[0]);
    const auto b1 = quint8(entrada_[1]);
    const bool final = b0 & 0x80;
    const int opcode = b0 & 0x0f;
    if (b0 & 0x70) return falha(CloseCodeProtocolError, tr("A frame uses a reserved bit"));
    if (b1 & 0x80) return falha(CloseCodeProtocolError, tr("The server masked a frame"));
    // Lengths up to 125 sit in these seven bits; 126 and 127 announce a 2-byte or 8-byte
    // big-endian length instead. The bytes 126, 1, 44 give 1 * 256 + 44 = 300, with a 4-byte
    // header.
    quint64 n = b1 & 0x7f;
    qsizetype cabeca = 2;
    if (n == 126) {
      if (entrada_.size() < 4) return;
      n = (quint64(quint8(entrada_[2])) << 8) | quint8(entrada_[3]);
      cabeca = 4;
    } else if (n == 127) {
      if (entrada_.size() < 10) return;
      n = 0;
      for (int i = 2; i < 10; ++i) n = (n << 8) | quint8(entrada_[i]);
      // A length with the top bit set would not fit the signed qsizetype used below.
      if (n >> 63) return falha(CloseCodeProtocolError, tr("A frame's length is out of range"));
      cabeca = 10;
    }
    const bool controlo = opcode & 0x8;
    if (controlo) {
      if (opcode != fecho && opcode != opping && opcode != oppong)
        return falha(CloseCodeProtocolError, tr("Unknown control frame %1").arg(opcode));
      if (!final) return falha(CloseCodeProtocolError, tr("A control frame is fragmented"));
      if (n > 125) return falha(CloseCodeProtocolError, tr("A control frame is too long"));
    } else {
      if (opcode != continuacao && opcode != texto && opcode != binario)
        return falha(CloseCodeProtocolError, tr("Unknown data frame %1").arg(opcode));
      if (opcode == continuacao && opmensagem_ < 0)
        return falha(CloseCodeProtocolError, tr("A continuation frame with no message begun"));
      if (opcode != continuacao && opmensagem_ >= 0)
        return falha(CloseCodeProtocolError, tr("A new message before the last one ended"));
      // Refused on the length the frame declares, before any of it is kept.
      if (n > limite_ || quint64(mensagem_.size()) + n > limite_)
        return falha(CloseCodeTooMuchData, tr("A message is larger than %1 bytes").arg(limite_));
    }
    // Nothing has been removed yet, so the header is simply parsed again when more bytes arrive.
    if (quint64(entrada_.size() - cabeca) < n) return;
    const QByteArray carga = entrada_.mid(cabeca, qsizetype(n));
    // The frame leaves the buffer before it is handled, because a slot called from here may close
    // or reopen the connection.
    entrada_.remove(0, cabeca + qsizetype(n));
    if (controlo) {
      // Control frames may come between the fragments of a message, so they leave opmensagem_ and
      // mensagem_ untouched.
      controle(opcode, carga);
      continue;
    }
    if (fase_ == fase::fechando) continue;  // data after our close is not delivered
    if (opcode != continuacao) opmensagem_ = opcode;
    mensagem_ += carga;
    if (!final) continue;
    // The message state is reset before any signal goes out, so a slot that calls open() finds
    // nothing left over. UTF-8 is checked on the whole message because a character may be split
    // between two fragments.
    const int op = std::exchange(opmensagem_, -1);
    const QByteArray m = std::exchange(mensagem_, {});
    if (op == texto) {
      QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString s = d(m);
      if (d.hasError()) return falha(CloseCodeWrongDatatype, tr("A text message is not UTF-8"));
      emit textMessageReceived(s);
    } else {
      emit binaryMessageReceived(m);
    }
  }
}

void soquete::controle(int opcode, const QByteArray& carga) {
  if (opcode == opping) {
    if (!fechoenviado_) escreve(oppong, carga);
  } else if (opcode == oppong) {
    // The time runs from the latest ping(), whichever ping this pong answers; it is 0 if none was
    // ever sent.
    emit pong(relogioping_.isValid() ? quint64(relogioping_.elapsed()) : 0, carga);
  } else {
    if (carga.size() == 1) return falha(CloseCodeProtocolError, tr("A close frame of one byte"));
    CloseCode code = CloseCodeMissingStatusCode;
    QString reason;
    if (carga.size() >= 2) {
      // The code is big-endian: bytes 0x03 and 0xE8 give 1000. Codes such as 1005 and 1006 only
      // describe a close locally and are refused when they arrive in a frame.
      const int c = (quint8(carga[0]) << 8) | quint8(carga[1]);
      const bool valido = (c >= 1000 && c <= 1011 && c != 1004 && c != 1005 && c != 1006) ||
                          (c >= 3000 && c <= 4999);
      if (!valido) return falha(CloseCodeProtocolError, tr("A close frame with code %1").arg(c));
      QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      reason = d(carga.mid(2));
      if (d.hasError()) return falha(CloseCodeWrongDatatype, tr("A close reason is not UTF-8"));
      code = CloseCode(c);
    }
    // When our close went out first, this frame is the reply to it, so our own code and reason are
    // kept and nothing is echoed.
    if (!fechoenviado_) {
      codigo_ = code;
      motivo_ = reason;
      // The close echoed with its code; the server ends the connection.
      QByteArray eco;
      if (carga.size() >= 2) eco = carga.left(2);
      escreve(fecho, eco);
      fechoenviado_ = true;
    }
    fase_ = fase::fechando;
    estado_ = QAbstractSocket::ClosingState;
    entrada_.clear();
    // If the socket has not finished disconnecting within two seconds, the timer calls abort.
    // disconnectFromHost first lets the echo still queued be written.
    espera_.start(2000);
    if (t_) t_->disconnectFromHost();
  }
}

void soquete::escreve(int opcode, const QByteArray& carga) {
  if (!t_) return;
  QByteArray q;
  // The longest header takes 14 bytes: 2 fixed, 8 of length and 4 of mask.
  q.reserve(carga.size() + 14);
  q += char(0x80 | opcode);
  const auto n = quint64(carga.size());
  // The smallest length form that fits is used, with 0x80 marking the frame as masked. For 300
  // bytes the length part is 0xFE, 0x01, 0x2C.
  if (n < 126) {
    q += char(0x80 | n);
  } else if (n <= 0xffff) {
    q += char(0x80 | 126);
    q += char(n >> 8);
    q += char(n & 0xff);
  } else {
    q += char(0x80 | 127);
    for (int i = 7; i >= 0; --i) q += char((n >> (8 * i)) & 0xff);
  }
  // Frames from a client must be masked with a fresh key. The four key bytes go in clear before
  // the payload, and payload byte i is XORed with key byte i % 4.
  const quint32 m = QRandomGenerator::system()->generate();
  const char mascara[4] = {char(m >> 24), char(m >> 16), char(m >> 8), char(m)};
  q.append(mascara, 4);
  const qsizetype inicio = q.size();
  q += carga;
  for (qsizetype i = 0; i < carga.size(); ++i) q[inicio + i] = char(q[inicio + i] ^ mascara[i % 4]);
  t_->write(q);
}

qint64 soquete::sendTextMessage(const QString& s) {
  if (estado_ != QAbstractSocket::ConnectedState || fechoenviado_) return -1;
  const QByteArray b = s.toUtf8();
  escreve(texto, b);
  // Counts the UTF-8 payload without the frame header, so it can exceed the number of characters
  // in the string.
  return b.size();
}

void soquete::ping(const QByteArray& payload) {
  if (estado_ != QAbstractSocket::ConnectedState || fechoenviado_) return;
  relogioping_.start();
  // A control frame carries at most 125 bytes; a longer payload is cut.
  escreve(opping, payload.left(125));
}

void soquete::close(CloseCode code, const QString& reason) {
  if (estado_ == QAbstractSocket::UnconnectedState) return;
  // Before the handshake is done there is no one to send a close frame to, so the attempt is
  // aborted. A close already under way is left to finish.
  if (estado_ != QAbstractSocket::ConnectedState || fechoenviado_) {
    if (estado_ != QAbstractSocket::ClosingState) abort();
    return;
  }
  QByteArray carga;
  carga += char(int(code) >> 8);
  carga += char(int(code) & 0xff);
  carga += reason.toUtf8().left(123);
  codigo_ = code;
  motivo_ = reason;
  escreve(fecho, carga);
  fechoenviado_ = true;
  // Frames are still read in this phase so that the server's close is seen, but messages are
  // dropped.
  fase_ = fase::fechando;
  estado_ = QAbstractSocket::ClosingState;
  espera_.start(2000);
}

void soquete::falha(CloseCode code, const QString& porque) {
  // Set before erro runs, which would otherwise replace a normal code with no reason by the
  // abnormal one.
  codigo_ = code;
  motivo_ = porque;
  if (!fechoenviado_ && estado_ == QAbstractSocket::ConnectedState) {
    QByteArray carga;
    carga += char(int(code) >> 8);
    carga += char(int(code) & 0xff);
    escreve(fecho, carga);
    fechoenviado_ = true;
    // abort discards what is still buffered, so the close frame is pushed out now.
    if (t_) t_->flush();
  }
  erro(QAbstractSocket::ConnectionRefusedError, porque);
}

void soquete::erro(QAbstractSocket::SocketError e, const QString& porque) {
  if (estado_ == QAbstractSocket::UnconnectedState) return;
  erro_ = e;
  textoerro_ = porque;
  if (estado_ == QAbstractSocket::ConnectedState && codigo_ == CloseCodeNormal &&
      motivo_.isEmpty())
    codigo_ = CloseCodeAbnormalDisconnection;
  // Emitted while estado_ still holds the state in which the fault happened; disconnected()
  // follows from abort.
  emit error(e);
  abort();
}

void soquete::abort() {
  if (t_) {
    // QTcpSocket's abort can emit disconnected itself, so its signals are cut first and acaba runs
    // once, from the call below. deleteLater is needed because this may be running inside one of
    // the socket's own signals.
    t_->disconnect(this);
    t_->abort();
    t_->deleteLater();
    t_ = nullptr;
  }
  acaba();
}

void soquete::acaba() {
  espera_.stop();
  // Makes a repeated call harmless: disconnected() is emitted once per connection.
  if (estado_ == QAbstractSocket::UnconnectedState) return;
  // A connection that ended with no close from either side ended abnormally.
  if (estado_ == QAbstractSocket::ConnectedState && !fechoenviado_ && motivo_.isEmpty())
    codigo_ = CloseCodeAbnormalDisconnection;
  estado_ = QAbstractSocket::UnconnectedState;
  fase_ = fase::nenhuma;
  if (t_) {
    t_->disconnect(this);
    t_->deleteLater();
    t_ = nullptr;
  }
  // Emitted last, with the state settled and the socket released, so that a slot may call open()
  // from here.
  emit disconnected();
}

}  // namespace rede
