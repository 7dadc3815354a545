#include "servidor.h"

#include <QAbstractSocket>
#include <QRandomGenerator>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/socket.h>

#include <cerrno>

namespace servidor {

struct servidor::conexao {
  quint64 id = 0;
  QWebSocket* s = nullptr;
  QPointer<QTcpSocket> tcp;  // the plain socket under s, for direct writes; null with TLS
  QString endereco;
  bool ola = false;
  QString mesa;
  int assento = 0;
  double fichas = 0;
  qint64 recarga = 0;  // when fichas were last topped up, ms on relogio_
  qint64 desde = 0;    // when it connected or last left a table
  int descartadas = 0;
  int ruins = 0;
  int tentativas = 0;
  bool fechando = false;
  bool porescrever = false;
  QByteArray saida;  // frames for the direct write at the next descarrega
};

namespace {

constexpr int politica = QWebSocketProtocol::CloseCodePolicyViolated;

// Qt refuses anything larger outright; below this the reader answers with a clear error.
constexpr qsizetype tetoqt = 64 * 1024;

}  // namespace

servidor::servidor(limites l, std::optional<QSslConfiguration> tls, QObject* parent)
    : QObject(parent),
      l_(l),
      ws_(std::make_unique<QWebSocketServer>(QStringLiteral("zumbar-servidor"),
                                             QWebSocketServer::NonSecureMode)) {
  if (tls) {
    auto* s = new QSslServer;
    s->setSslConfiguration(*tls);
    s->setHandshakeTimeout(l_.ola);
    escuta_.reset(s);
  } else {
    escuta_ = std::make_unique<QTcpServer>();
  }
  escuta_->setMaxPendingConnections(256);
  connect(escuta_.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (escuta_->hasPendingConnections()) {
      QTcpSocket* t = escuta_->nextPendingConnection();
      // A move is a few dozen bytes: sent at once, not held back to fill a packet.
      t->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      // Messages go to the kernel as they are made; a bounded kernel queue keeps a client that
      // does not read from hiding its backlog there, so the limit on what waits for it applies.
      t->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
      if (!qobject_cast<QSslSocket*>(t)) {
        const QPair<QString, quint16> chave{t->peerAddress().toString(), t->peerPort()};
        acolhidos_.insert(chave, t);
        // A handshake that never completes must not leave its entry behind; a later socket
        // from the same address and port keeps its own.
        connect(t, &QObject::destroyed, this, [this, chave, t] {
          const auto i = acolhidos_.constFind(chave);
          if (i != acolhidos_.cend() && (i->isNull() || i->data() == t)) acolhidos_.remove(chave);
        });
      }
      ws_->handleConnection(t);
    }
  });
  ws_->setHandshakeTimeout(l_.ola);
  ws_->setMaxPendingConnections(256);
  relogio_.start();
  connect(ws_.get(), &QWebSocketServer::newConnection, this, &servidor::chegou);
  varredura_.setInterval(1000);
  connect(&varredura_, &QTimer::timeout, this, &servidor::varre);
  varredura_.start();
}

servidor::~servidor() {
  // Tables first: they must not send to connections being torn down.
  mesas_.clear();
  for (conexao* c : std::as_const(conexoes_)) {
    c->s->disconnect(this);
    c->s->abort();
    delete c->s;
    delete c;
  }
  conexoes_.clear();
}

bool servidor::escuta(const QHostAddress& endereco, quint16 porta) {
  return escuta_->listen(endereco, porta);
}

QString servidor::erro() const { return escuta_->errorString(); }
quint16 servidor::porta() const { return escuta_->serverPort(); }

const mesa* servidor::mesade(const QString& codigo) const { return achamesa(codigo); }

mesa* servidor::achamesa(const QString& codigo) const {
  const auto i = mesas_.find(codigo);
  return i == mesas_.end() ? nullptr : i->second.get();
}

void servidor::chegou() {
  while (ws_->hasPendingConnections()) {
    QWebSocket* s = ws_->nextPendingConnection();
    const QString endereco = s->peerAddress().toString();
    if (conexoes_.size() >= l_.conexoes || porendereco_.value(endereco) >= l_.porendereco) {
      // Owned by the server, so it goes with it even if it never finishes closing.
      s->setParent(this);
      connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
      QTimer::singleShot(2000, s, &QWebSocket::abort);
      s->close(QWebSocketProtocol::CloseCodePolicyViolated,
               QStringLiteral("too many connections"));
      continue;
    }
    auto* c = new conexao;
    c->id = proxima_++;
    c->s = s;
    c->tcp = acolhidos_.take({endereco, s->peerPort()});
    c->endereco = endereco;
    c->fichas = l_.rajada;
    c->recarga = c->desde = relogio_.elapsed();
    porendereco_[endereco] += 1;
    conexoes_.insert(c->id, c);
    s->setMaxAllowedIncomingMessageSize(tetoqt);
    s->setMaxAllowedIncomingFrameSize(tetoqt);
    const quint64 id = c->id;
    connect(s, &QWebSocket::textMessageReceived, this, [this, id](const QString& t) {
      if (conexao* c = conexoes_.value(id)) recebe(c, t);
      descarrega();
    });
    connect(s, &QWebSocket::binaryMessageReceived, this, [this, id](const QByteArray&) {
      if (conexao* c = conexoes_.value(id)) binario(c);
      descarrega();
    });
    // Queued, so a connection is never torn down inside a call that is still using it.
    connect(
        s, &QWebSocket::disconnected, this,
        [this, id] {
          if (conexao* c = conexoes_.value(id)) caiu(c);
          descarrega();
        },
        Qt::QueuedConnection);
  }
}

void servidor::binario(conexao* c) {
  recusa(c, {"json", QStringLiteral("messages are JSON text, not binary")}, {}, std::nullopt);
  errou(c);
}

void servidor::recebe(conexao* c, const QString& texto) {
  if (c->fechando) return;
  // A bucket of tokens: a steady rate with short bursts, so a quick typist is never refused.
  const qint64 agora = relogio_.elapsed();
  c->fichas = std::min<double>(
      l_.rajada, c->fichas + static_cast<double>(agora - c->recarga) * l_.porsegundo / 1000.0);
  c->recarga = agora;
  if (c->fichas < 1) {
    if (c->descartadas++ == 0)
      recusa(c, {"taxa", QStringLiteral("too many messages; slow down")}, {}, std::nullopt);
    if (c->descartadas >= l_.descartes) fecha(c, politica, QStringLiteral("flooding"));
    return;
  }
  c->fichas -= 1;
  c->descartadas = 0;
  const protocolo::lido r = protocolo::le(texto.toUtf8(), l_.mensagem);
  if (!r.p) {
    recusa(c, r.e, {}, r.id);
    errou(c);
    return;
  }
  c->ruins = 0;
  atende(c, *r.p);
}

bool servidor::errou(conexao* c) {
  if (++c->ruins < l_.ruins) return false;
  fecha(c, politica, QStringLiteral("too many bad messages"));
  return true;
}

qint64 servidor::barrado(const QString& endereco) const {
  const auto i = erradospor_.constFind(endereco);
  if (i == erradospor_.cend() || i->empty() || static_cast<int>(i->size()) < l_.errados)
    return 0;
  return std::max<qint64>(0, i->front() + l_.janela - relogio_.elapsed());
}

void servidor::adivinhou(const QString& endereco) {
  std::deque<qint64>& v = erradospor_[endereco];
  v.push_back(relogio_.elapsed());
  while (static_cast<int>(v.size()) > l_.errados) v.pop_front();
}

void servidor::atende(conexao* c, const protocolo::pedido& p) {
  using protocolo::tipo;
  const QString t = protocolo::nome(p.t);
  if (!c->ola || p.t == tipo::ola) {
    if (p.t != tipo::ola || c->ola) {
      recusa(c, {"ola", QStringLiteral("say ola first, and only once")}, t, p.id);
      errou(c);
      return;
    }
    if (p.versao != protocolo::versao) {
      recusa(c, {"versao", QStringLiteral("this server speaks version %1").arg(protocolo::versao)},
             t, p.id);
      fecha(c, QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("version"));
      return;
    }
    c->ola = true;
    QJsonObject o{{"tipo", "ola"},
                  {"versao", protocolo::versao},
                  {"revisao", protocolo::revisao},
                  {"servidor", "zumbar-servidor"},
                  {"limites", QJsonObject{{"mensagem", static_cast<double>(l_.mensagem)},
                                          {"por_segundo", l_.porsegundo},
                                          {"rajada", l_.rajada},
                                          {"codigos_errados", l_.errados},
                                          {"janela_codigos", l_.janela / 1000},
                                          {"ociosa", l_.ociosa / 1000}}}};
    if (p.id) o.insert("id", static_cast<double>(*p.id));
    manda(c, o);
    return;
  }
  const bool sentado = !c->mesa.isEmpty();
  if (p.t == tipo::cria || p.t == tipo::entra || p.t == tipo::volta) {
    if (sentado) return recusa(c, {"sentado", QStringLiteral("already seated at a table")}, t, p.id);
    if (p.t == tipo::cria) {
      if (mesas_.size() >= static_cast<size_t>(l_.mesas))
        return recusa(c, {"cheio", QStringLiteral("the server holds all the tables it may")}, t,
                      p.id);
      if (mesaspor_.value(c->endereco) >= l_.porendereco)
        return recusa(c, {"cheio", QStringLiteral("this address holds all the tables it may")}, t,
                      p.id);
      const QString codigo = novocodigo();
      const quint64 semente = fixa_ ? semente_++ : QRandomGenerator::system()->generate64();
      auto m = std::make_unique<mesa>(
          codigo, p.jogadores, p.duplas,
          [this](quint64 id, const QString& msg) { envia(id, msg); }, semente);
      mesa* mp = m.get();
      mesas_.emplace(codigo, std::move(m));
      criadapor_.insert(codigo, c->endereco);
      mesaspor_[c->endereco] += 1;
      c->mesa = codigo;
      c->assento = mp->senta(p.nome, 0, c->id, p.id).assento;
      return;
    }
    // Refused before the code is looked at, right or not: an answer would tell the guesser.
    if (const qint64 espera = barrado(c->endereco))
      return recusa(c,
                    {"taxa", QStringLiteral("too many wrong codes from this address; try again "
                                            "in %1 s")
                                 .arg((espera + 999) / 1000)},
                    t, p.id);
    mesa* m = achamesa(p.codigo);
    if (!m) {
      recusa(c, {"mesa", QStringLiteral("no table has that code")}, t, p.id);
      adivinhou(c->endereco);
      if (++c->tentativas >= l_.tentativas)
        fecha(c, politica, QStringLiteral("too many wrong codes"));
      return;
    }
    if (p.t == tipo::entra) {
      // Seated before the answer goes out, so the answer reaches this connection.
      c->mesa = p.codigo;
      const mesa::sentou s = m->senta(p.nome, p.assento, c->id, p.id);
      if (!s.assento) {
        c->mesa.clear();
        return recusa(c, s.e, t, p.id);
      }
      c->assento = s.assento;
      semninguem_.remove(p.codigo);
      return;
    }
    quint64 antiga = 0;
    c->mesa = p.codigo;
    const mesa::sentou s = m->volta(p.bilhete, c->id, &antiga, p.id);
    if (!s.assento) {
      c->mesa.clear();
      recusa(c, s.e, t, p.id);
      adivinhou(c->endereco);
      if (++c->tentativas >= l_.tentativas)
        fecha(c, politica, QStringLiteral("too many wrong tickets"));
      return;
    }
    c->assento = s.assento;
    semninguem_.remove(p.codigo);
    // The old connection may not have been noticed as gone yet: it loses the seat now.
    if (conexao* velha = conexoes_.value(antiga); velha && velha != c) {
      velha->mesa.clear();
      velha->assento = 0;
      fecha(velha, QWebSocketProtocol::CloseCodeNormal,
            QStringLiteral("the seat was taken back by another connection"));
    }
    return;
  }
  if (!sentado)
    return recusa(c, {"sentado", QStringLiteral("not seated at any table")}, t, p.id);
  mesa* m = achamesa(c->mesa);
  if (!m) {
    largamesa(c);
    return recusa(c, {"mesa", QStringLiteral("the table was closed")}, t, p.id);
  }
  m->pede(c->assento, p);
  // A move to another seat (asked for, or by a smaller table) takes the connection with it.
  if (p.t == tipo::muda || p.t == tipo::arruma)
    for (int a = 1; a <= 4; ++a)
      if (conexao* x = conexoes_.value(m->assento(a).conexao)) x->assento = a;
  if (p.t == tipo::sai) {
    const QString codigo = c->mesa;
    largamesa(c);
    if (m->pessoas() == 0) fechamesa(codigo);
  }
}

void servidor::largamesa(conexao* c) {
  c->mesa.clear();
  c->assento = 0;
  c->desde = relogio_.elapsed();
}

void servidor::envia(quint64 id, const QString& mensagem) {
  conexao* c = conexoes_.value(id);
  if (!c || c->fechando) return;
  if (direto(c, mensagem)) {
    c->saida.append(quadro(mensagem));
  } else {
    despeja(c);
    c->s->sendTextMessage(mensagem);
  }
  if (!c->porescrever) {
    c->porescrever = true;
    porescrever_.push_back(c->id);
  }
  // A client that does not read would make the server hold its messages without end: it is
  // dropped, and its seat is played by the computer until it comes back.
  if (c->s->bytesToWrite() + c->saida.size() > l_.pendente) {
    c->fechando = true;
    const quint64 cid = c->id;
    QMetaObject::invokeMethod(
        this,
        [this, cid] {
          if (conexao* c = conexoes_.value(cid)) c->s->abort();
        },
        Qt::QueuedConnection);
  }
}

// Whether a message may wait as its frame for descarrega to write straight to the kernel. Not
// with TLS, nor on a socket no longer connected, nor when too long for one frame: at most three
// bytes of UTF-8 a UTF-16 unit keeps it under 64 KiB, a frame with a 16-bit length.
bool servidor::direto(const conexao* c, const QString& mensagem) const {
  const QTcpSocket* t = c->tcp.data();
  return t && !mensagem.isEmpty() && mensagem.size() <= 16 * 1024 &&
         t->state() == QAbstractSocket::ConnectedState &&
         c->s->state() == QAbstractSocket::ConnectedState;
}

// The bytes QWebSocket would write for the message: one unmasked final text frame. A table's
// message goes to each of its seats as the same string, so it is framed once for all of them.
const QByteArray& servidor::quadro(const QString& mensagem) {
  if (mensagem.isSharedWith(ultima_) && !quadro_.isEmpty()) return quadro_;
  const QByteArray texto = mensagem.toUtf8();
  const qsizetype n = texto.size();
  quadro_.clear();
  quadro_.reserve(n + 4);
  quadro_.append(char(0x81));
  if (n < 126) {
    quadro_.append(char(n));
  } else {
    quadro_.append(char(126));
    quadro_.append(char((n >> 8) & 0xff));
    quadro_.append(char(n & 0xff));
  }
  quadro_.append(texto);
  ultima_ = mensagem;
  return quadro_;
}

// The frames waiting for the direct write go to the socket's own queue, so that what follows
// through QWebSocket (a message too long, the closing frame) goes out after them.
void servidor::despeja(conexao* c) {
  if (c->saida.isEmpty()) return;
  // A socket already closed has nowhere to send them.
  if (QTcpSocket* t = c->tcp.data(); t && t->isWritable()) t->write(c->saida);
  c->saida.clear();
}

// Writes what each connection was given while one request (or drop, or check) was handled, in
// one call a connection: a move reaches its players while the server goes on with the other
// tables, instead of at the loop's next pass, and a round's end with the next deal goes out
// together. The frames go straight to the kernel when nothing waits in the socket's own queue
// ahead of them: going through QWebSocket and the socket's buffer added copies, signals and
// notifier changes to every message. What the kernel does not take goes to the socket's queue,
// which writes it as usual.
void servidor::descarrega() {
  for (quint64 id : porescrever_) {
    conexao* c = conexoes_.value(id);
    if (!c) continue;
    c->porescrever = false;
    QTcpSocket* t = c->tcp.data();
    if (!c->saida.isEmpty() && t && !c->fechando && t->bytesToWrite() == 0 &&
        t->state() == QAbstractSocket::ConnectedState) {
      const ssize_t r = ::send(static_cast<int>(t->socketDescriptor()), c->saida.constData(),
                               static_cast<size_t>(c->saida.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (r == c->saida.size()) {
        c->saida.clear();
        continue;
      }
      // A full kernel queue, or an error the socket will meet and report on its own next write.
      if (r > 0) c->saida.remove(0, r);
    }
    despeja(c);
    if (!c->fechando) c->s->flush();
  }
  porescrever_.clear();
}

void servidor::manda(conexao* c, const QJsonObject& o) {
  envia(c->id, QString::fromUtf8(protocolo::texto(o)));
}

void servidor::recusa(conexao* c, const protocolo::erro& e, const QString& pedido,
                      std::optional<qint64> id) {
  manda(c, protocolo::mensagemerro(e, pedido, id));
}

void servidor::fecha(conexao* c, int codigo, const QString& motivo) {
  if (c->fechando) return;
  c->fechando = true;
  despeja(c);
  // A peer that never answers the closing handshake is cut off.
  QTimer::singleShot(2000, c->s, &QWebSocket::abort);
  c->s->close(static_cast<QWebSocketProtocol::CloseCode>(codigo), motivo);
}

void servidor::caiu(conexao* c) {
  conexoes_.remove(c->id);
  if (--porendereco_[c->endereco] <= 0) porendereco_.remove(c->endereco);
  if (mesa* m = achamesa(c->mesa)) {
    if (m->assento(c->assento).conexao == c->id) m->desligou(c->assento);
  }
  c->s->disconnect(this);
  c->s->deleteLater();
  delete c;
}

void servidor::varre() {
  const qint64 agora = relogio_.elapsed();
  for (conexao* c : std::as_const(conexoes_)) {
    if (c->fechando) continue;
    if (!c->ola && agora - c->desde > l_.ola)
      fecha(c, politica, QStringLiteral("no hello"));
    else if (c->mesa.isEmpty() && agora - c->desde > l_.semmesa)
      fecha(c, QWebSocketProtocol::CloseCodeNormal, QStringLiteral("idle"));
  }
  QStringList fechar;
  for (const auto& [codigo, m] : mesas_) {
    if (m->alguemligado()) {
      semninguem_.remove(codigo);
      continue;
    }
    const auto desde = semninguem_.constFind(codigo);
    if (desde == semninguem_.cend()) semninguem_.insert(codigo, agora);
    else if (agora - *desde >= l_.ociosa) fechar.append(codigo);
  }
  for (const QString& codigo : fechar) fechamesa(codigo);
  for (auto i = erradospor_.begin(); i != erradospor_.end();)
    i = agora - i->back() >= l_.janela ? erradospor_.erase(i) : std::next(i);
  descarrega();
}

void servidor::fechamesa(const QString& codigo) {
  for (conexao* c : std::as_const(conexoes_))
    if (c->mesa == codigo) largamesa(c);
  mesas_.erase(codigo);
  semninguem_.remove(codigo);
  const QString endereco = criadapor_.take(codigo);
  if (--mesaspor_[endereco] <= 0) mesaspor_.remove(endereco);
  emit mesafechada(codigo);
}

QString servidor::novocodigo() {
  for (;;) {
    const QString codigo = QString::number(QRandomGenerator::system()->bounded(10000, 100000));
    if (!mesas_.count(codigo)) return codigo;
  }
}

}  // namespace servidor
