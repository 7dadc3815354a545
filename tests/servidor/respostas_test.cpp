// Every answer carries the id of the request it answers, so a client can tell which of its
// requests it is: a seat taken, moved or taken back as much as an error or a state.

#include <gtest/gtest.h>

#include "apoio.h"

namespace {

using teste::cliente;
using teste::sala;

TEST(Respostas, EachAnswerCarriesTheIdOfItsRequest) {
  sala s;
  cliente& a = s.novo();
  cliente& b = s.novo();
  a.manda({{"tipo", "cria"}, {"nome", "bambu"}, {"jogadores", 4}, {"id", 11}});
  const QJsonObject criada = a.espera("sentado");
  ASSERT_FALSE(criada.isEmpty());
  const QString codigo = criada.value("codigo").toString();
  const QString bilhete = criada.value("bilhete").toString();

  struct caso {
    const char* oque;
    cliente* quem;
    QJsonObject pedido;
    const char* resposta;
  };
  const caso casos[] = {
      {"join", &b, {{"tipo", "entra"}, {"codigo", codigo}, {"nome", "quati"}, {"id", 12}},
       "sentado"},
      {"move to a free seat", &b, {{"tipo", "muda"}, {"assento", 3}, {"id", 13}}, "sentado"},
      {"change the table", &a, {{"tipo", "arruma"}, {"jogadores", 4}, {"id", 14}}, "arrumada"},
      {"ask for the state", &b, {{"tipo", "estado"}, {"id", 15}}, "estado"},
      {"a refused move", &b, {{"tipo", "passa"}, {"lance", 0}, {"id", 16}}, "erro"},
  };
  EXPECT_EQ(criada.value("id").toInteger(), 11);
  for (const caso& c : casos) {
    SCOPED_TRACE(c.oque);
    c.quem->manda(c.pedido);
    const QJsonObject r = c.quem->espera(c.resposta);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value("id").toInteger(), c.pedido.value("id").toInteger());
  }
  EXPECT_EQ(b.assento, 3);

  // Back to the seat from another connection, as after a restart: the old one is closed.
  cliente& c = s.novo();
  c.manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", bilhete}, {"id", 17}});
  const QJsonObject voltou = c.espera("sentado");
  ASSERT_FALSE(voltou.isEmpty());
  EXPECT_EQ(voltou.value("id").toInteger(), 17);
  EXPECT_EQ(voltou.value("assento").toInt(), 1);
  // What no request of this connection asked for carries no id.
  EXPECT_FALSE(c.espera("estado").contains("id"));
  EXPECT_FALSE(c.espera("lugares").contains("id"));

  // A request without an id gets an answer without one.
  cliente& d = s.novo();
  const QJsonObject semid = d.entra(codigo, "dardo");
  ASSERT_FALSE(semid.isEmpty());
  EXPECT_FALSE(semid.contains("id"));
}

}  // namespace
