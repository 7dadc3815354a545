#pragma once
// The game server: many tables in one process, one thread, on Qt's event loop. It owns the
// connections and the tables, enforces the limits on what any client may send or hold, and
// hands each checked request to the client's table.

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "mesa.h"

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace servidor {

struct limites {
  qsizetype mensagem = 4096;         // bytes in one message
  int porsegundo = 20;               // messages a connection may send each second...
  int rajada = 40;                   // ...with bursts of this many
  int descartes = 200;               // dropped for rate in a row before the connection closes
  int ruins = 50;                    // bad messages in a row before it closes
  int tentativas = 10;               // wrong codes and tickets per connection
  // Wrong codes and tickets from one address, over all its connections, within janela ms:
  // past them it may not join or come back until the oldest leaves the window.
  int errados = 20;
  int janela = 60'000;
  int mesas = 2000;
  int conexoes = 5000;
  int porendereco = 64;              // connections from one address, and open tables made there
  qint64 pendente = 256 * 1024;      // bytes queued to a client that does not read
  int ola = 10'000;                  // ms to say hello
  int semmesa = 300'000;             // ms a connection may stay at no table
  int ociosa = 900'000;              // ms a table may stay with no person connected
};

class servidor : public QObject {
  Q_OBJECT
 public:
  // Without a certificate the server speaks plain ws; with one, only wss.
  explicit servidor(limites l = {}, std::optional<QSslConfiguration> tls = std::nullopt,
                    QObject* parent = nullptr);
  ~servidor() override;

  bool escuta(const QHostAddress& endereco, quint16 porta);
  QString erro() const;
  quint16 porta() const;

  // Fixes the seeds of the deals, for tests that replay a match; by default each table gets a
  // random one.
  void semente(quint64 s) { semente_ = s; fixa_ = true; }

  int mesas() const { return static_cast<int>(mesas_.size()); }
  int conexoes() const { return static_cast<int>(conexoes_.size()); }
  const mesa* mesade(const QString& codigo) const;
  // Runs the idle checks now instead of at the next tick of the clock.
  void varre();

 signals:
  void mesafechada(const QString& codigo);

 private:
  struct conexao;
  void chegou();
  void recebe(conexao* c, const QString& texto);
  void binario(conexao* c);
  void atende(conexao* c, const protocolo::pedido& p);
  void envia(quint64 id, const QString& mensagem);
  bool direto(const conexao* c, const QString& mensagem) const;
  const QByteArray& quadro(const QString& mensagem);
  void despeja(conexao* c);
  void descarrega();
  void manda(conexao* c, const QJsonObject& o);
  void recusa(conexao* c, const protocolo::erro& e, const QString& pedido,
              std::optional<qint64> id);
  void fecha(conexao* c, int codigo, const QString& motivo);
  void caiu(conexao* c);
  void largamesa(conexao* c);
  bool errou(conexao* c);
  qint64 barrado(const QString& endereco) const;
  void adivinhou(const QString& endereco);
  void fechamesa(const QString& codigo);
  mesa* achamesa(const QString& codigo) const;
  QString novocodigo();

  limites l_;
  // Connections are accepted here (with TLS, once encrypted) and handed to ws_ for the
  // WebSocket handshake, so each socket can be told to send small messages at once.
  std::unique_ptr<QTcpServer> escuta_;
  std::unique_ptr<QWebSocketServer> ws_;
  QHash<quint64, conexao*> conexoes_;
  std::map<QString, std::unique_ptr<mesa>> mesas_;
  QHash<QString, qint64> semninguem_;  // since when (ms on relogio_) a table has no one connected
  QHash<QString, int> porendereco_;
  // Who created each open table, and how many each address holds: a client that creates a table,
  // drops and creates again would otherwise fill the server for everyone in seconds.
  QHash<QString, QString> criadapor_;
  QHash<QString, int> mesaspor_;
  // When each address last guessed a code or ticket wrong (ms on relogio_), the newest at the
  // back, at most errados of them: reconnecting would otherwise reset the count of guesses.
  QHash<QString, std::deque<qint64>> erradospor_;
  std::vector<quint64> porescrever_;  // connections given messages since the last descarrega
  // Plain TCP sockets accepted and not yet through the WebSocket handshake, by peer address and
  // port: the socket under each connection, so its frames can be written to it directly.
  QHash<QPair<QString, quint16>, QPointer<QTcpSocket>> acolhidos_;
  // The last message framed and the frame, so a move sent to four seats is framed once.
  QString ultima_;
  QByteArray quadro_;
  QTimer varredura_;
  QElapsedTimer relogio_;
  quint64 proxima_ = 1;
  quint64 semente_ = 0;
  bool fixa_ = false;
};

}  // namespace servidor
