// The game's client, as the Windows edition builds it, at a table of a real server running on
// the build machine: two people sit, the match starts, and each hears their own hand.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>

#include <functional>
#include <vector>

#include "cliente.h"

namespace {

// Checks pronto before the deadline, so a condition that already holds returns at once. Between
// checks it runs the Qt event loop for up to 20 ms at a time, which is what lets the clients'
// sockets deliver anything.
bool ate(const std::function<bool()>& pronto, int ms = 15000) {
  QDeadlineTimer prazo(ms);
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

struct pessoa {
  rede::cliente c;
  std::vector<QJsonObject> msgs;
  explicit pessoa(const QUrl& url) {
    // Connected before liga, so that msgs holds the messages from the first one on.
    QObject::connect(&c, &rede::cliente::mensagem, [this](const QJsonObject& m) { msgs.push_back(m); });
    c.liga(url);
  }
  // Searches everything received so far, so a message that came before the call counts, and a
  // second call for the same tipo gives the first one again. Empty after 15 seconds without one.
  QJsonObject espera(const QString& tipo) {
    QJsonObject r;
    ate([&] {
      for (const QJsonObject& m : msgs)
        if (m.value("tipo").toString() == tipo) {
          r = m;
          return true;
        }
      return false;
    });
    return r;
  }
};

TEST(ClienteNoServidorDoLinux, TwoPeopleSitAndEachGetsTheirOwnHand) {
  // QCoreApplication keeps references to argc and argv, which must outlive it.
  static int argc = 1;
  static char nome[] = "testes_rede_hospede";
  static char* argv[] = {nome, nullptr};
  QCoreApplication app(argc, argv);
  QFile f(QStringLiteral(ENDERECO));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no server of the build machine is up";
  const QUrl url(QString::fromUtf8(f.readAll()).trimmed() + "/");
  ASSERT_EQ(url.scheme(), "ws");

  pessoa a(url);
  a.c.cria("bambu", 3);
  const QJsonObject sa = a.espera("sentado");
  ASSERT_FALSE(sa.isEmpty());
  EXPECT_EQ(a.msgs.front().value("tipo").toString(), "ola");
  pessoa b(url);
  b.c.entra(sa.value("codigo").toString(), "nevoa");
  const QJsonObject sb = b.espera("sentado");
  ASSERT_FALSE(sb.isEmpty());
  EXPECT_EQ(sb.value("assento").toInt(), 2);

  a.c.comeca();
  const QJsonObject ra = a.espera("rodada");
  // Both clients share one event loop, so b's message may already have been stored while a waited.
  const QJsonObject rb = b.espera("rodada");
  ASSERT_FALSE(ra.isEmpty());
  ASSERT_FALSE(rb.isEmpty());
  EXPECT_EQ(ra.value("mao").toArray().size(), 9);
  EXPECT_NE(ra.value("mao"), rb.value("mao"));
  a.c.desliga();
  b.c.desliga();
}

}  // namespace
