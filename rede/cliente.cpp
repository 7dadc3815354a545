#include "cliente.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslError>

#include <algorithm>

namespace rede {

namespace {

qint64 agora() { return QDateTime::currentMSecsSinceEpoch(); }

// The server closes on purpose with a reason (the seat taken by another connection, a limit
// broken, a version it does not speak, idle at no table); a connection cut by the network or
// by a server that went away has none, and is brought back.
bool deproposito(const transporte& s) {
  if (s.closeReason().isEmpty()) return false;
  switch (s.closeCode()) {
    case protocolo::CloseCodeNormal:
    case protocolo::CloseCodeProtocolError:
    case protocolo::CloseCodePolicyViolated:
    case protocolo::CloseCodeDatatypeNotSupported:
    case protocolo::CloseCodeTooMuchData:
      return true;
    default:
      return false;
  }
}

}  // namespace

cliente::cliente(QObject* parent) : QObject(parent) {
  tentativa_.setSingleShot(true);
  connect(&tentativa_, &QTimer::timeout, this, &cliente::tenta);
  prazo_.setSingleShot(true);
  connect(&prazo_, &QTimer::timeout, this, [this] {
    if (s_) s_->abort();
  });
  connect(&ping_, &QTimer::timeout, this, &cliente::vigia);
}

cliente::~cliente() {
  ativo_ = false;
  if (s_) {
    s_->disconnect(this);
    s_->abort();  // a child: it goes with this object
  }
}

void cliente::liga(const QUrl& url) {
  url_ = url;
  ativo_ = true;
  caido_ = false;
  atraso_ = 0;
  tentativa_.stop();
  tenta();
}

void cliente::desliga() {
  ativo_ = false;
  pronto_ = false;
  caido_ = false;
  fila_.clear();
  tentativa_.stop();
  prazo_.stop();
  ping_.stop();
  if (transporte* s = std::exchange(s_, nullptr)) {
    s->disconnect(this);
    // Closed politely; cut off if the server never answers the close.
    connect(s, &transporte::disconnected, s, &QObject::deleteLater);
    QTimer::singleShot(2000, s, &transporte::abort);
    s->close();
  }
}

void cliente::tenta() {
  if (!ativo_) return;
  if (transporte* velho = std::exchange(s_, nullptr)) {
    velho->disconnect(this);
    velho->abort();
    velho->deleteLater();
  }
  pronto_ = false;
  aberta_ = false;
  auto* s = new transporte(QString(), protocolo::VersionLatest, this);
  s_ = s;
  if (tls_) s->setSslConfiguration(*tls_);
  connect(s, &transporte::connected, this, [this, s] { abriu(s); });
  connect(s, &transporte::disconnected, this, [this, s] { perdida(s); });
  // An attempt that never connects may end with an error and no disconnection.
  connect(s, qOverload<QAbstractSocket::SocketError>(&transporte::error), this, [this, s] {
    if (s->state() == QAbstractSocket::UnconnectedState) perdida(s);
  });
  connect(s, &transporte::textMessageReceived, this, [this, s](const QString& t) { chegou(s, t); });
  connect(s, &transporte::pong, this, [this] { ultimavida_ = agora(); });
  prazo_.start(ritmo_.prazo);
  s->open(url_);
}

void cliente::abriu(transporte* s) {
  if (s != s_) return;
  aberta_ = true;
  ultimavida_ = agora();
  ping_.start(ritmo_.ping);
  escreve({{"tipo", "ola"}, {"versao", 1}});
}

void cliente::perdida(transporte* s) {
  if (s != s_) return;
  s_ = nullptr;
  s->disconnect(this);
  s->deleteLater();
  prazo_.stop();
  ping_.stop();
  const bool era = pronto_;
  pronto_ = false;
  if (!ativo_) return;
  if (aberta_ && deproposito(*s)) {
    ativo_ = false;
    fila_.clear();
    caido_ = false;
    emit encerrada(s->closeReason());
    return;
  }
  if (era) {
    caido_ = true;
    emit caiu();
  } else {
    emit falhou(s->errorString());
  }
  reagenda();
}

void cliente::reagenda() {
  atraso_ = atraso_ == 0 ? ritmo_.primeira : std::min(2 * atraso_, ritmo_.maxima);
  const int folga = static_cast<int>(QRandomGenerator::global()->bounded(atraso_ / 4 + 1));
  tentativa_.start(atraso_ + folga);
}

// A connection that has said nothing for three pings is as good as gone, even if the system
// has not noticed (a cable pulled, a network that went away without a word).
void cliente::vigia() {
  if (!s_) return;
  if (agora() - ultimavida_ > 3 * static_cast<qint64>(ritmo_.ping)) {
    s_->abort();
    return;
  }
  s_->ping();
}

void cliente::chegou(transporte* s, const QString& texto) {
  if (s != s_) return;
  ultimavida_ = agora();
  const QJsonDocument d = QJsonDocument::fromJson(texto.toUtf8());
  if (!d.isObject()) return;
  const QJsonObject o = d.object();
  const QString tipo = o.value("tipo").toString();
  const bool ola = tipo == "ola" && !pronto_;
  if (ola) {
    pronto_ = true;
    revisao_ = std::max(1, o.value("revisao").toInt(1));
    prazo_.stop();
    atraso_ = 0;
    // Back to the seat first, so that what waited goes to the table it was meant for.
    if (!bilhete_.isEmpty())
      escreve(
          {{"tipo", "volta"}, {"codigo", codigo_}, {"bilhete", bilhete_}, {"id", proximoid_++}});
    for (const QJsonObject& m : std::exchange(fila_, {})) escreve(m);
  } else if (tipo == "sentado") {
    codigo_ = o.value("codigo").toString();
    assento_ = o.value("assento").toInt();
    bilhete_ = o.value("bilhete").toString();
    criador_ = o.value("criador").toBool();
  } else if (tipo == "lugares") {
    if (o.value("codigo").toString() == codigo_)
      criador_ = assento_ != 0 && o.value("criador").toInt() == assento_;
  } else if (tipo == "saiu") {
    codigo_.clear();
    bilhete_.clear();
    assento_ = 0;
    criador_ = false;
  } else if (tipo == "erro" && o.value("pedido").toString() == "volta" &&
             o.value("erro").toString() == "mesa") {
    // The table is gone (closed, or the server restarted): the ticket will never work again.
    codigo_.clear();
    bilhete_.clear();
    assento_ = 0;
    criador_ = false;
  }
  emit mensagem(o);
  if (ola) {
    emit conectado();
    if (std::exchange(caido_, false)) emit voltou();
  }
}

void cliente::escreve(const QJsonObject& m) {
  if (s_) s_->sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
}

int cliente::manda(QJsonObject m) {
  if (!m.contains("id")) m.insert("id", proximoid_++);
  const int id = m.value("id").toInt();
  if (pronto_) {
    escreve(m);
    return id;
  }
  const QString tipo = m.value("tipo").toString();
  if (!ativo_ || (caido_ && (tipo == "joga" || tipo == "passa"))) return -1;
  fila_.push_back(m);
  return id;
}

int cliente::envia(QJsonObject m) { return manda(std::move(m)); }

int cliente::cria(const QString& nome, int jogadores, bool duplas) {
  return manda({{"tipo", "cria"}, {"nome", nome}, {"jogadores", jogadores}, {"duplas", duplas}});
}

int cliente::entra(const QString& codigo, const QString& nome, int assento) {
  QJsonObject m{{"tipo", "entra"}, {"codigo", codigo}, {"nome", nome}};
  if (assento > 0) m.insert("assento", assento);
  return manda(m);
}

int cliente::volta(const QString& codigo, const QString& bilhete) {
  return manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", bilhete}});
}

int cliente::arruma(int jogadores, bool duplas, const QStringList& computadores) {
  QJsonObject m{{"tipo", "arruma"}, {"jogadores", jogadores}, {"duplas", duplas}};
  if (!computadores.isEmpty()) m.insert("computadores", QJsonArray::fromStringList(computadores));
  return manda(m);
}

int cliente::muda(int assento) { return manda({{"tipo", "muda"}, {"assento", assento}}); }

int cliente::comeca() { return manda({{"tipo", "comeca"}}); }

int cliente::joga(const QString& pedra, int ponta, qint64 lance) {
  return manda({{"tipo", "joga"},
                {"pedra", pedra},
                {"ponta", ponta},
                {"lance", static_cast<double>(lance)}});
}

int cliente::passa(qint64 lance) {
  return manda({{"tipo", "passa"}, {"lance", static_cast<double>(lance)}});
}

int cliente::estado() { return manda({{"tipo", "estado"}}); }

int cliente::sai() { return manda({{"tipo", "sai"}}); }

}  // namespace rede
