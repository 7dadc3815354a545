// One address cannot fill the server with tables: a client that creates a table, drops and
// creates another would otherwise take every table the server may hold within seconds and keep
// them for the whole idle time, and nobody else could create one.

#include <gtest/gtest.h>

#include "apoio.h"

namespace {

using teste::cliente;
using teste::sala;

TEST(Enderecos, OneAddressHoldsAtMostItsShareOfTables) {
  servidor::limites l = teste::rapido();
  l.porendereco = 3;
  l.mesas = 10;
  l.ociosa = 300;
  sala s(l);
  for (int i = 0; i < 3; ++i) {
    cliente& c = s.novo();
    ASSERT_FALSE(c.cria("bambu", 2).isEmpty());
    c.fecha();
    ASSERT_TRUE(teste::ate([&] { return s.srv->conexoes() == 0; }, 5000));
  }
  ASSERT_EQ(s.srv->mesas(), 3);
  cliente& d = s.novo();
  d.manda({{"tipo", "cria"}, {"nome", "quati"}, {"id", 1}});
  const QJsonObject e = d.espera("erro");
  EXPECT_EQ(e.value("erro").toString(), "cheio");
  EXPECT_EQ(e.value("id").toInt(), 1);
  EXPECT_EQ(s.srv->mesas(), 3);
  // The abandoned tables close when idle, and each gives its place back.
  ASSERT_TRUE(teste::ate([&] { return s.srv->mesas() == 0; }, 10000));
  for (int i = 0; i < 4; ++i) {
    d.manda({{"tipo", "cria"}, {"nome", "quati"}});
    ASSERT_FALSE(d.espera("sentado").isEmpty());
    // Left by its only person, a table closes at once, and its place is free again.
    d.manda({{"tipo", "sai"}});
    ASSERT_FALSE(d.espera("saiu").isEmpty());
  }
  EXPECT_EQ(s.srv->mesas(), 0);
  EXPECT_EQ(d.todas("erro").size(), 1u);
}

}  // namespace
