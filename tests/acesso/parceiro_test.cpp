// Four in pairs: the screen reader calls the partner's seat and hand the partner's, not an
// opponent's, at a local table and at a server's table alike; without pairs every other seat is
// an opponent.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <ostream>

#include "apoio.h"
#include "mplib.h"
#include "pedraacessivel.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "remota.h"
#include "roteiro.h"
#include "udom2.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString descricao(QObject* o) {
  return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Description);
}

// What each seat 2..4 and each tile in its hand are called.
void confere(tdomino& d, bool duplas) {
  for (int s = 2; s <= 4; ++s) {
    SCOPED_TRACE("seat " + std::to_string(s));
    const bool parceiro = duplas && s == 3;
    EXPECT_EQ(descricao(d.jogador[s]),
              QString::fromUtf8(parceiro ? "seu parceiro" : "adversário"));
    int vistas = 0;
    for (tpedradomino* t : d.pedra) {
      if (t->dono != s) continue;
      ++vistas;
      EXPECT_EQ(descricao(t),
                QString::fromUtf8(parceiro ? "mão do seu parceiro" : "mão de um adversário"));
    }
    EXPECT_GT(vistas, 0);
  }
  EXPECT_EQ(descricao(d.jogador[1]), QString::fromUtf8("sua mão"));
}

class Parceiro : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$")); }
  void TearDown() override { mplib::reinicia(); }
  apoio::pastaclipes clipes{1};
};

TEST_P(Parceiro, ALocalTableOfFour) {
  const bool duplas = GetParam();
  Tfrmjogo j(edicao::zumbar);
  tdomino& d = *j.dom;
  d.jogadores = 4;
  d.duplas = duplas;
  const char* nomes[] = {"dardo", "bambu", "quati", "nevoa"};
  for (int s = 1; s <= 4; ++s) d.jogador[s]->nome = nomes[s - 1];
  d.novapartida();
  mplib::esperacalado();
  confere(d, duplas);
  // The next round is dealt to the same seats and named the same.
  d.novarodada();
  mplib::esperacalado();
  confere(d, duplas);
}

// The player sits at the server's seat 2, drawn at the bottom; the server's seat 4 faces it.
TEST_P(Parceiro, AServersTable) {
  const bool duplas = GetParam();
  Tfrmjogo j(edicao::zumbar);
  tdomino& d = *j.dom;
  tmesaremota r(&d, 2, [](const QJsonObject&) {});
  QJsonArray assentos;
  const char* nomes[] = {"bambu", "nevoa", "quati", "dardo"};
  for (int s = 1; s <= 4; ++s)
    assentos.append(QJsonObject{{"assento", s},
                                {"quem", s == 2 || s == 1 ? "pessoa" : "computador"},
                                {"nome", nomes[s - 1]},
                                {"ligado", s <= 2}});
  r.recebe({{"tipo", "lugares"},
            {"codigo", "12345"},
            {"jogadores", 4},
            {"duplas", duplas},
            {"fase", "jogo"},
            {"criador", 1},
            {"assentos", assentos}});
  r.recebe({{"tipo", "rodada"},
            {"rodada", 1},
            {"mao", QJsonArray{"0-1", "0-2", "0-3", "0-4", "0-5", "0-6", "1-1"}},
            {"pedras", QJsonArray{7, 7, 7, 7}},
            {"pontos", QJsonArray{0, 0, 0, 0}},
            {"sai", 1}});
  r.comeca();
  mplib::esperacalado();
  ASSERT_EQ(d.jogador[1]->npedras, 7);
  EXPECT_EQ(d.jogador[3]->nome, "dardo");
  confere(d, duplas);
}

INSTANTIATE_TEST_SUITE_P(, Parceiro, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Duplas" : "SemDuplas"; });

}  // namespace
