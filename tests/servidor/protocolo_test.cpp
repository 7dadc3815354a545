// The message reader: what it accepts, what it refuses and with which code.

#include <gtest/gtest.h>

#include "protocolo.h"

namespace {

using protocolo::le;
using protocolo::tipo;

// Feeds raw JSON text to le with a size limit and checks the result, which holds either a parsed
// request in p or an error in e with a codigo and a motivo. A table pairs each bad message with
// the code its refusal must carry, and one parameterised test runs through it. The other tests
// cover the size limit, the fields and defaults of accepted requests, and a round trip where
// escreve turns a pedido into text and le must return an equal one. The tests share no state, so
// their order does not matter.
struct recusado {
  const char* mensagem;
  const char* codigo;
};

class Recusas : public testing::TestWithParam<recusado> {};

TEST_P(Recusas, RefusedWithItsCode) {
  // Every row is far shorter than 4096 bytes, so none of them can be refused for its size.
  const auto r = le(QByteArray(GetParam().mensagem), 4096);
  // Ends the row here if the message was accepted, since the code and reason below only mean
  // something for a refusal.
  ASSERT_FALSE(r.p) << GetParam().mensagem;
  // Comparing through std::string checks the characters; two plain char pointers would compare
  // addresses.
  EXPECT_EQ(r.e.codigo.toStdString(), GetParam().codigo) << GetParam().mensagem;
  EXPECT_FALSE(r.e.motivo.isEmpty());
}

// A field that is absent, of the wrong JSON type or out of range gives "campo", so {} without a
// tipo is "campo" while a tipo of 3 or "OLA" is "tipo". Well-formed values that are not accepted
// have codes of their own: "Bambu" gives "nome" because case counts, and duplas true with 3
// jogadores gives "duplas", whereas duplas 1 is only "campo" because it is not a boolean.
INSTANTIATE_TEST_SUITE_P(
    leitor, Recusas,
    testing::Values(
        recusado{"", "json"}, recusado{"nada", "json"}, recusado{"[1,2]", "json"},
        recusado{"\"ola\"", "json"}, recusado{"{\"tipo\":\"ola\",\"versao\":1", "json"},
        recusado{"{\"tipo\":\"ola\",\"versao\":1}{}", "json"},
        recusado{"{}", "campo"}, recusado{"{\"tipo\":3}", "tipo"},
        recusado{"{\"tipo\":\"OLA\",\"versao\":1}", "tipo"},
        recusado{"{\"tipo\":\"joga2\"}", "tipo"},
        recusado{"{\"tipo\":\"ola\"}", "campo"},
        recusado{"{\"tipo\":\"ola\",\"versao\":\"1\"}", "campo"},
        recusado{"{\"tipo\":\"ola\",\"versao\":1.5}", "campo"},
        recusado{"{\"tipo\":\"ola\",\"versao\":1,\"id\":-1}", "campo"},
        recusado{"{\"tipo\":\"ola\",\"versao\":1,\"id\":1e300}", "campo"},
        recusado{"{\"tipo\":\"cria\"}", "campo"},
        recusado{"{\"tipo\":\"cria\",\"nome\":\"Bambu\"}", "nome"},
        recusado{"{\"tipo\":\"cria\",\"nome\":\"zorro\"}", "nome"},
        recusado{"{\"tipo\":\"cria\",\"nome\":\"bambu\",\"jogadores\":5}", "campo"},
        recusado{"{\"tipo\":\"cria\",\"nome\":\"bambu\",\"jogadores\":1}", "campo"},
        recusado{"{\"tipo\":\"cria\",\"nome\":\"bambu\",\"duplas\":1}", "campo"},
        recusado{"{\"tipo\":\"cria\",\"nome\":\"bambu\",\"jogadores\":3,\"duplas\":true}",
                 "duplas"},
        recusado{"{\"tipo\":\"entra\",\"nome\":\"bambu\"}", "campo"},
        recusado{"{\"tipo\":\"entra\",\"codigo\":\"1234\",\"nome\":\"bambu\"}", "campo"},
        recusado{"{\"tipo\":\"entra\",\"codigo\":12345,\"nome\":\"bambu\"}", "campo"},
        recusado{"{\"tipo\":\"entra\",\"codigo\":\"1234x\",\"nome\":\"bambu\"}", "campo"},
        recusado{"{\"tipo\":\"entra\",\"codigo\":\"12345\",\"nome\":\"bambu\",\"assento\":5}",
                 "campo"},
        recusado{"{\"tipo\":\"volta\",\"codigo\":\"12345\"}", "campo"},
        recusado{"{\"tipo\":\"volta\",\"codigo\":\"12345\",\"bilhete\":\"abc\"}", "campo"},
        recusado{"{\"tipo\":\"volta\",\"codigo\":\"12345\",\"bilhete\":"
                 "\"0123456789ABCDEF0123456789abcdef\"}",
                 "campo"},
        recusado{"{\"tipo\":\"arruma\"}", "campo"},
        recusado{"{\"tipo\":\"arruma\",\"jogadores\":4,\"computadores\":\"quati\"}", "campo"},
        recusado{"{\"tipo\":\"arruma\",\"jogadores\":4,\"computadores\":[\"quati\",\"quati\"]}",
                 "campo"},
        recusado{"{\"tipo\":\"arruma\",\"jogadores\":4,\"computadores\":[\"a\",\"b\",\"c\",\"d\"]}",
                 "campo"},
        recusado{"{\"tipo\":\"joga\",\"lance\":3}", "campo"},
        recusado{"{\"tipo\":\"joga\",\"pedra\":\"3-7\",\"lance\":3}", "campo"},
        recusado{"{\"tipo\":\"joga\",\"pedra\":\"3-5 \",\"lance\":3}", "campo"},
        recusado{"{\"tipo\":\"joga\",\"pedra\":[3,5],\"lance\":3}", "campo"},
        recusado{"{\"tipo\":\"joga\",\"pedra\":\"3-5\"}", "campo"},
        recusado{"{\"tipo\":\"joga\",\"pedra\":\"3-5\",\"lance\":3,\"ponta\":3}", "campo"},
        recusado{"{\"tipo\":\"passa\"}", "campo"},
        recusado{"{\"tipo\":\"passa\",\"lance\":-2}", "campo"},
        recusado{"{\"tipo\":\"passa\",\"lance\":null}", "campo"},
        recusado{"{\"tipo\":\"muda\"}", "campo"},
        recusado{"{\"tipo\":\"muda\",\"assento\":0}", "campo"},
        recusado{"{\"tipo\":\"muda\",\"assento\":5}", "campo"},
        recusado{"{\"tipo\":\"muda\",\"assento\":2.5}", "campo"},
        recusado{"{\"tipo\":\"muda\",\"assento\":\"3\"}", "campo"},
        recusado{"{\"tipo\":\"muda\",\"assento\":true}", "campo"}));

TEST(leitor, ATooLargeMessageIsRefusedBeforeItIsRead) {
  // The wrapping adds 22 bytes before the filler and 2 after it, so the message is 5024 bytes:
  // over the 4096 limit and under 8192.
  QByteArray m = "{\"tipo\":\"estado\",\"x\":\"";
  m += QByteArray(5000, 'a');
  m += "\"}";
  const auto r = le(m, 4096);
  ASSERT_FALSE(r.p);
  EXPECT_EQ(r.e.codigo, "grande");
  // The same bytes pass under the larger limit, which shows that size alone caused the refusal and
  // that the unknown field x is ignored.
  EXPECT_TRUE(le(m, 8192).p);
}

TEST(leitor, ReadsEachTypeWithItsFieldsAndTheIdOfARefusal) {
  // The tile is written as 5-3 but must equal pedra{3, 5}, so the order of the halves in the text
  // does not matter. The unknown field novo must not cause a refusal.
  auto r = le(R"({"tipo":"joga","pedra":"5-3","ponta":2,"lance":17,"id":9,"novo":true})", 4096);
  ASSERT_TRUE(r.p);
  EXPECT_EQ(r.p->t, tipo::joga);
  EXPECT_EQ(r.p->p, (protocolo::pedra{3, 5}));
  EXPECT_EQ(r.p->ponta, 2);
  EXPECT_EQ(r.p->lance, 17);
  EXPECT_EQ(r.p->id, 9);

  r = le(R"({"tipo":"arruma","jogadores":4,"duplas":true,"computadores":["quati","nevoa"]})",
         4096);
  ASSERT_TRUE(r.p);
  EXPECT_TRUE(r.p->duplas);
  EXPECT_EQ(r.p->computadores, (QStringList{"quati", "nevoa"}));

  // Leaves out jogadores and duplas on purpose: they must come back as 4 and false.
  r = le(R"({"tipo":"cria","nome":"vagalume"})", 4096);
  ASSERT_TRUE(r.p);
  EXPECT_EQ(r.p->jogadores, 4);
  EXPECT_FALSE(r.p->duplas);

  // A passa without a lance is refused, so there is no pedido to hold the id and it has to be
  // reported on the result itself.
  r = le(R"({"tipo":"passa","id":4})", 4096);
  ASSERT_FALSE(r.p);
  EXPECT_EQ(r.id, 4);  // so the client can tell which request was refused
}

TEST(leitor, WhatItWritesItReadsBack) {
  // Builds a pedido with its default values and lets muda change only what a case needs. The
  // parameter is auto because each lambda has its own type.
  auto com = [](tipo t, auto muda) {
    protocolo::pedido p;
    p.t = t;
    muda(p);
    return p;
  };
  // Untouched fields keep their defaults, so the comparison also covers them. The passa case uses
  // lance 0 because a writer that left out zeros would produce a message le refuses.
  const protocolo::pedido casos[] = {
      com(tipo::ola, [](auto& p) { p.versao = 1; p.id = 1; }),
      com(tipo::cria, [](auto& p) { p.nome = "quati"; p.jogadores = 3; }),
      com(tipo::entra, [](auto& p) { p.id = 5; p.nome = "nevoa"; p.codigo = "40213"; p.assento = 2; }),
      com(tipo::volta, [](auto& p) { p.codigo = "99999"; p.bilhete = "0123456789abcdef0123456789abcdef"; }),
      com(tipo::arruma, [](auto& p) { p.id = 2; p.duplas = true; p.computadores = {"bambu", "dardo"}; }),
      com(tipo::joga, [](auto& p) { p.id = 7; p.p = {0, 6}; p.ponta = 1; p.lance = 12; }),
      com(tipo::passa, [](auto& p) { p.lance = 0; }),
      com(tipo::sai, [](auto&) {}),
      com(tipo::muda, [](auto& p) { p.id = 3; p.assento = 3; }),
  };
  for (const auto& c : casos) {
    const auto r = le(protocolo::escreve(c), 4096);
    // Has to be an assertion, because the next line dereferences r.p.
    ASSERT_TRUE(r.p) << protocolo::escreve(c).toStdString() << ": " << r.e.motivo.toStdString();
    EXPECT_EQ(*r.p, c) << protocolo::escreve(c).toStdString();
  }
}

}  // namespace
