/*
 * Lets straight-line tests drive asynchronous Qt networking: ate turns the event loop until a
 * condition holds, and the relay and the recorder progress only while an event loop runs. The
 * relay pairs each connection it accepts with one it opens to the destination port, and passa
 * copies bytes between the two. Cutting, thawing and counting walk the same list of pairs. The
 * recorder appends the client's signals to two vectors; a test takes msgs.size() before acting and
 * passes it as de to ignore older messages.
 */
#include "apoio.h"

#include <gtest/gtest.h>

namespace teste {

void aplicacao() {
  if (QCoreApplication::instance()) return;
  // QCoreApplication keeps referring to argc and argv after construction, so both must live as
  // long as it does.
  static int argc = 1;
  static char nome[] = "testes_rede";
  static char* argv[] = {nome, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

namespace {
// Made before every test, so that a test may start with its server and its clients.
struct comaplicacao : ::testing::Environment {
  void SetUp() override { aplicacao(); }
};
// Registered during static initialization, before the tests run; googletest owns the object and
// deletes it.
[[maybe_unused]] ::testing::Environment* const ambiente =
    ::testing::AddGlobalTestEnvironment(new comaplicacao);
}  // namespace

bool ate(const std::function<bool()>& pronto, int ms) {
  QDeadlineTimer prazo(ms);
  // The condition is tested before the deadline, so one that already holds succeeds even with ms
  // at 0.
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

rele::rele(int destino) : destino_(destino) {
  srv_.listen(QHostAddress::LocalHost, 0);
  connect(&srv_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* fora = srv_.nextPendingConnection()) {
      if (recusando) {
        fora->abort();
        fora->deleteLater();
        continue;
      }
      auto p = std::make_unique<par>(par{fora, new QTcpSocket(this)});
      // The pair lives on the heap, so q stays valid when pares_ grows and moves its pointers.
      par* q = p.get();
      pares_.push_back(std::move(p));
      connect(fora, &QTcpSocket::readyRead, this, [this, q] { passa(*q); });
      connect(q->dentro, &QTcpSocket::readyRead, this, [this, q] { passa(*q); });
      // Bytes that arrive before the inner connection is up wait in fora; without this call
      // nothing would forward them until more came.
      connect(q->dentro, &QTcpSocket::connected, this, [this, q] { passa(*q); });
      const auto fim = [q] {
        if (q->fora->state() != QAbstractSocket::UnconnectedState) q->fora->disconnectFromHost();
        if (q->dentro->state() != QAbstractSocket::UnconnectedState)
          q->dentro->disconnectFromHost();
      };
      connect(fora, &QTcpSocket::disconnected, this, fim);
      connect(q->dentro, &QTcpSocket::disconnected, this, fim);
      q->dentro->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(destino_));
    }
  });
}

rele::~rele() {
  for (auto& p : pares_) {
    // Disconnected first, since abort would otherwise run fim, and the sockets outlive the pairs
    // their lambdas point to.
    p->fora->disconnect(this);
    p->dentro->disconnect(this);
    p->fora->abort();
    p->dentro->abort();
  }
}

QUrl rele::url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(srv_.serverPort())); }

void rele::passa(par& p) {
  if (congelado_) return;
  if (p.dentro->state() != QAbstractSocket::ConnectedState) return;
  if (p.fora->bytesAvailable()) p.dentro->write(p.fora->readAll());
  if (p.dentro->bytesAvailable()) p.fora->write(p.dentro->readAll());
}

void rele::corta() {
  for (auto& p : pares_) {
    p->fora->abort();
    p->dentro->abort();
  }
}

void rele::congela(bool sim) {
  congelado_ = sim;
  if (!sim)
    for (auto& p : pares_) passa(*p);
}

int rele::abertas() const {
  int n = 0;
  // Pairs stay listed after closing, so the state decides: one cut and one reconnection leave two
  // pairs but a count of 1.
  for (const auto& p : pares_)
    if (p->fora->state() == QAbstractSocket::ConnectedState) ++n;
  return n;
}

ouvinte::ouvinte(rede::cliente& c) {
  QObject::connect(&c, &rede::cliente::mensagem,
                   [this](const QJsonObject& m) { msgs.push_back(m); });
  QObject::connect(&c, &rede::cliente::conectado, [this] { eventos.push_back("conectado"); });
  QObject::connect(&c, &rede::cliente::caiu, [this] { eventos.push_back("caiu"); });
  QObject::connect(&c, &rede::cliente::voltou, [this] { eventos.push_back("voltou"); });
  QObject::connect(&c, &rede::cliente::falhou,
                   [this](const QString&) { eventos.push_back("falhou"); });
  QObject::connect(&c, &rede::cliente::encerrada,
                   [this](const QString&) { eventos.push_back("encerrada"); });
}

QJsonObject ouvinte::espera(const QString& tipo, std::size_t de, int ms) {
  QJsonObject achada;
  ate(
      [&] {
        // Each pass rescans from de inclusive: with five messages recorded and de at 5, the next
        // arrival is the first candidate.
        for (std::size_t i = de; i < msgs.size(); ++i)
          if (msgs[i].value("tipo").toString() == tipo) {
            achada = msgs[i];
            return true;
          }
        return false;
      },
      ms);
  return achada;
}

int ouvinte::conta(const QString& evento) const {
  return static_cast<int>(std::count(eventos.begin(), eventos.end(), evento));
}

std::vector<QString> ouvinte::tipos(std::size_t de) const {
  std::vector<QString> v;
  for (std::size_t i = de; i < msgs.size(); ++i) v.push_back(msgs[i].value("tipo").toString());
  return v;
}

}  // namespace teste
