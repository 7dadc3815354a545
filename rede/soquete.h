#pragma once
// A WebSocket client of our own (text messages only), for the builds that have Qt Network but
// no Qt WebSockets. It speaks as much of the protocol as the game's client needs and answers to
// the same calls and signals as QWebSocket, so the client uses either one unchanged.
// Thread rule: the thread it was made on; nothing here ever waits.

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <optional>

class QTcpSocket;

namespace rede {

namespace soqueteprotocolo {
enum Version { VersionLatest = 13 };
// The close codes, as the protocol numbers them.
enum CloseCode : quint16 {
  CloseCodeNormal = 1000,
  CloseCodeGoingAway = 1001,
  CloseCodeProtocolError = 1002,
  CloseCodeDatatypeNotSupported = 1003,
  CloseCodeReserved1004 = 1004,
  CloseCodeMissingStatusCode = 1005,
  CloseCodeAbnormalDisconnection = 1006,
  CloseCodeWrongDatatype = 1007,
  CloseCodePolicyViolated = 1008,
  CloseCodeTooMuchData = 1009,
  CloseCodeMissingExtension = 1010,
  CloseCodeBadOperation = 1011,
  CloseCodeTlsHandshakeFailed = 1015
};
}  // namespace soqueteprotocolo

class soquete : public QObject {
  Q_OBJECT
 public:
  explicit soquete(const QString& origem = {},
                   soqueteprotocolo::Version v = soqueteprotocolo::VersionLatest,
                   QObject* parent = nullptr);
  ~soquete() override;

  // ws:// over TCP, wss:// over TLS; anything else fails at once.
  void open(const QUrl& url);
  // A close frame with code and reason, then the server is left to end the connection.
  void close(soqueteprotocolo::CloseCode code = soqueteprotocolo::CloseCodeNormal,
             const QString& reason = {});
  void abort();
  void ping(const QByteArray& payload = {});
  // Bytes queued, or -1 when not connected.
  qint64 sendTextMessage(const QString& texto);

  void setSslConfiguration(const QSslConfiguration& c) { tls_ = c; }
  // A message larger than this (its frames together) closes the connection as too big.
  void setMaxAllowedIncomingMessageSize(quint64 n) { limite_ = n; }
  quint64 maxAllowedIncomingMessageSize() const { return limite_; }

  QAbstractSocket::SocketState state() const { return estado_; }
  bool isValid() const { return estado_ == QAbstractSocket::ConnectedState; }
  soqueteprotocolo::CloseCode closeCode() const { return codigo_; }
  QString closeReason() const { return motivo_; }
  QAbstractSocket::SocketError error() const { return erro_; }
  QString errorString() const { return textoerro_; }
  QUrl requestUrl() const { return url_; }

 signals:
  void connected();
  void disconnected();
  void error(QAbstractSocket::SocketError e);
  void textMessageReceived(const QString& texto);
  void binaryMessageReceived(const QByteArray& dados);
  void pong(quint64 elapsedTime, const QByteArray& payload);

 private:
  enum class fase { nenhuma, resposta, quadros, fechando };
  void pronto();  // the TCP (or TLS) connection is up: the upgrade request goes out
  void le();
  bool resposta();  // false while the headers have not all come
  void quadros();
  void controle(int op, const QByteArray& carga);
  void escreve(int op, const QByteArray& carga);
  // A protocol fault: said with a close frame when possible, then the connection is cut.
  void falha(soqueteprotocolo::CloseCode code, const QString& porque);
  void erro(QAbstractSocket::SocketError e, const QString& porque);
  void acaba();

  QTcpSocket* t_ = nullptr;
  std::optional<QSslConfiguration> tls_;
  QString origem_;
  QUrl url_;
  QByteArray chave_;
  QByteArray entrada_;
  QByteArray mensagem_;  // the frames of a message so far
  int opmensagem_ = -1;  // the opcode of the message being put together, -1 between messages
  quint64 limite_ = 1 << 20;
  fase fase_ = fase::nenhuma;
  bool fechoenviado_ = false;
  QAbstractSocket::SocketState estado_ = QAbstractSocket::UnconnectedState;
  soqueteprotocolo::CloseCode codigo_ = soqueteprotocolo::CloseCodeNormal;
  QString motivo_;
  QAbstractSocket::SocketError erro_ = QAbstractSocket::UnknownSocketError;
  QString textoerro_;
  QElapsedTimer relogioping_;
  QTimer espera_;  // a close the server never finishes
};

}  // namespace rede
