// The way to a table of people from the selection window, by keys as a player would: a real
// zumbar-servidor on the loopback, the game as one player and scripted people in the other
// seats. What the game says is read from the queue's journal.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>
#include <tuple>

#include "../rede/servidorreal.h"
#include "../servidor/cliente.h"
#include "apoio.h"
#include "lista.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "programa.h"
#include "roteiro.h"
#include "sala.h"
#include "udom.h"
#include "udom2.h"

namespace {

using strings = std::vector<std::string>;

// The clips every move queues are left out, so a match runs quickly.
strings clipesdoteste() {
  const std::set<std::string> fora = {"mexe1.wav", "dom1.wav", "mexe2.wav",
                                      "dom3.wav",  "dom2.wav", "palmas.wav"};
  strings r;
  for (const auto& n : nomes::catalogo())
    if (!fora.count(n)) r.push_back(n);
  return r;
}

strings itens(const tlista* l) {
  strings r;
  for (int i = 0; i < l->count(); ++i)
    if (!l->isRowHidden(i)) r.push_back(l->item(i)->text().toStdString());
  return r;
}

class Sala : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(srv.url.isEmpty()) << "the server did not start";
    roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
  }
  void TearDown() override {
    p.reset();
    mplib::reinicia();
  }

  // The program as a player starts it, with this server and a settings file of the test's.
  void abre(const QUrl& url) {
    ambiente a;
    a.encerra = [this] { ++encerrou; };
    a.servidor = url.toString().toStdString();
    a.ajustes = ajustes().toStdString();
    p = std::make_unique<programa>(edicao::zumbar, std::move(a));
    f = p->Form1.get();
    f->show();
    ASSERT_TRUE(roteiro::ativa(f));
    ASSERT_TRUE(
        roteiro::ate([&] { return f->label1->text() == "Quantos jogadores?" && mplib::calado(); }));
  }
  QString ajustes() const { return pasta.filePath("zumbar.ini"); }

  bool calado() {
    return roteiro::ate([] { return mplib::calado(); });
  }
  void tecla(int k) {
    calado();
    roteiro::tecla(f, k);
  }
  void digita(const QString& t) {
    for (QChar c : t) {
      calado();
      QTest::keyClick(f->sala()->edtcodigo, c.toLatin1());
    }
  }
  // The first question's answer for tables of people, then the table's own question.
  void pessoas() {
    EXPECT_EQ(itens(f->lstnum), (strings{"2", "3", "4", "4 em duplas", "jogar com pessoas"}));
    mplib::limpadiario();
    for (int i = 0; i < 4; ++i) tecla(Qt::Key_Down);
    calado();
    EXPECT_EQ(roteiro::ouvidos().back(), "rmpessoa.wav");
    mplib::limpadiario();
    tecla(Qt::Key_Return);
    calado();
    EXPECT_EQ(f->label1->text().toStdString(), "Criar ou entrar numa mesa?");
    EXPECT_EQ(f->sala()->lstmesa->accessibleName().toStdString(), "Criar ou entrar numa mesa?");
    EXPECT_EQ(roteiro::ouvidos(), (strings{"rmmesaq.wav", "rmcriar.wav"}));
  }
  bool naespera() {
    return roteiro::ate([&] {
      // The seats come after the seat itself, and are said when they come.
      return f->label1->text().startsWith("Mesa ") && f->sala()->lstmesa->isVisible() &&
             itens(f->sala()->lstmesa).size() > 3 && mplib::calado();
    });
  }
  // A table for two made by the game as bambu, and a scripted friend seated in it as nevoa.
  void mesadedois(teste::cliente& amigo) {
    abre(srv.url);
    pessoas();
    tecla(Qt::Key_Return);  // criar
    tecla(Qt::Key_Return);  // 2
    tecla(Qt::Key_Return);  // bambu
    ASSERT_TRUE(naespera());
    ASSERT_TRUE(amigo.liga(srv.url));
    amigo.ola();
    ASSERT_FALSE(amigo.entra(f->sala()->cliente().codigo(), "nevoa").isEmpty());
    ASSERT_TRUE(roteiro::ate([&] {
      return itens(f->sala()->lstmesa).size() == 6 &&
             itens(f->sala()->lstmesa)[3] == "lugar 2: nevoa";
    }));
  }
  // Back at the table's question, with no seat kept: its two answers, under the focus.
  // The creator starts; once the player's hand is dealt and said, the player closes the game
  // window and the program ends. The window's modal loop runs inside the wait, which cannot end
  // it: the timer does.
  bool comecaefecha(teste::cliente& dono) {
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [&] {
      if (p->frmjogo->isVisible() && p->frmjogo->dom->jogador[1]->npedras > 0 && mplib::calado())
        p->frmjogo->close();
    });
    fecha.start(50);
    dono.manda({{"tipo", "comeca"}});
    return roteiro::ate([&] { return encerrou == 1; }, 30000);
  }

  void napergunta() {
    EXPECT_EQ(itens(f->sala()->lstmesa), (strings{"criar uma mesa", "entrar numa mesa"}));
    EXPECT_TRUE(f->sala()->lstmesa->hasFocus());
  }
  strings codigo(const QString& c) {
    strings r{"rmcodigo.wav"};
    for (QChar d : c) r.push_back(nomes::clipn(d.digitValue()));
    return r;
  }

  // Plays the game's seat from a timer, so that it goes on inside the game window's modal loop:
  // the first tile that fits, by Tab and Enter as a player would, or Enter on any to pass.
  void jogapelojogo() {
    relogio = std::make_unique<QTimer>();
    desde.start();
    QObject::connect(relogio.get(), &QTimer::timeout, [this] {
      Tfrmjogo* j = p->frmjogo.get();
      if (j->isVisible()) viujogo = true;
      // A match that never ends would hold the test inside the window's modal loop for ever.
      if (j->isVisible() && desde.elapsed() > 150000) {
        ADD_FAILURE() << "the match did not end";
        j->close();
        return;
      }
      if (!j->isVisible() || !j->dom->suavez || !mplib::calado() || emlance) return;
      tdomino& d = *j->dom;
      tpedradomino* t = nullptr;
      for (int k = 0; k < d.jogador[1]->npedras && !t; ++k) {
        tpedradomino* q = d.jogador[1]->pedra(k);
        if (q->valor1() == d.ponta1 || q->valor2() == d.ponta1 || q->valor1() == d.ponta2 ||
            q->valor2() == d.ponta2)
          t = q;
      }
      if (!t && d.jogador[1]->npedras > 0) t = d.jogador[1]->pedra(0);
      if (!t) return;
      emlance = true;
      t->setFocus();
      ++lances;
      QTest::keyClick(j->windowHandle(), Qt::Key_Return);
      // "qual ponta?": the first end.
      if (j->lstqual->isVisible()) QTest::keyClick(j->windowHandle(), Qt::Key_Return);
      emlance = false;
    });
    relogio->start(20);
  }

  // The message rate lifted for the scripted people, who move at machine speed.
  teste::servidor srv{{"--por-segundo", "10000", "--rajada", "10000"}};
  apoio::pastaclipes clipes{clipesdoteste(), 5};
  QTemporaryDir pasta;
  std::unique_ptr<programa> p;
  TForm1* f = nullptr;
  int encerrou = 0;
  std::unique_ptr<QTimer> relogio;
  bool emlance = false;
  bool viujogo = false;
  QElapsedTimer desde;
  int lances = 0;
};

// Create a table for two, hear its code, hear a friend sit down, start, play the match to its
// end by keys, and be back in the waiting room, asked to play again.
TEST_F(Sala, CriaOuveQuemEntraComecaEJogaAteOFim) {
  abre(srv.url);
  pessoas();
  mplib::limpadiario();
  tecla(Qt::Key_Return);  // criar uma mesa
  calado();
  EXPECT_EQ(f->label1->text().toStdString(), "Quantos jogadores?");
  EXPECT_EQ(itens(f->lstnum), (strings{"2", "3", "4", "4 em duplas"}));
  tecla(Qt::Key_Return);  // 2
  calado();
  EXPECT_EQ(f->label1->text().toStdString(), "Escolha seu jogador");
  mplib::limpadiario();
  tecla(Qt::Key_Return);  // bambu
  ASSERT_TRUE(naespera());
  const QString cod = f->sala()->cliente().codigo();
  ASSERT_EQ(cod.size(), 5);
  EXPECT_EQ(f->label1->text(), "Mesa " + cod);
  strings dito{"rmligand.wav", "rmcriada.wav"};
  for (const auto& s : codigo(cod)) dito.push_back(s);
  EXPECT_EQ(roteiro::ouvidos(), dito);
  EXPECT_EQ(itens(f->sala()->lstmesa),
            (strings{"começar a partida", "código da mesa: " + cod.toStdString(),
                     "lugar 1: bambu (você)", "lugar 2: livre", "número de jogadores: 2",
                     "sair da mesa"}));
  EXPECT_EQ(f->sala()->lstmesa->accessibleName().toStdString(), "lugares");
  // F1 says the code again.
  mplib::limpadiario();
  tecla(Qt::Key_F1);
  calado();
  EXPECT_EQ(roteiro::ouvidos(), codigo(cod));
  // The ticket is kept for a later start, in a file only the player may read (on Windows the
  // folder's access list says who may, which Qt's permissions do not show).
  QSettings s(ajustes(), QSettings::IniFormat);
  EXPECT_EQ(s.value("rede/bilhete").toString(), f->sala()->cliente().bilhete());
  EXPECT_EQ(s.value("rede/codigo").toString(), cod);
#ifndef Q_OS_WIN
  EXPECT_EQ(QFile::permissions(ajustes()) & (QFile::ReadGroup | QFile::ReadOther), 0);
#endif

  mplib::limpadiario();
  teste::cliente amigo;
  ASSERT_TRUE(amigo.liga(srv.url));
  amigo.ola();
  amigo.automatico = true;
  ASSERT_EQ(amigo.entra(cod, "nevoa").value("assento").toInt(), 2);
  ASSERT_TRUE(roteiro::ate([&] {
    return itens(f->sala()->lstmesa).size() == 6 &&
           itens(f->sala()->lstmesa)[3] == "lugar 2: nevoa";
  }));
  calado();
  EXPECT_TRUE(roteiro::emordem(roteiro::ouvidos(), {"nevoa.wav", "rmentrou.wav"}))
      << roteiro::junta(roteiro::ouvidos());

  // Start: the game window plays the match from this seat until its end.
  jogapelojogo();
  tecla(Qt::Key_Home);
  tecla(Qt::Key_Return);  // começar a partida
  // The window's modal loop runs inside this wait; the timer sees it up.
  ASSERT_TRUE(roteiro::ate([&] { return amigo.acabou && !p->frmjogo->isVisible(); }, 120000));
  EXPECT_TRUE(viujogo);
  ASSERT_TRUE(naespera());
  EXPECT_GT(lances, 0);
  EXPECT_EQ(encerrou, 0);
  EXPECT_EQ(roteiro::ouvidos().back(), "jogarout.wav");
  EXPECT_EQ(itens(f->sala()->lstmesa)[0], "começar a partida");
  EXPECT_TRUE(f->sala()->lstmesa->hasFocus());
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 0);
}

// Join by the code, typed digit by digit; a short code, Backspace, a wrong code and a name
// already taken are each said in words and asked again; then the seats are said, and when the
// creator starts, the game window opens at this seat; closing it ends the program.
TEST_F(Sala, EntraPeloCodigoComAsRecusasDitas) {
  teste::cliente dono;
  ASSERT_TRUE(dono.liga(srv.url));
  dono.ola();
  ASSERT_FALSE(dono.cria("bambu", 3).isEmpty());
  const QString cod = dono.codigo;
  abre(srv.url);
  pessoas();
  tecla(Qt::Key_Down);
  mplib::limpadiario();
  tecla(Qt::Key_Return);  // entrar numa mesa
  calado();
  EXPECT_EQ(f->label1->text().toStdString(), "Digite o código da mesa");
  EXPECT_TRUE(f->sala()->edtcodigo->hasFocus());
  EXPECT_EQ(f->sala()->edtcodigo->accessibleName().toStdString(), "Digite o código da mesa");
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmcodq.wav"}));

  mplib::limpadiario();
  digita("4a7");  // a letter is not taken
  tecla(Qt::Key_Return);
  calado();
  EXPECT_EQ(f->sala()->edtcodigo->text().toStdString(), "47");
  EXPECT_EQ(roteiro::ouvidos(), (strings{"4n.wav", "7n.wav", "rmcod5.wav"}));
  mplib::limpadiario();
  calado();
  QTest::keyClick(f->sala()->edtcodigo, Qt::Key_Backspace);
  calado();
  QTest::keyClick(f->sala()->edtcodigo, Qt::Key_Backspace);
  calado();
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmapagou.wav", "7n.wav", "rmapagou.wav", "4n.wav"}));
  EXPECT_TRUE(f->sala()->edtcodigo->text().isEmpty());

  // A code with no table: said, and asked again.
  const QString errado = cod == "99999" ? "99998" : "99999";
  digita(errado);
  tecla(Qt::Key_Return);
  calado();
  EXPECT_EQ(f->label1->text().toStdString(), "Escolha seu jogador");
  mplib::limpadiario();
  tecla(Qt::Key_Down);  // dardo
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return f->label1->text() == "Digite o código da mesa"; }));
  calado();
  EXPECT_TRUE(roteiro::emordem(roteiro::ouvidos(), {"rmemesa.wav", "rmcodq.wav"}))
      << roteiro::junta(roteiro::ouvidos());

  // The right code, and a name the table already has.
  digita(cod);
  tecla(Qt::Key_Return);
  calado();
  tecla(Qt::Key_Home);  // bambu, the creator's
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return roteiro::emordem(roteiro::ouvidos(), {"rmenome.wav"}); }));
  calado();
  EXPECT_EQ(f->label1->text().toStdString(), "Escolha seu jogador");
  tecla(Qt::Key_Down);
  mplib::limpadiario();
  tecla(Qt::Key_Return);  // dardo
  ASSERT_TRUE(naespera());
  EXPECT_EQ(roteiro::ouvidos(),
            (strings{"rmligand.wav", "bambu.wav", "rmnolug.wav", "1n.wav", "rmvoce.wav",
                     "rmnolug.wav", "2n.wav", "rmlugar.wav", "3n.wav", "rmlivre.wav"}));
  // Not the creator: no way to start.
  EXPECT_EQ(itens(f->sala()->lstmesa),
            (strings{"código da mesa: " + cod.toStdString(), "lugar 1: bambu",
                     "lugar 2: dardo (você)", "lugar 3: livre", "sair da mesa"}));
  // Joined from the second answer of the table's question: the room still opens on its first row.
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 0);

  // The creator starts; the game window opens; the player closes it and the program ends.
  ASSERT_TRUE(comecaefecha(dono));
  EXPECT_EQ(p->frmjogo->dom->jogador[1]->nome, "dardo");
}

// Leaving the table frees the seat and forgets the ticket; a ticket kept from before brings
// the player back to the seat; a table the server no longer has is said and forgotten.
TEST_F(Sala, SaiVoltaEMesaQueJaNaoExiste) {
  abre(srv.url);
  pessoas();
  tecla(Qt::Key_Return);  // criar
  tecla(Qt::Key_Down);    // 3
  tecla(Qt::Key_Return);
  tecla(Qt::Key_Return);  // bambu
  ASSERT_TRUE(naespera());
  const QString cod = f->sala()->cliente().codigo();
  // A later start: the program is closed (the seat stays the player's at the server).
  p.reset();
  abre(srv.url);
  pessoas();
  EXPECT_EQ(itens(f->sala()->lstmesa),
            (strings{"criar uma mesa", "entrar numa mesa", "voltar à mesa"}));
  tecla(Qt::Key_End);
  tecla(Qt::Key_Return);  // voltar à mesa
  ASSERT_TRUE(naespera());
  EXPECT_EQ(f->sala()->cliente().codigo(), cod);
  EXPECT_EQ(f->sala()->cliente().assento(), 1);
  EXPECT_EQ(itens(f->sala()->lstmesa)[2], "lugar 1: bambu (você)");

  // "sair da mesa": back to the first question, the ticket forgotten.
  tecla(Qt::Key_End);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate(
      [&] { return f->label1->text() == "Quantos jogadores?" && f->lstnum->isVisible(); }));
  EXPECT_TRUE(
      QSettings(ajustes(), QSettings::IniFormat).value("rede/bilhete").toString().isEmpty());
  pessoas();
  EXPECT_EQ(itens(f->sala()->lstmesa), (strings{"criar uma mesa", "entrar numa mesa"}));

  // A table of a server that has since restarted.
  tecla(Qt::Key_Return);
  tecla(Qt::Key_Return);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(naespera());
  p.reset();
  const int porta = srv.url.port();
  srv.mata();
  ASSERT_TRUE(srv.sobe(porta));
  abre(srv.url);
  pessoas();
  tecla(Qt::Key_End);
  mplib::limpadiario();
  tecla(Qt::Key_Return);  // voltar à mesa
  ASSERT_TRUE(roteiro::ate([&] { return roteiro::emordem(roteiro::ouvidos(), {"rmmesfim.wav"}); }));
  ASSERT_TRUE(roteiro::ate([&] { return f->label1->text() == "Criar ou entrar numa mesa?"; }));
  EXPECT_EQ(itens(f->sala()->lstmesa), (strings{"criar uma mesa", "entrar numa mesa"}));
  // Esc: back to the first question.
  tecla(Qt::Key_Escape);
  ASSERT_TRUE(roteiro::ate(
      [&] { return f->label1->text() == "Quantos jogadores?" && f->lstnum->isVisible(); }));
}

// The game closed in the middle of a match, and started again: "voltar à mesa" takes the seat
// back and the game window opens on the match as it stands, with the hand the server kept.
TEST_F(Sala, VoltaAoMeioDaPartida) {
  teste::cliente amigo;  // moves only when told: the match waits on its turn
  ASSERT_NO_FATAL_FAILURE(mesadedois(amigo));
  int aberta = 0;
  QTimer fecha;
  QObject::connect(&fecha, &QTimer::timeout, [&] {
    Tfrmjogo* j = p ? p->frmjogo.get() : nullptr;
    if (j && j->isVisible() && j->dom->jogador[1]->npedras > 0 && mplib::calado()) {
      ++aberta;
      j->close();
    }
  });
  fecha.start(50);
  tecla(Qt::Key_Home);
  tecla(Qt::Key_Return);  // começar a partida
  ASSERT_TRUE(roteiro::ate([&] { return encerrou == 1; }, 30000));
  EXPECT_EQ(aberta, 1);
  // The program ends; while it is away the computer plays the seat, up to the friend's turn.
  fecha.stop();
  p.reset();
  encerrou = 0;
  ASSERT_TRUE(roteiro::ate([&] { return amigo.vez == 2; }, 10000));

  abre(srv.url);
  pessoas();
  tecla(Qt::Key_End);
  QStringList mao;
  QTimer olha;
  QObject::connect(&olha, &QTimer::timeout, [&] {
    Tfrmjogo* j = p ? p->frmjogo.get() : nullptr;
    if (!j || !j->isVisible() || !mplib::calado() || j->dom->jogador[1]->npedras == 0) return;
    for (int k = 0; k < j->dom->jogador[1]->npedras; ++k) {
      const tpedradomino* t = j->dom->jogador[1]->pedra(k);
      mao << teste::normal(QStringLiteral("%1-%2").arg(t->valor1()).arg(t->valor2()));
    }
    ++aberta;
    j->close();
  });
  olha.start(50);
  tecla(Qt::Key_Return);  // voltar à mesa
  ASSERT_TRUE(roteiro::ate([&] { return encerrou == 1; }, 30000));
  EXPECT_EQ(aberta, 2);
  EXPECT_EQ(p->frmjogo->dom->jogador[1]->nome, "bambu");
  EXPECT_EQ(p->frmjogo->dom->jogador[2]->nome, "nevoa");
  // The hand shown is the seat's hand at the server.
  teste::cliente eu;
  ASSERT_TRUE(eu.liga(srv.url));
  eu.ola();
  const QSettings s(ajustes(), QSettings::IniFormat);
  eu.manda({{"tipo", "volta"},
            {"codigo", s.value("rede/codigo").toString()},
            {"bilhete", s.value("rede/bilhete").toString()}});
  const QJsonObject e = eu.espera("estado");
  ASSERT_FALSE(e.isEmpty());
  QStringList servidor;
  for (const QJsonValue& v : e.value("mao").toArray()) servidor << teste::normal(v.toString());
  mao.sort();
  servidor.sort();
  EXPECT_EQ(mao, servidor);
}

// The connection lost in the waiting room is said, and so is its return; a server that
// restarted meanwhile no longer has the table, which is said, and the table's question asked.
TEST_F(Sala, QuedaNaEsperaEServidorQueReinicia) {
  abre(srv.url);
  pessoas();
  tecla(Qt::Key_Return);  // criar
  tecla(Qt::Key_Return);  // 2
  tecla(Qt::Key_Return);  // bambu
  ASSERT_TRUE(naespera());
  mplib::limpadiario();
  const int porta = srv.url.port();
  srv.mata();
  ASSERT_TRUE(roteiro::ate([&] { return roteiro::emordem(roteiro::ouvidos(), {"rmcaiuv.wav"}); }));
  EXPECT_TRUE(f->sala()->lstmesa->isVisible());
  ASSERT_TRUE(srv.sobe(porta));
  ASSERT_TRUE(roteiro::ate(
      [&] { return f->label1->text() == "Criar ou entrar numa mesa?" && mplib::calado(); }, 20000));
  EXPECT_TRUE(roteiro::emordem(roteiro::ouvidos(),
                               {"rmcaiuv.wav", "rmvoltou.wav", "rmmesfim.wav", "rmmesaq.wav"}))
      << roteiro::junta(roteiro::ouvidos());
  napergunta();
}

// A server that restarts in the middle of a match no longer has the table: the window says so
// and closes by itself (the program goes on), and the table's question is asked again.
TEST_F(Sala, ServidorQueReiniciaNoMeioDaPartida) {
  teste::cliente amigo;  // moves only when told: the match waits on its turn
  ASSERT_NO_FATAL_FAILURE(mesadedois(amigo));
  const int porta = srv.url.port();
  bool reiniciou = false;
  QTimer olha;
  QObject::connect(&olha, &QTimer::timeout, [&] {
    Tfrmjogo* j = p ? p->frmjogo.get() : nullptr;
    if (reiniciou || !j || !j->isVisible() || j->dom->jogador[1]->npedras == 0 || !mplib::calado())
      return;
    reiniciou = true;
    mplib::limpadiario();
    srv.mata();
    srv.sobe(porta);
  });
  olha.start(50);
  tecla(Qt::Key_Home);
  tecla(Qt::Key_Return);  // começar a partida
  ASSERT_TRUE(roteiro::ate(
      [&] {
        return reiniciou && !p->frmjogo->isVisible() &&
               f->label1->text() == "Criar ou entrar numa mesa?" && mplib::calado();
      },
      40000))
      << roteiro::junta(roteiro::ouvidos());
  olha.stop();
  EXPECT_EQ(encerrou, 0) << "the program ended";
  EXPECT_TRUE(roteiro::emordem(roteiro::ouvidos(),
                               {"rmcaiu.wav", "rmmesfim.wav", "fimjogo.wav", "rmmesaq.wav"}))
      << roteiro::junta(roteiro::ouvidos());
  napergunta();
}

// No server where the setting points: said, and the table's question asked again.
TEST_F(Sala, SemServidorDizENaoTrava) {
  QTcpServer porta;  // a port nobody listens on once closed
  ASSERT_TRUE(porta.listen(QHostAddress::LocalHost, 0));
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/").arg(porta.serverPort()));
  porta.close();
  abre(url);
  pessoas();
  tecla(Qt::Key_Return);
  tecla(Qt::Key_Return);
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return roteiro::emordem(roteiro::ouvidos(), {"rmsemsrv.wav"}); }));
  ASSERT_TRUE(roteiro::ate([&] { return f->label1->text() == "Criar ou entrar numa mesa?"; }));
  EXPECT_TRUE(f->sala()->lstmesa->isVisible());
  EXPECT_FALSE(f->sala()->cliente().ligando());
}

// Four in pairs, joined by the code: the seats say who partners whom; Enter on a free seat
// moves the player there, to partner the one who made the table, and the match deals the pair
// as seated. A count the creator changes is heard by the one who joined.
TEST_F(Sala, EmDuplasEscolheOLugarDoParceiro) {
  teste::cliente dono;
  ASSERT_TRUE(dono.liga(srv.url));
  dono.ola();
  ASSERT_FALSE(dono.cria("bambu", 4).isEmpty());
  abre(srv.url);
  pessoas();
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Return);  // entrar numa mesa
  digita(dono.codigo);
  tecla(Qt::Key_Return);
  calado();
  tecla(Qt::Key_Down);  // dardo
  tecla(Qt::Key_Return);
  ASSERT_TRUE(naespera());
  ASSERT_EQ(f->sala()->cliente().assento(), 2);
  EXPECT_EQ(f->sala()->cliente().revisao(), 2);

  // The creator makes it four in pairs: said here, and the seats name the partners.
  mplib::limpadiario();
  dono.manda({{"tipo", "arruma"}, {"jogadores", 4}, {"duplas", true}});
  ASSERT_TRUE(roteiro::ate([&] {
    return itens(f->sala()->lstmesa)[3] == "lugar 3: livre (com bambu)";
  })) << roteiro::junta(itens(f->sala()->lstmesa));
  calado();
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmmesade.wav", "duplas.wav"}));
  EXPECT_EQ(itens(f->sala()->lstmesa),
            (strings{"código da mesa: " + dono.codigo.toStdString(), "lugar 1: bambu",
                     "lugar 2: dardo (você)", "lugar 3: livre (com bambu)",
                     "lugar 4: livre (com você)", "sair da mesa"}));

  // Down to seat 3, heard with its partner; Enter sits the player there.
  mplib::limpadiario();
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Down);
  calado();
  EXPECT_TRUE(roteiro::emordem(roteiro::ouvidos(), {"rmlugar.wav", "3n.wav", "rmlivre.wav",
                                                    "rmdupcom.wav", "bambu.wav"}))
      << roteiro::junta(roteiro::ouvidos());
  // Shown short to fit the row; a screen reader reads the words the game says.
  EXPECT_EQ(f->sala()->lstmesa->currentItem()->data(Qt::AccessibleTextRole).toString(),
            "lugar 3: livre (em dupla com bambu)");
  EXPECT_EQ(f->sala()->lstmesa->currentItem()->data(Qt::AccessibleDescriptionRole).toString(),
            QString::fromUtf8("Enter senta você neste lugar"));
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return f->sala()->cliente().assento() == 3; }));
  ASSERT_TRUE(roteiro::ate([&] {
    return itens(f->sala()->lstmesa)[3] == "lugar 3: dardo (você) (com bambu)";
  })) << roteiro::junta(itens(f->sala()->lstmesa));
  calado();
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmvoce.wav", "rmnolug.wav", "3n.wav"}));
  EXPECT_EQ(itens(f->sala()->lstmesa)[1], "lugar 1: bambu (com você)");
  EXPECT_EQ(itens(f->sala()->lstmesa)[2], "lugar 2: livre");
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 3) << "the focus left the seat the player took";
  // The creator saw the move; the ticket kept is the seat's, for a later start.
  ASSERT_TRUE(roteiro::ate([&] {
    const auto l = dono.todas("lugares");
    return !l.empty() &&
           l.back().value("assentos").toArray()[2].toObject().value("nome").toString() == "dardo";
  }));
  EXPECT_EQ(QSettings(ajustes(), QSettings::IniFormat).value("rede/bilhete").toString(),
            f->sala()->cliente().bilhete());

  // Enter on one's own seat, or on the creator's, only says it.
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  calado();
  EXPECT_EQ(f->sala()->cliente().assento(), 3);
  EXPECT_EQ(roteiro::ouvidos().front(), "rmvoce.wav");

  // The creator makes it a table for two: the player, beyond it, is moved down to seat 2, hears
  // it, and the focus follows to the player's own row. Back to pairs, the player moves again.
  mplib::limpadiario();
  dono.manda({{"tipo", "arruma"}, {"jogadores", 2}});
  ASSERT_TRUE(roteiro::ate([&] { return itens(f->sala()->lstmesa).size() == 4; }));
  calado();
  EXPECT_EQ(roteiro::ouvidos(),
            (strings{"rmmesade.wav", "2n.wav", "rmjogado.wav", "rmvoce.wav", "rmnolug.wav",
                     "2n.wav"}));
  EXPECT_EQ(f->sala()->cliente().assento(), 2);
  EXPECT_EQ(f->sala()->lstmesa->currentItem()->text().toStdString(), "lugar 2: dardo (você)");
  dono.manda({{"tipo", "arruma"}, {"jogadores", 4}, {"duplas", true}});
  ASSERT_TRUE(roteiro::ate([&] { return itens(f->sala()->lstmesa).size() == 6; }));
  calado();
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return f->sala()->cliente().assento() == 3; }));

  // The match: the partner sits opposite, the seat is played from seat 3.
  ASSERT_TRUE(comecaefecha(dono));
  EXPECT_EQ(p->frmjogo->dom->jogador[1]->nome, "dardo");
  EXPECT_EQ(p->frmjogo->dom->jogador[3]->nome, "bambu");
}

// The creator changes the number of players in the waiting room, by keys, asked as the first
// question asks it: fewer seats than people is refused in words and changes nothing; a smaller
// table moves the one beyond it down, which everyone hears; Esc leaves the count as it was.
TEST_F(Sala, QuemCriouMudaONumeroDeJogadores) {
  abre(srv.url);
  pessoas();
  tecla(Qt::Key_Return);  // criar
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Down);
  tecla(Qt::Key_Return);  // 4
  tecla(Qt::Key_Return);  // bambu
  ASSERT_TRUE(naespera());
  const QString cod = f->sala()->cliente().codigo();
  teste::cliente nevoa, quati;
  for (auto [c, nome, lugar] : {std::tuple{&nevoa, "nevoa", 2}, std::tuple{&quati, "quati", 4}}) {
    ASSERT_TRUE(c->liga(srv.url));
    c->ola();
    c->manda({{"tipo", "entra"}, {"codigo", cod}, {"nome", nome}, {"assento", lugar}});
    ASSERT_EQ(c->espera("sentado").value("assento").toInt(), lugar);
  }
  ASSERT_TRUE(roteiro::ate([&] { return itens(f->sala()->lstmesa)[5] == "lugar 4: quati"; }));
  const strings antes{"começar a partida", "código da mesa: " + cod.toStdString(),
                      "lugar 1: bambu (você)", "lugar 2: nevoa", "lugar 3: livre",
                      "lugar 4: quati", "número de jogadores: 4", "sair da mesa"};
  EXPECT_EQ(itens(f->sala()->lstmesa), antes);

  // The count's row, then its question on the count the table has.
  tecla(Qt::Key_End);
  mplib::limpadiario();
  tecla(Qt::Key_Up);
  calado();
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmnjogad.wav", "4n.wav", "rmjogado.wav"}));
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  calado();
  EXPECT_EQ(f->label1->text().toStdString(), "Quantos jogadores?");
  EXPECT_EQ(f->sala()->lstmesa->accessibleName().toStdString(), "Quantos jogadores?");
  EXPECT_EQ(itens(f->sala()->lstmesa), (strings{"2", "3", "4", "4 em duplas"}));
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 2);
  EXPECT_EQ(roteiro::ouvidos(), (strings{"inic1.wav", "4n.wav"}));

  // Two, for three people: refused, said, and back in the room on the count's row.
  tecla(Qt::Key_Home);
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return f->label1->text().startsWith("Mesa "); }));
  calado();
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmepouco.wav"}));
  EXPECT_EQ(itens(f->sala()->lstmesa), antes);
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 6);
  EXPECT_EQ(f->sala()->lstmesa->accessibleName().toStdString(), "lugares");

  // Esc in the question: nothing sent, the count's row said again.
  tecla(Qt::Key_Return);
  calado();
  mplib::limpadiario();
  tecla(Qt::Key_Escape);
  calado();
  EXPECT_EQ(f->label1->text(), "Mesa " + cod);
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmnjogad.wav", "4n.wav", "rmjogado.wav"}));
  EXPECT_EQ(itens(f->sala()->lstmesa), antes);
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 6);
  // Enter on the count the table has: as Esc, and nothing goes to the server.
  const size_t lugaresantes = nevoa.todas("lugares").size();
  tecla(Qt::Key_Return);
  calado();
  mplib::limpadiario();
  tecla(Qt::Key_Return);
  calado();
  EXPECT_EQ(f->label1->text(), "Mesa " + cod);
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmnjogad.wav", "4n.wav", "rmjogado.wav"}));
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 6);
  QTest::qWait(200);
  EXPECT_EQ(nevoa.todas("lugares").size(), lugaresantes);

  // Three: quati, beyond it, moves down to seat 3; everyone hears the table it is now.
  tecla(Qt::Key_Return);
  tecla(Qt::Key_Up);  // the question opens on 4
  mplib::limpadiario();
  ASSERT_EQ(f->sala()->lstmesa->currentItem()->text(), "3");
  tecla(Qt::Key_Return);
  ASSERT_TRUE(roteiro::ate([&] { return itens(f->sala()->lstmesa).size() == 7; }));
  calado();
  EXPECT_EQ(itens(f->sala()->lstmesa),
            (strings{"começar a partida", "código da mesa: " + cod.toStdString(),
                     "lugar 1: bambu (você)", "lugar 2: nevoa", "lugar 3: quati",
                     "número de jogadores: 3", "sair da mesa"}));
  EXPECT_EQ(f->sala()->lstmesa->currentRow(), 5);
  EXPECT_EQ(roteiro::ouvidos(), (strings{"rmmesade.wav", "3n.wav", "rmjogado.wav", "quati.wav",
                                         "rmpassou.wav", "3n.wav"}));
  EXPECT_TRUE(roteiro::ate([&] { return quati.assento == 3; }));
  for (teste::cliente* c : {&nevoa, &quati})
    EXPECT_TRUE(roteiro::ate([&] {
      const auto l = c->todas("lugares");
      return !l.empty() && l.back().value("jogadores").toInt() == 3;
    }));
}

}  // namespace
