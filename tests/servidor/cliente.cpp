/*
 * Drives one WebSocket connection for a test: requests go out as compact JSON, and `chegou` stores
 * each text that comes back and updates the hand, table ends, turn and seat from it. Waiting
 * functions run the event loop through `ate`, so messages are handled while a test waits. With
 * `automatico` on, a `lance` or `estado` message leads through `talvezjogue` to `jogaum`, which
 * answers from that updated state.
 */
#include "cliente.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include "laco.h"
#endif

namespace teste {

void aplicacao() {
  if (QCoreApplication::instance()) return;
  // Static because QCoreApplication keeps references to argc and argv for as long as it exists.
  static int argc = 1;
  static char nome[] = "testes_servidor";
  static char* argv[] = {nome, nullptr};
#ifdef Q_OS_LINUX
  // The server's own event loop, so the tests play on what the server runs.
  QCoreApplication::setEventDispatcher(new servidor::laco);
#endif
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

namespace {

// Takes a tile as "a-b" with one digit each side: "3-5" fits 5 because its third character minus
// '0' is 5. An end of -1 means none is known yet, and nothing fits it.
bool encaixa(const QString& t, int v) {
  return v >= 0 && (t[0].unicode() - u'0' == v || t[2].unicode() - u'0' == v);
}

// The same tile whichever way round it is written.
bool mesma(const QString& a, const QString& b) {
  return a == b || (a.size() == 3 && b.size() == 3 && a[0] == b[2] && a[2] == b[0]);
}

}  // namespace

cliente::cliente(QObject* parent) : QObject(parent) {
  connect(&s, &ligacao::textMessageReceived, this, &cliente::chegou);
}

// Drops the connection without waiting for a closing handshake, while the members that `chegou`
// writes to still exist.
cliente::~cliente() { s.abort(); }

bool cliente::liga(const QUrl& url, std::optional<QSslConfiguration> tls, int ms) {
  if (tls) s.setSslConfiguration(*tls);
  bool falhou = false;
  // The handler writes to a local variable, so it must be disconnected before returning, or a
  // later socket error would write to a dead stack frame.
  const auto c = connect(&s, qOverload<QAbstractSocket::SocketError>(&ligacao::error), this, [&falhou] { falhou = true; });
  s.open(url);
  ate([&] { return falhou || s.state() == QAbstractSocket::ConnectedState; }, ms);
  disconnect(c);
  return s.state() == QAbstractSocket::ConnectedState;
}

bool cliente::ligado() const { return s.state() == QAbstractSocket::ConnectedState; }

void cliente::manda(const QJsonObject& o) {
  s.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void cliente::mandatexto(const QString& t) { s.sendTextMessage(t); }

void cliente::fecha() {
  s.close();
  ate([this] { return s.state() == QAbstractSocket::UnconnectedState; }, 3000);
}

QJsonObject cliente::espera(const QString& tipo, int ms) {
  QJsonObject achada;
  ate(
      [&] {
        // The cursor also passes messages of other types. After "ola", "erro", "sentado", waiting
        // for "sentado" leaves it at 3, so a later wait for "erro" finds only a newer one; `todas`
        // still sees the old.
        for (; cursor_ < recebidas.size(); ++cursor_) {
          if (recebidas[cursor_].value("tipo").toString() == tipo) {
            achada = recebidas[cursor_++];
            return true;
          }
        }
        return false;
      },
      ms);
  return achada;
}

std::vector<QJsonObject> cliente::todas(const QString& tipo) const {
  std::vector<QJsonObject> v;
  for (const QJsonObject& o : recebidas)
    if (o.value("tipo").toString() == tipo) v.push_back(o);
  return v;
}

QJsonObject cliente::ola() {
  manda({{"tipo", "ola"}, {"versao", 1}});
  return espera("ola");
}

// When the answer comes, `chegou` has already filled `assento`, `codigo` and `bilhete`. A refusal
// arrives as `erro`, so this waits out its time and returns an empty object.
QJsonObject cliente::cria(const QString& nome, int jogadores, bool duplas) {
  manda({{"tipo", "cria"}, {"nome", nome}, {"jogadores", jogadores}, {"duplas", duplas}});
  return espera("sentado");
}

QJsonObject cliente::entra(const QString& c, const QString& nome) {
  manda({{"tipo", "entra"}, {"codigo", c}, {"nome", nome}});
  return espera("sentado");
}

void cliente::chegou(const QString& t) {
  const QByteArray b = t.toUtf8();
  bruto += b;
  bruto += '\n';
  const QJsonObject o = QJsonDocument::fromJson(b).object();
  // Text that is not a JSON object is stored as an empty one, keeping one entry per message.
  recebidas.push_back(o);
  const QString tipo = o.value("tipo").toString();
  if (tipo == "sentado") {
    assento = o.value("assento").toInt();
    codigo = o.value("codigo").toString();
    bilhete = o.value("bilhete").toString();
  } else if (tipo == "rodada") {
    mao.clear();
    for (const QJsonValue& v : o.value("mao").toArray()) mao.append(v.toString());
    pontas[0] = pontas[1] = -1;
    // Seat 0 is nobody, so no move is made from the new hand until a `lance` or `estado` names the
    // turn.
    vez = 0;
  } else if (tipo == "lance") {
    lance = o.value("lance").toInteger();
    vez = o.value("vez").toInt();
    pontas[0] = o.value("pontas").toArray().at(0).toInt();
    pontas[1] = o.value("pontas").toArray().at(1).toInt();
    // A tile leaves the hand only when the server reports it played, so a refused move loses
    // nothing. The server may write it the other way round, hence `mesma`.
    if (o.value("assento").toInt() == assento && o.value("acao").toString() == "joga") {
      const QString p = o.value("pedra").toString();
      for (qsizetype i = 0; i < mao.size(); ++i)
        if (mesma(mao[i], p)) {
          mao.removeAt(i);
          break;
        }
    }
  } else if (tipo == "estado") {
    mao.clear();
    for (const QJsonValue& v : o.value("mao").toArray()) mao.append(v.toString());
    lance = o.value("lance").toInteger();
    vez = o.value("vez").toInt();
    pontas[0] = o.value("pontas").toArray().at(0).toInt();
    pontas[1] = o.value("pontas").toArray().at(1).toInt();
  } else if (tipo == "fim_partida") {
    acabou = true;
  } else if (tipo == "erro") {
    ++erros;
  }
  // Comes last because a move needs the hand, ends, turn and `lance` all updated.
  if (tipo == "lance" || tipo == "estado") talvezjogue();
}

void cliente::talvezjogue() {
  if (!automatico) return;
  if (pausa > 0) {
    // The turn is looked at again once the pause is over; a later message may have moved on.
    const qint64 visto = lance;
    // Bound to this object, so destroying the client cancels the move. If `lance` went from 12 to
    // 13 meanwhile, this timer does nothing; the newer message started its own.
    QTimer::singleShot(pausa, this, [this, visto] {
      if (lance == visto) jogaum();
    });
  } else {
    jogaum();
  }
}

void cliente::jogaum() {
  if (vez != assento || assento == 0) return;
  for (const QString& p : mao) {
    // With ends 3 and 5, "2-5" fits only the second and goes out with `ponta` 2.
    const bool em1 = encaixa(p, pontas[0]);
    const bool em2 = encaixa(p, pontas[1]);
    if (em1 || em2) {
      manda({{"tipo", "joga"}, {"pedra", p}, {"ponta", em1 ? 1 : 2},
             {"lance", static_cast<double>(lance)}});
      return;
    }
  }
  manda({{"tipo", "passa"}, {"lance", static_cast<double>(lance)}});
}

QString normal(const QString& p) {
  // Building a QString first makes `+` join text instead of adding characters: "5-3" becomes
  // "3-5". Text of another length comes back unchanged.
  if (p.size() == 3 && p[0] > p[2]) return QString(p[2]) + u'-' + p[0];
  return p;
}

}  // namespace teste
