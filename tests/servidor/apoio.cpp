/*
 * Starts a game server inside the test process and brings clients to its tables. The sala
 * constructor listens before building the url that novo connects to, and mesa calls novo once per
 * person before starting the match.
 */
#include "apoio.h"

#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace teste {

servidor::limites rapido() {
  servidor::limites l;
  l.porsegundo = l.rajada = 1'000'000;
  return l;
}

sala::sala(servidor::limites l, quint64 semente) {
  aplicacao();
  srv = std::make_unique<servidor::servidor>(l);
  if (semente) srv->semente(semente);
  // Port 0 lets the system pick a free port, so the url can only be built after listening.
  if (!srv->escuta(QHostAddress::LocalHost, 0)) ADD_FAILURE() << srv->erro().toStdString();
  url = QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(srv->porta()));
}

cliente& sala::novo(int tarde) {
  clientes.push_back(std::make_unique<cliente>());
  cliente& c = *clientes.back();
  EXPECT_TRUE(c.liga(url));
  // Blocks this thread without running its event loop, stalling between connection and hello.
  if (tarde > 0) QThread::msleep(static_cast<unsigned long>(tarde));
  EXPECT_EQ(c.ola().value("versao").toInt(), 1);
  return c;
}

std::vector<cliente*> sala::mesa(int jogadores, int pessoas, bool automatico, bool duplas) {
  static const char* nomes[] = {"bambu", "nevoa", "quati", "dardo"};
  std::vector<cliente*> v;
  cliente& a = novo();
  a.automatico = automatico;
  EXPECT_EQ(a.cria(nomes[0], jogadores, duplas).value("assento").toInt(), 1);
  v.push_back(&a);
  // The names limit pessoas to four; with 2, the loop runs once and expects seat 2.
  for (int i = 1; i < pessoas; ++i) {
    cliente& c = novo();
    c.automatico = automatico;
    EXPECT_EQ(c.entra(a.codigo, nomes[i]).value("assento").toInt(), i + 1);
    v.push_back(&c);
  }
  a.manda({{"tipo", "comeca"}});
  for (cliente* c : v) EXPECT_FALSE(c->espera("rodada").isEmpty());
  return v;
}

QStringList pedrasem(const QByteArray& texto) {
  static const QRegularExpression re(QStringLiteral("[0-6]-[0-6]"));
  QStringList v;
  auto it = re.globalMatch(QString::fromUtf8(texto));
  while (it.hasNext()) v.append(normal(it.next().captured()));
  return v;
}

}  // namespace teste
