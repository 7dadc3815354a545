// Whole runs of each program, driven only by keys as a player would: the dialogue, two
// matches, the reports during the computers' turns, mute, the scoreboard, play again, stop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "apoio.h"
#include "lista.h"
#include "mplib.h"
#include "musica.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "programa.h"
#include "roteiro.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

namespace {

using strings = std::vector<std::string>;

// The clips that every move queues are left out of the fixture folder, so a match runs
// quickly; missing clips are skipped by the queue and nothing waits for them.
strings clipesdoteste() {
  const std::set<std::string> fora = {"mexe1.wav",  "dom1.wav", "mexe2.wav", "dom3.wav", "dom2.wav",
                                      "namesa.wav", "e.wav",    "boo.wav",   "0.wav",    "1.wav",
                                      "2.wav",      "3.wav",    "4.wav",     "5.wav",    "6.wav"};
  strings r;
  for (const auto& n : nomes::catalogo())
    if (!fora.count(n)) r.push_back(n);
  return r;
}

// The earlier edition's music player, heard through a list of what it was asked.
struct musicafalsa : musica::tocador {
  explicit musicafalsa(std::vector<std::string>* o, const std::function<bool()>& jogo)
      : ordens(o), jogovisivel(jogo) {}
  bool toca(const std::string& arquivo, std::string&) override {
    ordens->push_back("toca " + arquivo);
    return true;
  }
  void para() override { ordens->push_back(jogovisivel() ? "para com o jogo a vista" : "para"); }
  bool tocando() override { return false; }
  std::vector<std::string>* ordens;
  std::function<bool()> jogovisivel;
};

struct partida {
  QStringList placar;
  QString memo;
  int pontosvencedor = 0;
  int jogadores = 0;
  strings nomes;
};

class jogador : public QObject {
 public:
  jogador(programa& p, edicao e) : p_(p), e_(e) {}

  void comeca() {
    QTimer::singleShot(5, this, [this] { passo(); });
  }

  bool fim = false;
  std::vector<partida> partidas;
  std::vector<std::string> falhas;  // what went wrong, said at the end
  strings dialogo;                  // labels read, in order
  int jogadas = 0;
  int jogadasrecusadas = 0;  // Enter during the computers' turns that moved nothing
  int escolhasdeponta = 0;
  bool relatos = false, mudo = false, placar = false;

 private:
  void passo() {
    if (fim) return;
    // The next step is asked for before this one acts: an action may hold the stack for a
    // whole match (the modal game window) and the steps go on inside it.
    QTimer::singleShot(5, this, [this] { passo(); });
    if (agindo_) return;
    agindo_ = true;
    decide();
    agindo_ = false;
  }

  // Lets the steps go on inside a key that holds the stack (a move, the modal game window).
  void longa(int k) {
    agindo_ = false;
    tecla(k);
    agindo_ = true;
  }

  void decide() {
    QWidget* ativa = QApplication::activeWindow();
    if (!ativa || !mplib::calado() || mplib::embutidotocando()) {
      if (ativa == p_.frmjogo.get() && movendo_) duranteavez();
      return;
    }
    if (ativa == p_.Form1.get()) return selecao();
    if (ativa == p_.Form2.get()) return novojogo();
    if (ativa == p_.frmjogo.get()) {
      if (movendo_) return duranteavez();
      return vez();
    }
  }

  void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    roteiro::tecla(QApplication::activeWindow(), k, m);
  }

  void selecao() {
    TForm1* f = p_.Form1.get();
    const QString rotulo = f->label1->text();
    // Not asked yet: the window's first activation has not run (on Windows the driver's timer
    // can come first), and no player answers before the question.
    if (f->lstnum->isVisible() && rotulo != QStringLiteral("Quantos jogadores?")) return;
    if (dialogo.empty() || dialogo.back() != rotulo.toStdString())
      dialogo.push_back(rotulo.toStdString());
    if (f->lstnum->isVisible()) {
      if (QApplication::focusWidget() != f->lstnum) falhas.push_back("the focus is not on lstnum");
      if (f->lstjog->count() != 13) falhas.push_back("the roster is not complete again");
      // First match three players, then two.
      if (partidas.empty() && f->lstnum->currentRow() == 0) return tecla(Qt::Key_Down);
      return tecla(Qt::Key_Return);
    }
    if (f->lstjog->isVisible()) {
      // The human takes the second name the first time; the rest take the first name left.
      if (partidas.empty() && f->contador == 0 && f->lstjog->currentRow() == 0)
        return tecla(Qt::Key_Down);
      longa(Qt::Key_Return);  // the last name runs the whole match inside this key
    }
  }

  void novojogo() {
    TForm2* f = p_.Form2.get();
    tdomino* dom = p_.frmjogo->dom;
    if (respondido_) return;
    respondido_ = true;
    partida pa;
    pa.placar = dom->placar;
    pa.memo = f->Memo1->toPlainText();
    pa.jogadores = dom->jogadores;
    for (int s = 1; s <= dom->jogadores; ++s) {
      pa.nomes.push_back(dom->jogador[s]->nome);
      pa.pontosvencedor = std::max(pa.pontosvencedor, dom->jogador[s]->pontos());
    }
    partidas.push_back(pa);
    relatos = relatos && partidas.size() >= 1;
    if (partidas.size() == 1) return tecla(Qt::Key_Return);  // SIM
    tecla(Qt::Key_Tab);
    roteiro::ate([] { return mplib::calado(); });
    tecla(Qt::Key_Return);  // NÃO
  }

  // The human's turn: once per run the mute switch and the scoreboard by their keys, then a
  // move: Tab to the first tile of the hand that fits an end (the first tile when none fits,
  // a pass) and Enter.
  void vez() {
    Tfrmjogo* j = p_.frmjogo.get();
    tdomino* dom = j->dom;
    respondido_ = false;
    if (j->lstqual->isVisible()) {
      ++escolhasdeponta;
      if (escolhasdeponta % 2 == 0) {
        tecla(Qt::Key_Down);
        roteiro::ate([] { return mplib::calado(); });
      }
      return mover();
    }
    QWidget* foco = QApplication::focusWidget();
    auto* t = qobject_cast<tpedradomino*>(foco);
    const bool namao = foco == dom->jogador[1] || (t && t->dono == 1);
    if (!namao || dom->fimdepartida || dom->namesa == 0 || dom->jogador[1]->npedras == 0) return;
    if (e_ == edicao::zumbar && !dom->suavez) return;
    if (auto c = dom->confere(); !c.empty()) falhas.push_back("table: " + c);

    if (!mudo) return chavemudo();
    if (!placar) return chaveplacar();

    tpedradomino* alvo = dom->jogador[1]->pedra(0);
    for (int k = 0; k < dom->jogador[1]->npedras; ++k) {
      tpedradomino* c = dom->jogador[1]->pedra(k);
      for (int v : {dom->ponta1, dom->ponta2})
        if (c && (c->valor1() == v || c->valor2() == v)) {
          alvo = c;
          k = 99;
          break;
        }
    }
    for (int i = 0; i < 20 && QApplication::focusWidget() != alvo; ++i) tecla(Qt::Key_Tab);
    if (QApplication::focusWidget() != alvo) {
      falhas.push_back("Tab does not reach the tile");
      return;
    }
    roteiro::ate([] { return !mplib::embutidotocando(); });
    mover();
  }

  void mover() {
    movendo_ = true;
    ++jogadas;
    longa(Qt::Key_Return);
    movendo_ = false;
  }

  void chavemudo() {
    Tfrmjogo* j = p_.frmjogo.get();
    mudo = true;
    tecla(Qt::Key_M, Qt::AltModifier);
    if (!roteiro::ate([&] { return j->cmdmudo->isChecked() && mplib::mudo; }))
      falhas.push_back("Alt+M does not switch mute on");
    const std::size_t antes = mplib::enfileirados().size();
    for (int k : {Qt::Key_F1, Qt::Key_F5, Qt::Key_F6, Qt::Key_5}) tecla(k);
    if (mplib::enfileirados().size() != antes) falhas.push_back("muted reports made a sound");
    tecla(Qt::Key_M, Qt::AltModifier);
    if (!roteiro::ate([&] { return !j->cmdmudo->isChecked() && !mplib::mudo; }))
      falhas.push_back("Alt+M does not switch mute off");
    tecla(Qt::Key_Tab);  // back to the hand
  }

  void chaveplacar() {
    placar = true;
    tecla(Qt::Key_P, Qt::AltModifier);
    TForm3* f = p_.Form3.get();
    if (!roteiro::ate([&] { return f->isVisible() && f->isActiveWindow(); })) {
      falhas.push_back("Alt+P does not show the scoreboard");
      return;
    }
    if (f->Memo1->toPlainText() != p_.frmjogo->dom->placar.join('\n'))
      falhas.push_back("the scoreboard does not show the log");
    tecla(Qt::Key_Return);
    if (!roteiro::ate([&] { return !f->isVisible() && p_.frmjogo->isActiveWindow(); }))
      falhas.push_back("Ok does not put the scoreboard away");
  }

  // Inside the human's move, while the computers play: the reports, and an Enter on a tile of
  // the hand, which must not start a move inside the move.
  void duranteavez() {
    tdomino* dom = p_.frmjogo->dom;
    if (relatos || dom->namesa == 0 || dom->fimdepartida || dom->jogador[1]->npedras < 2 ||
        p_.frmjogo->lstqual->isVisible())
      return;
    relatos = true;
    struct relato {
      int tecla;
      std::string primeiro;
    };
    const int conta = dom->jogador[1]->contajogadas(3);
    const std::vector<relato> rs = {
        {Qt::Key_F1, "namesaha.wav"},
        {Qt::Key_F5, nomes::clipnome(dom->jogador[1]->nome)},
        {Qt::Key_F6, nomes::clipnome(dom->jogador[1]->nome)},
        {Qt::Key_3, nomes::clipcontagem(conta)},
    };
    for (const relato& r : rs) {
      const std::size_t antes = mplib::enfileirados().size();
      tecla(r.tecla);
      auto novos = roteiro::enfileirados(antes);
      if (novos.empty() || novos.front() != r.primeiro)
        falhas.push_back("report key " + std::to_string(r.tecla) + " said " +
                         roteiro::junta(novos));
    }
    const int npedras = dom->jogador[1]->npedras;
    const int namesa = dom->namesa;
    tecla(Qt::Key_Tab);
    if (qobject_cast<tpedradomino*>(QApplication::focusWidget()) == nullptr)
      falhas.push_back("Tab during the computers' turn focused no tile");
    tecla(Qt::Key_Return);
    if (dom->jogador[1]->npedras == npedras && dom->namesa >= namesa) ++jogadasrecusadas;
  }

  programa& p_;
  edicao e_;
  bool agindo_ = false;   // a step is acting; steps met inside its waits keep out
  bool movendo_ = false;  // a move key is being handled further up the stack
  bool respondido_ = false;
};

void confere_log(const partida& pa) {
  ASSERT_GE(pa.placar.size(), 4) << pa.placar.join('|').toStdString();
  EXPECT_EQ(pa.placar.front(), "** Inicio do jogo **");
  QRegularExpression fim("^\\*\\* ([a-z]+) Venceu a partida\\. \\*\\*$");
  auto m = fim.match(pa.placar.back());
  ASSERT_TRUE(m.hasMatch()) << pa.placar.back().toStdString();
  EXPECT_NE(std::find(pa.nomes.begin(), pa.nomes.end(), m.captured(1).toStdString()),
            pa.nomes.end());
  QRegularExpression rodada(
      "^([a-z]+ bateu\\.|[a-z]+ Ganhou por pontos\\.|ANULADA por empate\\.)$");
  for (int i = 1; i + 1 < pa.placar.size(); ++i)
    EXPECT_TRUE(rodada.match(pa.placar[i]).hasMatch()) << pa.placar[i].toStdString();
  EXPECT_GE(pa.pontosvencedor, 4);
  EXPECT_EQ(pa.memo, pa.placar.join('\n'));
}

// Where the first occurrence of seq starts as a contiguous run in v, or -1.
long trecho(const strings& v, const strings& seq, std::size_t desde = 0) {
  for (std::size_t i = desde; i + seq.size() <= v.size(); ++i)
    if (std::equal(seq.begin(), seq.end(), v.begin() + static_cast<long>(i)))
      return static_cast<long>(i);
  return -1;
}

void partidacompleta(edicao e) {
  apoio::pastaclipes clipes(clipesdoteste(), 5);
  const std::string marcador = clipes.caminho("calaboca.$$$");
  roteiro::preparasom(e, marcador);
  tdomino::sementefixa(e == edicao::zumbar ? 20261218u : 1812u);

  std::vector<std::string> musica;
  bool encerrou = false;
  ambiente amb;
  amb.encerra = [&] {
    encerrou = true;
    QCoreApplication::exit(0);
  };
  programa* pp = nullptr;
  amb.mmp2 = std::make_unique<musicafalsa>(&musica, [&] { return pp && pp->frmjogo->isVisible(); });
  programa p(e, std::move(amb));
  pp = &p;
  if (e == edicao::zumbar) {
    // Only the click on focus, so that walking the hand by Tab stays quick.
    for (tpedradomino* t : p.frmjogo->dom->pedra) t->Mute = true;
    EXPECT_TRUE(std::filesystem::exists(marcador)) << "the window's creation silences the reader";
  }

  jogador j(p, e);
  j.comeca();
  // A run that hangs must not hang the test binary.
  QTimer guarda;
  guarda.setSingleShot(true);
  QObject::connect(&guarda, &QTimer::timeout, [&] {
    QWidget* a = QApplication::activeWindow();
    QWidget* f = QApplication::focusWidget();
    std::fprintf(stderr,
                 "the run did not end; plays %d, matches %zu, active %s, focus %s, silent %d, "
                 "heard %s\n",
                 j.jogadas, j.partidas.size(), a ? qPrintable(a->objectName()) : "none",
                 f ? f->metaObject()->className() : "none", mplib::calado() ? 1 : 0,
                 roteiro::junta(mplib::iniciados()).c_str());
    for (const auto& f : j.falhas) std::fprintf(stderr, "  %s\n", f.c_str());
    std::_Exit(3);
  });
  guarda.start(std::getenv("PARTIDA_LIMITE") ? std::atoi(std::getenv("PARTIDA_LIMITE")) : 240000);
  const int rc = p.executa();
  j.fim = true;
  guarda.stop();

  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(encerrou);
  for (const auto& f : j.falhas) ADD_FAILURE() << f;
  EXPECT_FALSE(p.frmjogo->isVisible());
  EXPECT_FALSE(p.Form2->isVisible());

  // The dialogue, by its labels.
  EXPECT_EQ(j.dialogo,
            (strings{"Quantos jogadores?", "Escolha seu jogador",
                     "Agora escolha seu primeiro oponente", "Agora escolha seu segundo oponente",
                     "Quantos jogadores?", "Escolha seu jogador", "Agora escolha seu oponente"}));
  // The two matches: three players, the human "dardo"; then two, the human "bambu".
  ASSERT_EQ(j.partidas.size(), 2u);
  EXPECT_EQ(j.partidas[0].jogadores, 3);
  EXPECT_EQ(j.partidas[0].nomes, (strings{"dardo", "bambu", "espora"}));
  EXPECT_EQ(j.partidas[1].jogadores, 2);
  EXPECT_EQ(j.partidas[1].nomes, (strings{"bambu", "dardo"}));
  for (const auto& pa : j.partidas) confere_log(pa);
  EXPECT_TRUE(j.relatos && j.mudo && j.placar);
  EXPECT_GE(j.jogadasrecusadas, 1);
  EXPECT_GT(j.jogadas, 10);

  // What was heard, in order.
  const strings ouvido = mplib::iniciados();
  const strings inicio = {"inic1.wav", "2n.wav",   "3n.wav",    "inic2.wav", "bambu.wav",
                          "dardo.wav", "opo2.wav", "bambu.wav", "opo3.wav",  "espora.wav"};
  ASSERT_GE(ouvido.size(), inicio.size());
  EXPECT_EQ(strings(ouvido.begin(), ouvido.begin() + 10), inicio) << roteiro::junta(ouvido);
  const std::string v1 =
      nomes::clipnome(j.partidas[0].placar.back().split(' ').at(1).toStdString());
  const long fim1 =
      trecho(ouvido, {"vencedor.wav", v1, "palmas.wav", "jogarout.wav", "sim.wav", "fimjogo.wav",
                      "inic1.wav", "2n.wav", "inic2.wav", "bambu.wav", "opo1.wav", "dardo.wav"});
  EXPECT_GE(fim1, 10) << roteiro::junta(ouvido);
  const std::string v2 =
      nomes::clipnome(j.partidas[1].placar.back().split(' ').at(1).toStdString());
  // The game window's closing clip heard to its end, and only once: the program then ends.
  const strings fim2 = {"vencedor.wav", v2, "palmas.wav", "jogarout.wav", "sim.wav", "nao.wav",
                        "fimjogo.wav"};
  ASSERT_GE(ouvido.size(), fim2.size());
  EXPECT_EQ(strings(ouvido.end() - static_cast<long>(fim2.size()), ouvido.end()), fim2)
      << roteiro::junta(ouvido);
  // "NÃO": nothing more is queued after the closing clip.
  EXPECT_EQ(mplib::enfileirados().back(), "fimjogo.wav");
  EXPECT_NE(*(mplib::enfileirados().end() - 2), "fimjogo.wav") << roteiro::junta(ouvido);

  if (e == edicao::zumbar) {
    EXPECT_FALSE(std::filesystem::exists(marcador));
    EXPECT_TRUE(musica.empty());
  } else {
    EXPECT_FALSE(std::filesystem::exists(marcador));
    const std::string toca = std::string("toca ") + musica::tema;
    EXPECT_EQ(musica, (strings{toca, "para", toca, "para"}));
  }
  tdomino::sementefixa(std::nullopt);
  mplib::reinicia();
}

// The game window's close box answers 2, and the program ends at once with code 0.
TEST(Partida, FecharOJogoEncerraOPrograma) {
  apoio::pastaclipes clipes(clipesdoteste(), 5);
  roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
  bool encerrou = false;
  ambiente amb;
  amb.encerra = [&] {
    encerrou = true;
    QCoreApplication::exit(0);
  };
  programa p(edicao::zumbar, std::move(amb));
  int enters = 0;
  bool fechou = false;
  bool acabou = false;
  QObject contexto;  // pending steps die with it
  // Each step asks for the next before acting: the last name's Enter holds the stack for the
  // whole time the game window is shown, and the steps go on inside it.
  std::function<void()> passo = [&] {
    if (acabou) return;
    QTimer::singleShot(5, &contexto, passo);
    if (!mplib::calado()) return;
    QWidget* a = QApplication::activeWindow();
    if (a == p.Form1.get() && enters < 3) {
      // The number (two), then two names.
      // Only once the question has sounded: a key before it is typed ahead and dropped.
      if (enters == 0 && !roteiro::perguntasoou()) return;
      ++enters;
      roteiro::tecla(a, Qt::Key_Return);
    } else if (a == p.frmjogo.get() && p.frmjogo->dom->suavez && !fechou) {
      fechou = true;
      p.frmjogo->close();
    }
  };
  QTimer::singleShot(5, &contexto, passo);
  const int rc = p.executa();
  acabou = true;
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(fechou);
  EXPECT_TRUE(encerrou);
  EXPECT_FALSE(p.Form2->isVisible());
  const strings ouvido = mplib::iniciados();
  // "fim de jogo" once, whole.
  EXPECT_EQ(std::count(ouvido.begin(), ouvido.end(), "fimjogo.wav"), 1) << roteiro::junta(ouvido);
  EXPECT_EQ(ouvido.back(), "fimjogo.wav");
  EXPECT_EQ(std::count(ouvido.begin(), ouvido.end(), "jogarout.wav"), 0);
  mplib::reinicia();
}

TEST(Partida, ZumbarPeloTeclado) { partidacompleta(edicao::zumbar); }
TEST(Partida, ZumbarinoPeloTeclado) { partidacompleta(edicao::zumbarino); }

}  // namespace
