// The game window at a server's table, played by keys as a player would: a real zumbar-servidor
// on the loopback, scripted people and the server's computers in the other seats, every server
// message handed to the window as the network client does. What the window says is checked
// against what the server told it, and no tile of another hand may show before it is played.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include "apoio.h"
#include "../rede/servidorreal.h"
#include "../servidor/cliente.h"
#include "historico.h"
#include "lista.h"
#include "mplib.h"
#include "nomes.h"
#include "pedraacessivel.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "remota.h"
#include "../app/roteiro.h"
#include "udom2.h"

namespace {

using strings = std::vector<std::string>;

using teste::normal;

QString dapedra(const tpedradomino* t) {
  return normal(QStringLiteral("%1-%2").arg(t->valor1()).arg(t->valor2()));
}

std::string clipvalor(const QJsonValue& v) { return nomes::clipvalor(v.toInt()); }


class Remota : public ::testing::TestWithParam<edicao> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(srv.url.isEmpty()) << "the server did not start";
    roteiro::preparasom(GetParam(), clipes.caminho("calaboca.$$$"));
    // To listen to a match: the game's own recordings through SDL (its disk driver writes what
    // would be heard to a file), at the pace of the real voice.
    if (const QByteArray voz = qgetenv("ZUMBAR_OUVIR"); !voz.isEmpty()) {
      QDir::setCurrent(QString::fromLocal8Bit(voz));
      mplib::usatocador(mplib::tocadorsdl());
      mplib::embutidossemsom(false);
    }
    pedraacessivel::escuta([this](QAccessibleEvent* ev) { ouvenome(ev); });
  }
  void TearDown() override {
    pedraacessivel::escuta({});
    if (j) j->hide();
    j.reset();
    mplib::reinicia();
  }

  teste::cliente& novo() {
    ligacoes.push_back(std::make_unique<teste::cliente>());
    teste::cliente& c = *ligacoes.back();
    EXPECT_TRUE(c.liga(srv.url));
    EXPECT_EQ(c.ola().value("versao").toInt(), 1);
    return c;
  }

  // bambu creates the table and plays seat 1 by script; the player (névoa) takes seat 2; with
  // terceiro, quati takes seat 3 by script too; the server's computers fill the rest.
  void senta(int jogadores, bool duplas, bool terceiro, int pausa = 0) {
    teste::cliente& a = novo();
    a.automatico = true;
    a.pausa = pausa;
    criador = &a;
    ASSERT_EQ(a.cria("bambu", jogadores, duplas).value("assento").toInt(), 1);
    eu = &novo();
    ASSERT_EQ(eu->entra(a.codigo, "nevoa").value("assento").toInt(), 2);
    if (terceiro) {
      teste::cliente& c = novo();
      c.automatico = true;
      c.pausa = pausa;
      ASSERT_EQ(c.entra(a.codigo, "quati").value("assento").toInt(), 3);
    }
    a.manda({{"tipo", "comeca"}});
    ASSERT_FALSE(eu->espera("rodada").isEmpty());

    j = std::make_unique<Tfrmjogo>(GetParam());
    j->remoto(2, [this](const QJsonObject& o) {
      enviadas.push_back(o);
      eu->manda(o);
    });
    j->remota()->OnTratada = [this](const QJsonObject& m) { tratada(m); };
    // As the network client does: the last seats, the round that began the match, then
    // everything after it in the order it came.
    std::size_t r = 0;
    while (eu->recebidas[r].value("tipo").toString() != "rodada") ++r;
    QJsonObject lugares;
    for (std::size_t i = 0; i < r; ++i)
      if (eu->recebidas[i].value("tipo").toString() == "lugares") lugares = eu->recebidas[i];
    ASSERT_FALSE(lugares.isEmpty());
    entrega(lugares);
    for (std::size_t i = r; i < eu->recebidas.size(); ++i) entrega(eu->recebidas[i]);
    encaminha(*eu);
    j->show();
    ASSERT_TRUE(roteiro::ativa(j.get()));
  }

  void encaminha(teste::cliente& c) {
    QObject::connect(&c.s, &teste::cliente::ligacao::textMessageReceived, j.get(),
                     [this](const QString& t) {
                       entrega(QJsonDocument::fromJson(t.toUtf8()).object());
                     });
  }

  // A message on its way to the window: what it tells the player becomes public.
  void entrega(const QJsonObject& m) {
    for (const char* campo : {"mao", "mesa"})
      for (const QJsonValue& v : m.value(campo).toArray()) publicas.insert(normal(v.toString()));
    if (m.contains("pedra")) publicas.insert(normal(m.value("pedra").toString()));
    j->recebe(m);
  }

  // The screen reader is told a tile's values only once the server has told the player.
  void ouvenome(QAccessibleEvent* ev) {
    if (ev->type() != QAccessible::NameChanged) return;
    auto* t = qobject_cast<tpedradomino*>(ev->object());
    if (!t || pedraacessivel::nome(t) == QStringLiteral("pedra virada")) return;
    if (!publicas.count(dapedra(t)))
      falhas.push_back("the screen reader was told " + dapedra(t).toStdString() +
                       ", a tile nobody showed the player");
  }

  int local(int r) const { return j->remota()->local(r); }
  std::string nome(int r) const { return nomes::clipnome(j->dom->jogador[local(r)]->nome); }

  // Each message once the window has played it: the table against the server's word, and the
  // sentences it must have queued.
  void tratada(const QJsonObject& m) {
    tdomino& d = *j->dom;
    const QString tipo = m.value("tipo").toString();
    const auto falha = [&](const std::string& o) {
      falhas.push_back(tipo.toStdString() + " " + std::to_string(m.value("lance").toInt()) +
                       ": " + o);
    };
    if (const std::string e = d.confere(); !e.empty()) falha(e);
    for (tpedradomino* t : d.pedra)
      if (t->dono >= 2 && (t->aberta() || pedraacessivel::nome(t) != "pedra virada"))
        falha("a tile of seat " + std::to_string(t->dono) + " shows " + dapedra(t).toStdString());
    if (tipo == "rodada" || tipo == "estado") {
      mao.clear();
      for (const QJsonValue& v : m.value("mao").toArray()) mao.insert(normal(v.toString()));
      jogadas.clear();
      for (const QJsonValue& v : m.value("mesa").toArray()) jogadas.push_back(normal(v.toString()));
    }
    if (tipo == "lance") ++lances;
    if (tipo == "lance" && m.value("acao").toString() == "joga") {
      const QString p = normal(m.value("pedra").toString());
      jogadas.push_back(p);
      if (m.value("assento").toInt() == 2) mao.erase(p);
    }
    if (tipo == "rodada" || tipo == "estado" || tipo == "lance") {
      std::set<QString> tem;
      for (int k = 0; k < d.jogador[1]->npedras; ++k) {
        const tpedradomino* t = d.jogador[1]->pedra(k);
        tem.insert(dapedra(t));
        if (!t->aberta()) falha("an own tile lies face down");
      }
      if (tem != mao) falha("the hand shown differs from the server's");
      const QJsonArray pedras = m.value("pedras").toArray();
      for (int r = 1; r <= pedras.size(); ++r)
        if (d.jogador[local(r)]->npedras != pedras[r - 1].toInt())
          falha("seat " + std::to_string(r) + " holds " +
                std::to_string(d.jogador[local(r)]->npedras) + " tiles here");
    }
    if (tipo == "lance" || tipo == "estado") {
      const QJsonArray p = m.value("pontas").toArray();
      if (d.ponta1 != p[0].toInt() || d.ponta2 != p[1].toInt())
        falha("the ends here are " + std::to_string(d.ponta1) + " and " + std::to_string(d.ponta2));
    }
    if (tipo == "rodada" || tipo == "fim_rodada" || tipo == "fim_partida" || tipo == "estado") {
      const QJsonArray p = m.value("pontos").toArray();
      for (int r = 1; r <= p.size(); ++r)
        if (d.jogador[local(r)]->pontos() != p[r - 1].toInt())
          falha("seat " + std::to_string(r) + " has other points here");
    }
    if (tipo == "estado") ++estados;

    // What the message must have said, in this order.
    const int quem = m.value("assento").toInt();
    if (tipo == "lance" && m.value("acao").toString() == "passa") {
      esperado.insert(esperado.end(), {nome(quem), "boo.wav"});
    } else if (tipo == "lance" && m.value("ponta").toInt() == 0) {
      if (quem == 2) esperado.push_back("quemsai.wav");
      esperado.insert(esperado.end(), {nome(quem), "namesa.wav", "6.wav", "e.wav", "6.wav"});
    } else if (tipo == "lance") {
      const QJsonArray p = m.value("pontas").toArray();
      esperado.insert(esperado.end(),
                      {nome(quem), "namesa.wav", clipvalor(p[0]), "e.wav", clipvalor(p[1])});
    } else if (tipo == "fim_rodada") {
      const QString res = m.value("resultado").toString();
      if (res == "anulada") {
        esperado.push_back("anula.wav");
      } else {
        esperado.push_back(nome(quem));
        if (res == "bateu") {
          const QString u = m.value("ultima").toString();
          esperado.insert(esperado.end(), {"bateucom.wav", nomes::clipvalor(u[0].digitValue()),
                                           "e.wav", nomes::clipvalor(u[2].digitValue())});
        } else {
          esperado.push_back("gpontos.wav");
        }
        if (m.contains("dupla")) {
          esperado.insert(esperado.end(), {"dupla.wav", "tem.wav"});
          ++rodadasdupla;
        }
      }
    } else if (tipo == "fim_partida") {
      fim = m;
      if (m.contains("dupla")) {
        const QJsonArray dp = m.value("dupla").toArray();
        esperado.push_back("vencedup.wav");
        // The partner nearer the player's seat first, as the table names a pair.
        int a = dp[0].toInt(), b = dp[1].toInt();
        if (local(a) > local(b)) std::swap(a, b);
        esperado.insert(esperado.end(), {nome(a), "e.wav", nome(b), "palmas.wav"});
      } else {
        esperado.insert(esperado.end(),
                        {"vencedor.wav", nome(m.value("vencedor").toInt()), "palmas.wav"});
      }
    } else if (tipo == "caiu") {
      ++caidas;
      esperado.push_back("rmcaiu.wav");
    } else if (tipo == "voltou") {
      esperado.push_back("rmvoltou.wav");
    }
  }

  // The tile reads itself as it takes the focus; the player presses Enter over it.
  void foca(tpedradomino* t) {
    t->setFocus();
    QApplication::processEvents();
  }

  bool serve(const tpedradomino* t) const {
    const tdomino& d = *j->dom;
    return t->valor1() == d.ponta1 || t->valor2() == d.ponta1 || t->valor1() == d.ponta2 ||
           t->valor2() == d.ponta2;
  }

  // The player's turns by keys until the window closes: the first tile that fits, else a pass;
  // once, a tile that does not fit while another does.
  void jogaate(const std::function<bool()>& para = {}) {
    QElapsedTimer t;
    t.start();
    while (j->isVisible() && t.elapsed() < 200000) {
      roteiro::ate([&] { return !j->isVisible() || (para && para()) ||
                                (j->dom->suavez && mplib::calado()); },
                   60000);
      if (!j->isVisible() || (para && para())) return;
      if (!j->dom->suavez) {
        falhas.push_back("the player's turn never came");
        return;
      }
      vez();
    }
  }

  void vez() {
    tdomino& d = *j->dom;
    tpedradomino* sim = nullptr;
    tpedradomino* nao = nullptr;
    for (int k = 0; k < d.jogador[1]->npedras; ++k) {
      tpedradomino* t = d.jogador[1]->pedra(k);
      if (serve(t) && !sim) sim = t;
      if (!serve(t) && !nao) nao = t;
    }
    if (recusar && sim && nao) {
      recusar = false;
      foca(nao);
      const std::size_t antes = mplib::enfileirados().size();
      const int n = d.jogador[1]->npedras;
      roteiro::tecla(j.get(), Qt::Key_Return);
      const bool dito = roteiro::ate([&] {
        return roteiro::emordem(roteiro::enfileirados(antes), {"rmpassa.wav"});
      });
      EXPECT_TRUE(dito) << roteiro::junta(roteiro::enfileirados(antes));
      EXPECT_TRUE(roteiro::ate([&] { return d.suavez; })) << "the turn did not come back";
      EXPECT_EQ(d.jogador[1]->npedras, n);
      ASSERT_FALSE(enviadas.empty());
      EXPECT_EQ(enviadas.back().value("tipo").toString(), "passa");
      recusou = dito;
      if (!d.suavez) return;
    }
    const int lancesantes = lances;
    if (rato > 0 && sim) {
      // By the mouse: the tile of the hand, then a tile on the table showing the end it fits.
      const int v = sim->valor1() == d.ponta1 || sim->valor2() == d.ponta1 ? d.ponta1 : d.ponta2;
      tpedradomino* alvo = nullptr;
      for (tpedradomino* t : d.pedra) {
        const auto carrega = [t](int x) { return t->valor1() == x || t->valor2() == x; };
        if (t->dono == 0 && carrega(v) && (v == d.ponta1 || !carrega(d.ponta1))) alvo = t;
      }
      if (alvo) {
        --rato;
        const std::size_t antes = enviadas.size();
        QTest::mouseClick(sim, Qt::LeftButton);
        QTest::mouseClick(alvo, Qt::LeftButton);
        EXPECT_EQ(enviadas.size(), antes + 1) << "the click sent nothing";
        if (enviadas.size() == antes + 1) {
          EXPECT_EQ(enviadas.back().value("tipo").toString(), "joga");
          EXPECT_EQ(normal(enviadas.back().value("pedra").toString()), dapedra(sim));
          ++cliques;
        }
        ++jogadasfeitas;
        passouavez(lancesantes);
        return;
      }
    }
    foca(sim ? sim : d.jogador[1]->pedra(0));
    roteiro::tecla(j.get(), Qt::Key_Return);
    if (j->lstqual->isVisible() && naoescolhe) {
      listaaberta = true;  // left open for the test to take the turn away
      return;
    }
    if (j->lstqual->isVisible()) {
      ++pontasescolhidas;
      roteiro::tecla(j.get(), Qt::Key_Return);
    }
    ++jogadasfeitas;
    passouavez(lancesantes);
  }

  // The move was made once a move came back from the server: the player's turn may already be
  // here again, when the answers all arrived together and the window played them in one go, so
  // the turn going away need not be seen.
  void passouavez(int antes) {
    roteiro::ate([&] { return !j->dom->suavez || !j->isVisible() || lances > antes; });
  }

  // The match is over: the window closed itself, everything was said in order, the log is the
  // server's, and nothing was wrong on the way.
  void confereofim() {
    EXPECT_TRUE(roteiro::ate([&] { return !j->isVisible(); }, 30000)) << "the window stayed open";
    EXPECT_EQ(j->result(), 1);
    ASSERT_FALSE(fim.isEmpty()) << "no fim_partida was played";
    const strings ouvido = mplib::enfileirados();
    EXPECT_TRUE(roteiro::emordem(ouvido, esperado));
    if (!roteiro::emordem(ouvido, esperado)) {
      // Where the two part.
      std::size_t i = 0;
      for (const auto& s : ouvido)
        if (i < esperado.size() && s == esperado[i]) ++i;
      ADD_FAILURE() << "said up to " << i << " of " << esperado.size() << "; next expected "
                    << esperado[i] << "\nexpected " << roteiro::junta(esperado).substr(0, 600)
                    << "\nsaid " << roteiro::junta(ouvido).substr(0, 1500);
    }
    EXPECT_EQ(ouvido.back(), "fimjogo.wav");
    QStringList log;
    for (const QJsonValue& v : fim.value("placar").toArray()) log << v.toString();
    EXPECT_EQ(j->dom->placar, log);
    for (const auto& f : falhas) ADD_FAILURE() << f;
    EXPECT_GT(jogadasfeitas, 0);
    // The table never lost track of the server's: no state was asked for.
    EXPECT_EQ(estados, esperaestados);
  }

  apoio::pastaclipes clipes{5};
  // The message rate lifted for the scripted players, which move at machine speed.
  teste::servidor srv{{"--por-segundo", "10000", "--rajada", "10000"}};
  std::vector<std::unique_ptr<teste::cliente>> ligacoes;
  teste::cliente* criador = nullptr;
  teste::cliente* eu = nullptr;
  std::unique_ptr<Tfrmjogo> j;
  std::vector<QJsonObject> enviadas;
  std::set<QString> publicas;
  std::set<QString> mao;
  std::vector<QString> jogadas;  // this round's tiles laid
  strings esperado;
  std::vector<std::string> falhas;
  QJsonObject fim;
  bool recusar = true;
  bool recusou = false;
  int jogadasfeitas = 0;
  int pontasescolhidas = 0;
  int rodadasdupla = 0;
  int estados = 0;
  int lances = 0;  // moves the window was given
  int esperaestados = 0;
  int caidas = 0;  // connection losses played
  bool naoescolhe = false;   // "qual ponta?" is left open
  bool listaaberta = false;  // and it was
  int rato = 0;     // moves still to make by the mouse
  int cliques = 0;  // moves made by the mouse
};

TEST_P(Remota, AWholeMatchOfThreeFromSeatTwo) {
  senta(3, false, false);
  ASSERT_FALSE(HasFatalFailure());
  // The table turned: the player at the bottom, the server's seat 3 next, the creator last.
  roteiro::ate([&] { return !j->dom->jogador[3]->nome.empty(); });
  EXPECT_EQ(j->dom->jogador[1]->nome, "nevoa");
  EXPECT_EQ(j->dom->jogador[3]->nome, "bambu");
  jogaate();
  confereofim();
  EXPECT_TRUE(recusou) << "no turn had a tile that fits beside one that does not";
}

TEST_P(Remota, AWholeMatchInPairsWithTheReportKeys) {
  senta(4, true, true);
  ASSERT_FALSE(HasFatalFailure());
  rato = 2;
  tdomino& d = *j->dom;
  roteiro::ate([&] { return !d.jogador[4]->nome.empty(); });
  // Partners face each other here too: the player's partner is the server's seat 4.
  EXPECT_EQ(d.jogador[3]->nome, d.jogador[local(4)]->nome);
  EXPECT_EQ(local(4), 3);
  EXPECT_TRUE(d.duplas);
  bool relatou = false;
  jogaate([&] {
    if (relatou) return true;
    if (!d.suavez || !mplib::calado() || d.namesa < 3) return false;
    relatou = true;
    // The other hands' tiles are drawn face down: black, not a pip of white.
    for (tpedradomino* t : d.pedra) {
      if (t->dono < 2) continue;
      const QImage im = t->grab().toImage();
      int claros = 0;
      for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) claros += qGray(im.pixel(x, y)) > 60;
      EXPECT_EQ(claros, 0) << "a tile of seat " << t->dono << " shows its face";
    }
    // A picture of the table to look at, when asked for.
    if (const QByteArray pasta = qgetenv("ZUMBAR_RETRATO"); !pasta.isEmpty())
      j->grab().save(QString::fromLocal8Bit(pasta) + "/mesaremota.png");
    // The report keys at the player's turn: the ends, every hand's count, the pairs' points,
    // the tiles played with a six.
    const std::size_t antes = mplib::enfileirados().size();
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F6, Qt::Key_6}) {
      roteiro::tecla(j.get(), k);
      roteiro::ate([] { return mplib::calado(); });
    }
    strings esperado = {"namesaha.wav", nomes::clipvalor(d.ponta1), "e.wav",
                        nomes::clipvalor(d.ponta2)};
    for (int s = 1; s <= 4; ++s) {
      const int n = d.jogador[s]->npedras;
      esperado.insert(esperado.end(), {nomes::clipnome(d.jogador[s]->nome), "tem.wav",
                                       nomes::clipcontagem(n), n == 1 ? "pedra.wav" : "pedras.wav"});
    }
    for (int s = 1; s <= 2; ++s)
      esperado.insert(esperado.end(), {"dupla.wav", nomes::clipnome(d.jogador[s]->nome), "e.wav",
                                       nomes::clipnome(d.jogador[s + 2]->nome), "tem.wav",
                                       nomes::clipn(d.jogador[s]->pontos())});
    int seis = 0;
    for (const QString& p : jogadas) seis += p.contains('6');
    esperado.push_back(nomes::clipcontagem(seis));
    const strings ouvido = roteiro::enfileirados(antes);
    EXPECT_TRUE(roteiro::emordem(ouvido, esperado))
        << roteiro::junta(ouvido) << "\nexpected " << roteiro::junta(esperado);
    // Counts as the server gave them in its last move.
    const QJsonArray pedras = eu->todas("lance").back().value("pedras").toArray();
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(d.jogador[local(r)]->npedras, pedras[r - 1].toInt());

    // F2 reads the keys; F3 walks the table's tiles, face up, and back to the hand.
    const std::size_t depois = mplib::enfileirados().size();
    roteiro::tecla(j.get(), Qt::Key_F2);
    roteiro::tecla(j.get(), Qt::Key_F3);
    auto* namesa = qobject_cast<tpedradomino*>(QApplication::focusWidget());
    EXPECT_TRUE(namesa && namesa->dono == 0 && namesa->aberta());
    roteiro::tecla(j.get(), Qt::Key_Tab);
    auto* outra = qobject_cast<tpedradomino*>(QApplication::focusWidget());
    EXPECT_TRUE(outra && outra != namesa && outra->dono == 0);
    roteiro::tecla(j.get(), Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), d.jogador[1]);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_TRUE(roteiro::emordem(roteiro::enfileirados(depois),
                                 {"ajuda.wav", "pedrames.wav", "pedrasao.wav"}))
        << roteiro::junta(roteiro::enfileirados(depois));
    // F4 shows the round's history as text; Esc puts it away.
    roteiro::tecla(j.get(), historico::tecla);
    thistorico* h = historico::janela();
    EXPECT_TRUE(roteiro::ate([&] { return h->isVisible(); }));
    EXPECT_TRUE(h->memo->toPlainText().contains(QString::fromUtf8("na mesa há")))
        << h->memo->toPlainText().toStdString();
    roteiro::tecla(h, Qt::Key_Escape);
    EXPECT_TRUE(roteiro::ate([&] { return !h->isVisible(); }));
    roteiro::ate([&] { return QApplication::activeWindow() == j.get(); });
    return true;
  });
  EXPECT_TRUE(relatou);
  ASSERT_TRUE(j->isVisible());

  // The partner drops and comes back: named both times, the computer holding the seat between.
  teste::cliente& quati = *ligacoes[2];
  const QString codigo = quati.codigo, bilhete = quati.bilhete;
  const std::size_t antes = mplib::enfileirados().size();
  quati.s.abort();
  const auto ouviu = [&](const strings& v) {
    return [&, v] { return roteiro::emordem(roteiro::enfileirados(antes), v); };
  };
  jogaate(ouviu({"quati.wav", "rmfora.wav"}));
  EXPECT_TRUE(ouviu({"quati.wav", "rmfora.wav"})()) << roteiro::junta(roteiro::enfileirados(antes));
  teste::cliente& devolta = novo();
  devolta.automatico = true;
  devolta.manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", bilhete}});
  jogaate(ouviu({"quati.wav", "rmfora.wav", "quati.wav", "rmvolta.wav"}));
  EXPECT_TRUE(ouviu({"quati.wav", "rmfora.wav", "quati.wav", "rmvolta.wav"})())
      << roteiro::junta(roteiro::enfileirados(antes));
  jogaate();
  confereofim();
  EXPECT_GT(rodadasdupla, 0);
  EXPECT_EQ(cliques, 2);
  EXPECT_TRUE(fim.contains("dupla"));
}

TEST_P(Remota, ADropAndAReturnPutTheTableBackAsTheServerHasIt) {
  senta(2, false, false, 150);
  ASSERT_FALSE(HasFatalFailure());
  // A few moves of the player's own, then the connection goes; or, as soon as a tile fits both
  // ends, while the player is choosing the end.
  naoescolhe = true;
  jogaate([&] { return listaaberta || (jogadasfeitas >= 5 && !j->dom->suavez); });
  ASSERT_TRUE(j->isVisible());
  const QString codigo = eu->codigo, bilhete = eu->bilhete;
  QObject::disconnect(&eu->s, nullptr, j.get(), nullptr);
  eu->s.abort();
  entrega({{"tipo", "caiu"}});
  // The player's key while away says why nothing happens.
  ASSERT_TRUE(roteiro::ate([&] { return caidas > 0 && mplib::calado(); }, 20000));
  if (listaaberta) {
    // The turn has gone with the connection: the question is put away, the table usable.
    EXPECT_FALSE(j->lstqual->isVisible());
    EXPECT_TRUE(j->dom->isEnabled());
    EXPECT_TRUE(j->KeyPreview);
  }
  naoescolhe = false;
  const std::size_t antes = mplib::enfileirados().size();
  roteiro::tecla(j.get(), Qt::Key_Return);
  EXPECT_TRUE(roteiro::ate([&] {
    return roteiro::emordem(roteiro::enfileirados(antes), {"rmcaiu.wav"});
  }));
  // The computer plays the seat meanwhile.
  const auto pelocomputador = [&] {
    for (const QJsonObject& o : criador->todas("lance"))
      if (o.value("assento").toInt() == 2 && o.value("computador").toBool()) return true;
    return false;
  };
  ASSERT_TRUE(roteiro::ate(pelocomputador, 20000));
  ASSERT_FALSE(criador->acabou) << "the match ended while the player was away";

  teste::cliente& volta = novo();
  volta.manda({{"tipo", "volta"}, {"codigo", codigo}, {"bilhete", bilhete}});
  ASSERT_FALSE(volta.espera("sentado").isEmpty());
  const QJsonObject estado = volta.espera("estado");
  ASSERT_FALSE(estado.isEmpty());
  eu = &volta;
  entrega({{"tipo", "voltou"}});
  std::size_t i = 0;
  while (volta.recebidas[i].value("tipo").toString() != "estado") ++i;
  for (; i < volta.recebidas.size(); ++i) entrega(volta.recebidas[i]);
  encaminha(volta);
  esperaestados = 1;
  ASSERT_TRUE(roteiro::ate([&] { return estados > 0; }, 30000));
  // A round under way: the chain must be laid again, not just the double six.
  EXPECT_GE(estado.value("mesa").toArray().size(), 2);
  // The table put back: the chain's tiles face up on the table, the hand as the server has it.
  EXPECT_EQ(j->dom->namesa, estado.value("mesa").toArray().size());
  jogaate();
  confereofim();
}

// The player closes the window in the middle of the match, while a move is being laid: it says
// goodbye, closes with 2, and plays nothing more of what the server still sends.
TEST_P(Remota, ClosedMidMatchItStopsPlaying) {
  // The other player thinks a while, so its answer comes after the close.
  senta(2, false, false, 800);
  ASSERT_FALSE(HasFatalFailure());
  recusar = false;
  jogaate([&] { return jogadasfeitas >= 2; });
  ASSERT_TRUE(j->isVisible());
  // The next move, and the close inside its laying.
  roteiro::ate([&] { return j->dom->suavez && mplib::calado(); }, 30000);
  ASSERT_TRUE(j->dom->suavez);
  int tratadas = 0;
  bool fechou = false;
  // The moves before the player's own: the server then sends that move and the other's answer.
  // Counted before the move, not at the close: on a busy machine the answer may already have
  // come in by the time the window lays the player's tile.
  const std::size_t lances = eu->todas("lance").size();
  j->remota()->OnTratada = [&](const QJsonObject& m) {
    tratada(m);
    ++tratadas;
  };
  j->dom->OnJogada = [&](tdomino*) {
    if (fechou) return;
    fechou = true;
    j->close();
  };
  vez();
  ASSERT_TRUE(roteiro::ate([&] { return !j->isVisible(); }));
  EXPECT_EQ(j->result(), 2);
  const int depois = tratadas;
  // The server goes on (the other player answers); the window plays none of it.
  EXPECT_TRUE(roteiro::ate([&] { return eu->todas("lance").size() >= lances + 2; }, 5000));
  QTest::qWait(300);
  EXPECT_EQ(tratadas, depois);
  EXPECT_EQ(mplib::enfileirados().back(), "fimjogo.wav");
  for (const auto& f : falhas) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Edicoes, Remota, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const ::testing::TestParamInfo<edicao>& i) {
                           return i.param == edicao::zumbar ? "zumbar" : "zumbarino";
                         });

}  // namespace
