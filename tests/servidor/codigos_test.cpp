// Guessing table codes over fresh connections: the count of wrong codes and tickets belongs to
// the address, not to the connection, so reconnecting does not buy a new set of guesses.

#include <QElapsedTimer>
#include <QJsonDocument>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

#include "apoio.h"
#include "cru.h"

namespace {

using teste::cliente;
using teste::sala;

constexpr int errados = 5;
constexpr int janela = 4000;

servidor::limites limites() {
  servidor::limites l = teste::rapido();
  l.errados = errados;
  l.janela = janela;
  return l;
}

// A client from a chosen loopback address, speaking just enough of the protocol.
class de {
 public:
  de(const char* origem, quint16 porta) : c_(porta, origem) { ok_ = c_.ligado() && c_.aceito(); }
  bool ok() const { return ok_; }
  void manda(const QJsonObject& o) { c_.texto(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
  // The next message of that type; empty on timeout.
  QJsonObject espera(const QString& tipo) {
    QJsonObject achada;
    teste::ate([&] {
      fluxo_ += c_.recebe();
      for (const QByteArray& q : teste::quadros(fluxo_)) chegadas_.push_back(q);
      while (!chegadas_.empty()) {
        const QJsonObject o = QJsonDocument::fromJson(chegadas_.front()).object();
        chegadas_.pop_front();
        if (o.value("tipo").toString() == tipo) {
          achada = o;
          return true;
        }
      }
      return false;
    });
    return achada;
  }

 private:
  teste::cru c_;
  bool ok_ = false;
  QByteArray fluxo_;
  std::deque<QByteArray> chegadas_;
};

// A table of two, its creator's ticket, and a guesser on 127.0.0.1 who has spent every wrong
// guess the window allows, one connection each, codes and tickets alternately.
struct barrada {
  sala s{limites()};
  cliente* dono = nullptr;
  QString codigo, bilhete;
  QElapsedTimer desde;  // since the first wrong guess

  barrada() {
    dono = &s.novo();
    codigo = dono->cria("bambu", 2).value("codigo").toString();
    bilhete = dono->bilhete;
    const QString errado = QString::number(codigo.toInt() == 99999 ? 10000 : codigo.toInt() + 1);
    desde.start();
    for (int i = 0; i < errados; ++i) {
      cliente c;
      EXPECT_TRUE(c.liga(s.url));
      c.ola();
      if (i % 2 == 0)
        c.manda({{"tipo", "entra"}, {"codigo", errado}, {"nome", "quati"}});
      else
        c.manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", QString(32, 'a')}});
      EXPECT_EQ(c.espera("erro").value("erro").toString(), "mesa") << "guess " << i;
      c.fecha();
    }
  }
};

struct caso {
  const char* nome;
  QJsonObject pedido;  // "%codigo" and "%bilhete" stand for the table's
  const char* origem;
  const char* resposta;  // the type of the answer, or the error's code
};

QJsonObject preenche(QJsonObject o, const barrada& b) {
  for (auto i = o.begin(); i != o.end(); ++i) {
    if (i.value() == "%codigo") i.value() = b.codigo;
    if (i.value() == "%bilhete") i.value() = b.bilhete;
  }
  return o;
}

TEST(Codigos, OverTheLimitAnAddressMayNotJoinWhileOthersMay) {
  const QJsonObject entra{{"tipo", "entra"}, {"codigo", "%codigo"}, {"nome", "quati"}, {"id", 7}};
  const QJsonObject errado{{"tipo", "entra"}, {"codigo", "10000"}, {"nome", "quati"}, {"id", 7}};
  const QJsonObject volta{{"tipo", "volta"}, {"codigo", "%codigo"}, {"bilhete", "%bilhete"},
                          {"id", 7}};
  const caso casos[] = {
      {"one more wrong code", errado, "127.0.0.1", "taxa"},
      // Refused too: answering a right code differently would tell the guesser it found one.
      {"the right code", entra, "127.0.0.1", "taxa"},
      {"the right ticket", volta, "127.0.0.1", "taxa"},
      {"the right code from another address", entra, "127.0.0.2", "sentado"},
      {"a wrong code from another address", errado, "127.0.0.2", "mesa"},
  };
  for (const caso& k : casos) {
    SCOPED_TRACE(k.nome);
    barrada b;
    const QJsonObject pedido = preenche(k.pedido, b);
    QJsonObject r;
    if (QByteArray(k.origem) == "127.0.0.1") {
      cliente& c = b.s.novo();
      c.manda(pedido);
      r = c.espera(k.resposta == QByteArray("sentado") ? "sentado" : "erro");
      // A refusal, not a cut: the connection may still create a table of its own.
      EXPECT_TRUE(c.ligado());
    } else {
      de c(k.origem, b.s.srv->porta());
      ASSERT_TRUE(c.ok()) << "no loopback address " << k.origem;
      c.manda({{"tipo", "ola"}, {"versao", 1}});
      ASSERT_FALSE(c.espera("ola").isEmpty());
      c.manda(pedido);
      r = c.espera(k.resposta == QByteArray("sentado") ? "sentado" : "erro");
    }
    ASSERT_LT(b.desde.elapsed(), janela) << "too slow to test within the window";
    ASSERT_FALSE(r.isEmpty());
    if (r.value("tipo") == "erro") {
      EXPECT_EQ(r.value("erro").toString().toStdString(), k.resposta);
      EXPECT_EQ(r.value("pedido").toString().toStdString(),
                pedido.value("tipo").toString().toStdString());
      EXPECT_EQ(r.value("id").toInt(), 7);
      if (QByteArray(k.resposta) == "taxa") {
        EXPECT_TRUE(r.value("motivo").toString().startsWith("too many wrong codes"))
            << r.value("motivo").toString().toStdString();
      }
    }
    // The creator kept the seat whatever was asked with the ticket.
    EXPECT_TRUE(b.dono->ligado());
  }
}

TEST(Codigos, TheAddressMayJoinAgainOnceTheWindowPasses) {
  barrada b;
  cliente& c = b.s.novo();
  const QJsonObject entra{{"tipo", "entra"}, {"codigo", b.codigo}, {"nome", "quati"}};
  // Asking again and again while refused does not keep the address out for longer.
  int recusas = 0;
  ASSERT_TRUE(teste::ate(
      [&] {
        c.manda(entra);
        QJsonObject r;
        teste::ate([&] {
          for (const QJsonObject& o : c.recebidas)
            if (o.value("tipo") == "sentado" || o.value("tipo") == "erro") r = o;
          return !r.isEmpty();
        });
        if (r.value("tipo") == "sentado") return true;
        EXPECT_EQ(r.value("erro").toString(), "taxa");
        ++recusas;
        c.recebidas.clear();
        teste::ate([] { return false; }, 200);
        return false;
      },
      3 * janela));
  EXPECT_GE(b.desde.elapsed(), janela);
  EXPECT_GT(recusas, 0);
  EXPECT_EQ(c.assento, 2);
}

TEST(Codigos, RightCodesAreNeverCounted) {
  sala s(limites());
  cliente& dono = s.novo();
  const QString codigo = dono.cria("bambu", 2).value("codigo").toString();
  cliente& c = s.novo();
  // What the server answers to entra: "sentado" or the error's code.
  const auto pede = [&](const QString& cod, const char* nome = "quati") {
    const size_t antes = c.recebidas.size();
    c.manda({{"tipo", "entra"}, {"codigo", cod}, {"nome", nome}});
    QString r = QStringLiteral("nothing");
    teste::ate([&] {
      for (size_t i = antes; i < c.recebidas.size(); ++i) {
        const QString t = c.recebidas[i].value("tipo").toString();
        if (t == "sentado" || t == "erro") {
          r = t == "erro" ? c.recebidas[i].value("erro").toString() : t;
          return true;
        }
      }
      return false;
    });
    return r;
  };
  const QJsonObject limites = c.todas("ola").back().value("limites").toObject();
  EXPECT_EQ(limites.value("codigos_errados").toInt(), errados);
  EXPECT_EQ(limites.value("janela_codigos").toInt(), janela / 1000);
  for (int i = 0; i < errados - 1; ++i) ASSERT_EQ(pede("10000").toStdString(), "mesa");
  // Joining with the right code, and being refused at it for a reason other than the code
  // (a taken name), many times over.
  for (int i = 0; i < 3 * errados; ++i) {
    ASSERT_EQ(pede(codigo).toStdString(), "sentado");
    c.manda({{"tipo", "sai"}});
    ASSERT_FALSE(c.espera("saiu").isEmpty());
    ASSERT_EQ(pede(codigo, "bambu").toStdString(), "nome");
  }
  // The last wrong guess the window allows is still answered, and only then the address is out.
  EXPECT_EQ(pede("10000").toStdString(), "mesa");
  EXPECT_EQ(pede(codigo).toStdString(), "taxa");
}

}  // namespace
