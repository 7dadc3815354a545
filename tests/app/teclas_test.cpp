// Keys as a person presses them: held, overlapping, auto-repeated, released inside a move. Each
// press of a key counts once, in both editions.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "apoio.h"
#include "leitortela.h"
#include "lista.h"
#include "mplib.h"
#include "musica.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "roteiro.h"
#include "udom.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

namespace {

using strings = std::vector<std::string>;

// The window's key as the keyboard sends it: a press (or an auto-repeat) or a release alone.
// Each is sent from the event loop, as the keyboard's are, so that successive keys are built by
// Qt at the same place.
void envia(const std::function<void()>& f) {
  QEventLoop laco;
  QTimer::singleShot(0, &laco, [&] {
    f();
    laco.quit();
  });
  laco.exec();
}
void aperta(QWidget* w, Qt::Key k, bool repete = false) {
  const QString texto = k >= Qt::Key_0 && k <= Qt::Key_9 ? QString(QChar('0' + (k - Qt::Key_0)))
                        : k == Qt::Key_Return             ? QStringLiteral("\r")
                                                          : QString();
  envia([=] {
    qt_handleKeyEvent(w->windowHandle(), QEvent::KeyPress, k, Qt::NoModifier, texto, repete);
  });
}
void solta(QWidget* w, Qt::Key k) {
  envia([=] { qt_handleKeyEvent(w->windowHandle(), QEvent::KeyRelease, k, Qt::NoModifier); });
}

// Remembers the time of the last key press the window received.
class relogioteclas : public QObject {
 public:
  unsigned long long ultima = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ultima = static_cast<QKeyEvent*>(e)->timestamp();
    return false;
  }
};

long conta(const strings& v, const std::string& nome) { return std::count(v.begin(), v.end(), nome); }

// The round of the game-window tests, in either edition: seat 2 opens with the double six, seats
// 3 and 4 answer 6-3 and 6-5, so the human faces the ends 3 and 5.
class Teclas : public ::testing::TestWithParam<edicao> {
 protected:
  void SetUp() override {
    roteiro::preparasom(GetParam(), clipes.caminho("calaboca.$$$"));
    j.Form2 = &f2;
    j.Form3 = &f3;
    f3.volta = &j;
    j.Tag = 1;
    j.dom->jogadores = 4;
    const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
    for (int i = 1; i <= 4; ++i) j.dom->jogador[i]->nome = nomes[i];
    j.show();
    ASSERT_TRUE(roteiro::ativa(&j));
    j.dom->arrumamaos({"3-5 0-6 1-6 2-6 4-6 0-0 1-1", "6-6 0-1 0-2 0-3 0-4 0-5 1-2",
                       "3-6 1-3 1-4 1-5 2-2 2-3 2-4", "5-6 2-5 3-3 3-4 4-4 4-5 5-5"});
    j.dom->saida();
    j.dom->setviewmao(true);  // Tab walks the hand
    roteiro::ate([] { return mplib::calado(); });
  }
  void TearDown() override { mplib::reinicia(); }

  tpedradomino* namao(int a, int b) {
    for (tpedradomino* t : j.dom->pedra)
      if (t->dono == 1 && std::minmax(t->valor1(), t->valor2()) == std::minmax(a, b)) return t;
    return nullptr;
  }
  void focaliza(tpedradomino* t) {
    t->setFocus();
    // The earlier edition's queue is silent as its last clip starts; that clip is still heard.
    roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado() && !mplib::falando(); });
    mplib::limpadiario();
  }
  apoio::pastaclipes clipes{5};
  TForm2 f2{GetParam()};
  TForm3 f3;
  Tfrmjogo j{GetParam()};
};

TEST_P(Teclas, TheKeyAfterAMoveWhoseEnterWasReleasedInsideItCounts) {
  // 4-6 fits neither end: the human passes and the computers answer, with waits for the voice.
  focaliza(namao(4, 6));
  bool dentro = false;
  QTimer::singleShot(1, &j, [&] {
    // The move ends by prompting the hand; until then it is still under way.
    dentro = !roteiro::emordem(mplib::enfileirados(), {"pedrasao.wav"});
    qt_handleKeyEvent(j.windowHandle(), QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  });
  aperta(&j, Qt::Key_Return);
  roteiro::ate([] { return mplib::calado(); });
  ASSERT_TRUE(dentro) << "the release came after the move";
  ASSERT_TRUE(roteiro::emordem(mplib::enfileirados(), {"bambu.wav", "boo.wav"}));
  for (Qt::Key k : {Qt::Key_F1, Qt::Key_4}) {
    SCOPED_TRACE(k);
    mplib::limpadiario();
    aperta(&j, k);
    roteiro::ate([] { return mplib::calado(); });
    solta(&j, k);
    EXPECT_FALSE(mplib::enfileirados().empty()) << "the key after the move was lost";
  }
}

TEST_P(Teclas, KeysPressedWhileAnotherIsHeldOrRepeatedCountEachOnce) {
  focaliza(namao(0, 0));
  struct passo {
    Qt::Key tecla;
    bool solta;   // a release instead of a press
    bool repete;  // an auto-repeat, as Windows sends them: no release before it
  };
  struct caso {
    const char* nome;
    std::vector<passo> passos;
    strings ouvido;  // the count clips and the open-ends report, in order
  };
  // Played: 6-6, 6-3, 6-5.
  const std::vector<caso> casos = {
      {"6 pressed while 4 is held", {{Qt::Key_4, false, false}, {Qt::Key_6, false, false},
                                      {Qt::Key_4, true, false}, {Qt::Key_6, true, false}},
       {"0a.wav", "3n.wav"}},
      {"F1 held, then 3", {{Qt::Key_F1, false, false}, {Qt::Key_3, false, false},
                           {Qt::Key_3, true, false}, {Qt::Key_F1, true, false}},
       {"namesaha.wav", "1a.wav"}},
      {"5 auto-repeated without releases", {{Qt::Key_5, false, false}, {Qt::Key_5, false, true},
                                             {Qt::Key_5, false, true}, {Qt::Key_5, true, false}},
       {"1a.wav", "1a.wav", "1a.wav"}},
      {"F1 pressed twice with no release between",
       {{Qt::Key_F1, false, false}, {Qt::Key_F1, false, false}, {Qt::Key_F1, true, false}},
       {"namesaha.wav", "namesaha.wav"}},
  };
  const strings relato = {"0a.wav", "1a.wav", "3n.wav", "namesaha.wav"};
  for (const caso& c : casos) {
    SCOPED_TRACE(c.nome);
    mplib::limpadiario();
    for (const passo& p : c.passos) {
      if (p.solta)
        solta(&j, p.tecla);
      else
        aperta(&j, p.tecla, p.repete);
    }
    roteiro::ate([] { return mplib::calado(); });
    strings ouvido;
    for (const auto& n : mplib::enfileirados())
      if (std::find(relato.begin(), relato.end(), n) != relato.end()) ouvido.push_back(n);
    EXPECT_EQ(ouvido, c.ouvido) << roteiro::junta(mplib::enfileirados());
  }
}

TEST_P(Teclas, AnEnterHeldThroughAMoveMakesOneMove) {
  const int antes = j.dom->jogador[1]->npedras;
  focaliza(namao(0, 6));  // ends 3 and 5: a pass
  // The keyboard repeats the held Enter while the computers answer.
  int repeticoes = 0;
  QTimer repete;
  QObject::connect(&repete, &QTimer::timeout, &j, [&] {
    if (repeticoes++ < 5)
      qt_handleKeyEvent(j.windowHandle(), QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                        QStringLiteral("\r"), true);
  });
  repete.start(15);
  aperta(&j, Qt::Key_Return);
  roteiro::ate([&] { return repeticoes >= 5 && mplib::calado(); });
  repete.stop();
  solta(&j, Qt::Key_Return);
  roteiro::ate([] { return mplib::calado(); });
  EXPECT_EQ(j.dom->jogador[1]->npedras, antes);
  // One pass of the human, one answer of each computer.
  EXPECT_EQ(conta(mplib::enfileirados(), "bambu.wav"), 1) << roteiro::junta(mplib::enfileirados());
}

const mplib::registro* primeiro(mplib::registro::tipo t, const std::string& nome = {}) {
  for (const auto& r : mplib::diario())
    if (r.t == t && (nome.empty() || r.nome == nome)) return &r;
  return nullptr;
}

long long ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

TEST_P(Teclas, AReportKeyCutsTheTileReadOutAndIsAnsweredAtOnce) {
  // The earlier edition's tile reads from these clips through the queue.
  for (const char* c : {"0.wav", "1.wav", "2.wav", "3.wav", "4.wav", "5.wav", "6.wav", "e.wav"})
    clipes.poe(c, 250);
  struct caso {
    Qt::Key tecla;
    const char* primeiro;  // the report's first clip
  };
  for (const caso c : {caso{Qt::Key_F1, "namesaha.wav"}, caso{Qt::Key_4, "0a.wav"},
                       caso{Qt::Key_F5, "bambu.wav"}, caso{Qt::Key_F6, "bambu.wav"}}) {
    SCOPED_TRACE(c.primeiro);
    focaliza(namao(0, 0));
    aperta(&j, Qt::Key_Tab);
    const auto tecla = std::chrono::steady_clock::now();
    aperta(&j, c.tecla);
    EXPECT_FALSE(mplib::embutidotocando()) << "the report talks over the read-out";
    solta(&j, c.tecla);
    roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
    const mplib::registro* relato = nullptr;
    for (const auto& r : mplib::diario()) {
      if (r.quando < tecla) continue;
      EXPECT_NE(r.t, mplib::registro::embutido) << r.nome << ": the read-out went on";
      if (r.t == mplib::registro::iniciado && !relato) relato = &r;
    }
    ASSERT_TRUE(relato);
    EXPECT_EQ(relato->nome, c.primeiro);
    EXPECT_LE(ms(relato->quando - tecla), 60) << "the report waited behind the read-out";
  }
}

TEST_P(Teclas, EightQuickTabsThenF1AnswersF1AtOnce) {
  focaliza(namao(0, 0));
  ASSERT_EQ(j.dom->jogador[1]->npedras, 7);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 8; ++i) {
    aperta(&j, Qt::Key_Tab);
    solta(&j, Qt::Key_Tab);
  }
  aperta(&j, Qt::Key_F1);
  roteiro::ate([] { return primeiro(mplib::registro::iniciado, "namesaha.wav") != nullptr; });
  const auto* f1 = primeiro(mplib::registro::iniciado, "namesaha.wav");
  ASSERT_TRUE(f1);
  // Each read-out took a second and held the keys behind it; now the eight cost nothing.
  EXPECT_LT(ms(f1->quando - t0), 1000);
  roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
  const tpessdomino* humano = j.dom->jogador[1];
  int k0 = 0;
  while (humano->pedra(k0) != namao(0, 0)) ++k0;
  EXPECT_EQ(QApplication::focusWidget(), humano->pedra((k0 + 8) % humano->npedras));
}

// F3 to the table: "pedras da mesa" is said before the table tile reads itself, not over it.
TEST(TeclasMesa, F3SaysTheTableFirstAndThenTheTileReadsItself) {
  apoio::pastaclipes clipes{5};
  clipes.poe("pedrames.wav", 300);
  roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
  TForm2 f2{edicao::zumbar};
  TForm3 f3;
  Tfrmjogo j{edicao::zumbar};
  j.Form2 = &f2;
  j.Form3 = &f3;
  f3.volta = &j;
  j.Tag = 1;
  j.dom->jogadores = 4;
  const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
  for (int i = 1; i <= 4; ++i) j.dom->jogador[i]->nome = nomes[i];
  j.show();
  ASSERT_TRUE(roteiro::ativa(&j));
  j.dom->arrumamaos({"3-5 0-6 1-6 2-6 4-6 0-0 1-1", "6-6 0-1 0-2 0-3 0-4 0-5 1-2",
                     "3-6 1-3 1-4 1-5 2-2 2-3 2-4", "5-6 2-5 3-3 3-4 4-4 4-5 5-5"});
  j.dom->saida();
  j.dom->Tag = 1;
  j.dom->setviewmao(true);
  roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
  mplib::limpadiario();
  aperta(&j, Qt::Key_F3);
  roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
  const auto* mesa = primeiro(mplib::registro::iniciado, "pedrames.wav");
  const auto* clique = primeiro(mplib::registro::embutido, "dom5");
  ASSERT_TRUE(mesa && clique) << roteiro::junta(mplib::iniciados());
  EXPECT_GE(ms(clique->quando - mesa->quando), 295);
  EXPECT_LE(ms(clique->quando - mesa->quando), 300 + 120);
  mplib::reinicia();
}

// The end choice takes no Enter held from the move that brought it up, and no key typed before it.
TEST_P(Teclas, TheEndChoiceTakesNoKeyTypedBeforeIt) {
  tpedradomino* t = namao(3, 5);
  focaliza(t);
  relogioteclas relogio;
  j.windowHandle()->installEventFilter(&relogio);
  aperta(&j, Qt::Key_Return);
  ASSERT_TRUE(j.lstqual->isVisible());
  // A second Enter typed with the first, which reaches the program after the list came up.
  envia([&] {
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ev.setTimestamp(relogio.ultima - 5);
    QCoreApplication::sendEvent(j.windowHandle(), &ev);
  });
  EXPECT_TRUE(j.lstqual->isVisible()) << "an Enter typed with the first chose the end";
  aperta(&j, Qt::Key_Return, true);  // held: the keyboard repeats it
  aperta(&j, Qt::Key_Return, true);
  EXPECT_TRUE(j.lstqual->isVisible()) << "the held Enter chose the end";
  EXPECT_EQ(t->dono, 1);
  solta(&j, Qt::Key_Return);
  aperta(&j, Qt::Key_Return);
  EXPECT_FALSE(j.lstqual->isVisible());
  EXPECT_EQ(t->dono, 0);
}

// A move made through "qual ponta?" answers the report keys pressed while the computers play,
// as a plain move does.
TEST_P(Teclas, ReportKeysPressedWhileTheComputersAnswerAnEndChoiceAreAnswered) {
  focaliza(namao(3, 5));
  aperta(&j, Qt::Key_Return);
  solta(&j, Qt::Key_Return);
  ASSERT_TRUE(j.lstqual->isVisible());
  ASSERT_TRUE(roteiro::ate([] { return mplib::calado(); }));
  struct caso {
    Qt::Key tecla;
    // The report's first clips: "bambu" alone also begins the human's own move, which a slow
    // machine may queue between two of the keys.
    strings resposta;
  };
  const std::vector<caso> casos = {{Qt::Key_F1, {"namesaha.wav"}},
                                   {Qt::Key_F5, {"bambu.wav", "tem.wav"}},
                                   {Qt::Key_F6, {"bambu.wav", "tem.wav"}},
                                   {Qt::Key_6, {}}};
  std::size_t proxima = 0;
  std::vector<std::size_t> desde;  // the queue's length as each key was pressed
  std::vector<strings> respostas;  // what each key must queue
  QTimer teclas;
  QObject::connect(&teclas, &QTimer::timeout, &j, [&] {
    // Only inside the move: the list is gone and the hand has not been prompted yet.
    if (proxima >= casos.size() || j.lstqual->isVisible() ||
        roteiro::emordem(mplib::enfileirados(), {"pedrasao.wav"}))
      return;
    desde.push_back(mplib::enfileirados().size());
    const caso& c = casos[proxima++];
    respostas.push_back(!c.resposta.empty()
                            ? c.resposta
                            : strings{nomes::clipcontagem(j.dom->jogador[1]->contajogadas(6))});
    const Qt::Key k = c.tecla;
    const QString texto = k == Qt::Key_6 ? QStringLiteral("6") : QString();
    qt_handleKeyEvent(j.windowHandle(), QEvent::KeyPress, k, Qt::NoModifier, texto);
    qt_handleKeyEvent(j.windowHandle(), QEvent::KeyRelease, k, Qt::NoModifier, texto);
  });
  // Every pass of the move's own waits, not a period: each key cuts the voice and so shortens
  // the move, and under wine a timer's period is a tick of the system clock (about 16 ms), so
  // the move could end before the last key.
  teclas.start(0);
  mplib::limpadiario();
  aperta(&j, Qt::Key_Return);  // the first end offered
  roteiro::ate([] { return roteiro::emordem(mplib::enfileirados(), {"pedrasao.wav"}); });
  teclas.stop();
  roteiro::ate([] { return mplib::calado(); });
  ASSERT_EQ(proxima, casos.size()) << "the move ended before the keys were pressed";
  EXPECT_EQ(namao(3, 5), nullptr) << "the end choice made no move";
  const strings fila = mplib::enfileirados();
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].tecla);
    const std::size_t ate = i + 1 < desde.size() ? desde[i + 1] : fila.size();
    const strings depois(fila.begin() + static_cast<long>(desde[i]),
                         fila.begin() + static_cast<long>(ate));
    long vezes = 0;
    const strings& r = respostas[i];
    for (auto it = depois.begin(); (it = std::search(it, depois.end(), r.begin(), r.end())) !=
                                   depois.end();
         ++it)
      ++vezes;
    EXPECT_EQ(vezes, 1) << roteiro::junta(fila);
  }
}

// The keypad's Enter, as a screen reader lets it through late (its where-am-I), or the main one.
void enter(QWidget* w, bool teclado) {
  const Qt::KeyboardModifiers m = teclado ? Qt::KeypadModifier : Qt::NoModifier;
  const Qt::Key k = teclado ? Qt::Key_Enter : Qt::Key_Return;
  envia([=] { qt_handleKeyEvent(w->windowHandle(), QEvent::KeyPress, k, m, QStringLiteral("\r")); });
  envia([=] { qt_handleKeyEvent(w->windowHandle(), QEvent::KeyRelease, k, m, QStringLiteral("\r")); });
}

// With a screen reader running, the keypad's Enter is the reader's: it plays no tile, chooses no
// end and answers no question. The main Enter does all of them; without a reader, both do.
TEST_P(Teclas, WithAScreenReaderTheKeypadEnterPlaysNothingAndAnswersNothing) {
  struct leitor {
    leitor() { mplib::defineleitorativo(true); }
    ~leitor() { mplib::defineleitorativo(false); }
  };
  tpedradomino* t = namao(3, 5);
  {
    leitor l;
    focaliza(t);
    enter(&j, true);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_FALSE(j.lstqual->isVisible()) << "the keypad Enter played the tile";
    enter(&j, false);
    ASSERT_TRUE(j.lstqual->isVisible());
    roteiro::ate([] { return mplib::calado(); });
    enter(&j, true);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_TRUE(j.lstqual->isVisible()) << "the keypad Enter chose the end";
    EXPECT_EQ(t->dono, 1);
    enter(&j, false);
    roteiro::ate([&] { return !j.lstqual->isVisible() && mplib::calado(); });
    EXPECT_EQ(t->dono, 0);
  }
  {
    // A pass, then the keypad Enter takes the turn as the main one does.
    focaliza(namao(4, 6));
    mplib::limpadiario();
    enter(&j, true);
    roteiro::ate([] { return mplib::calado(); });
    EXPECT_EQ(conta(mplib::enfileirados(), "bambu.wav"), 1) << roteiro::junta(mplib::enfileirados());
  }

  // The questions of the other windows.
  leitor l;
  ambiente a;
  a.encerra = [] {};
  TForm1 f(GetParam(), std::move(a));
  f.show();
  ASSERT_TRUE(roteiro::ativa(&f));
  ASSERT_TRUE(roteiro::ate(roteiro::perguntasoou));
  roteiro::ate([] { return mplib::calado(); });
  enter(&f, true);
  EXPECT_EQ(f.label1->text().toStdString(), "Quantos jogadores?") << "the keypad Enter answered";
  enter(&f, false);
  EXPECT_EQ(f.label1->text().toStdString(), "Escolha seu jogador");
  f.hide();

  TForm2 f2(GetParam());
  bool ficou = false;
  QTimer::singleShot(0, &f2, [&] {
    if (!roteiro::ativa(&f2)) return;
    roteiro::ate([] { return mplib::calado(); });
    enter(&f2, true);
    roteiro::ate([] { return mplib::calado(); }, 200);
    ficou = f2.isVisible();
    enter(&f2, false);
  });
  EXPECT_EQ(f2.exec(), 1);
  EXPECT_TRUE(ficou) << "the keypad Enter answered SIM";
}

// A move by the mouse: a hand tile clicked, then a table tile. The computers' answers and the
// ends report are heard whole; the table tile that the click focused reads itself after them.
TEST_P(Teclas, AMoveByTheMouseIsNotCutByTheClickedTileReadingItself) {
  for (const char* c : {"namesaha.wav", "pipoca.wav", "jabuti.wav", "dardo.wav", "boo.wav"})
    clipes.poe(c, 60);
  tpedradomino* mao = namao(3, 5);
  tpedradomino* mesa = nullptr;  // 6-5 on the table: the end 5
  for (tpedradomino* t : j.dom->pedra)
    if (t->dono == 0 && std::minmax(t->valor1(), t->valor2()) == std::minmax(5, 6)) mesa = t;
  ASSERT_TRUE(mao && mesa);
  QTest::mouseClick(mao, Qt::LeftButton);
  roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
  ASSERT_EQ(QApplication::focusWidget(), mao);
  mplib::limpadiario();
  QTest::mouseClick(mesa, Qt::LeftButton);
  roteiro::ate([] { return !mplib::embutidotocando() && mplib::calado(); });
  ASSERT_EQ(mao->dono, 0) << "the click made no move";
  // Every clip of the move was heard: nothing queued was dropped unheard.
  strings ouvidos;
  for (const auto& r : mplib::diario())
    if (r.t == mplib::registro::iniciado) ouvidos.push_back(r.nome);
  const strings fila = mplib::enfileirados();
  const auto relato = std::find(fila.rbegin(), fila.rend(), "namesaha.wav");
  ASSERT_NE(relato, fila.rend()) << roteiro::junta(fila);
  // The ends report is the move's last sentence: its four clips, then the tile's values.
  const strings fim(relato.base() - 1, fila.end());
  ASSERT_GE(fim.size(), 4u) << roteiro::junta(fila);
  const strings esperado(fila.begin(), relato.base() + 3);
  EXPECT_TRUE(roteiro::emordem(ouvidos, esperado))
      << "heard: " << roteiro::junta(ouvidos) << "\nqueued: " << roteiro::junta(fila);
  EXPECT_EQ(QApplication::focusWidget(), mesa);
}

// The help goes on through the keyboard's repeats of a key held down before it began; the next
// key pressed stops it.
TEST_P(Teclas, AHeldKeysRepeatsLeaveTheHelpAlone) {
  clipes.poe("ajuda.wav", 20000);
  focaliza(namao(0, 0));
  aperta(&j, Qt::Key_Down);  // held from here on
  aperta(&j, Qt::Key_F2);
  solta(&j, Qt::Key_F2);
  ASSERT_TRUE(roteiro::ate([] { return roteiro::emordem(mplib::iniciados(), {"ajuda.wav"}); }));
  for (int i = 0; i < 5; ++i) {
    aperta(&j, Qt::Key_Down, true);
    QTest::qWait(20);
  }
  EXPECT_TRUE(mplib::falando()) << "a repeat stopped the help";
  solta(&j, Qt::Key_Down);
  aperta(&j, Qt::Key_Down);
  // Stopped, not heard to its end: well within its 20 s however busy the machine.
  EXPECT_TRUE(roteiro::ate([] { return !mplib::falando() && mplib::calado(); }, 10000))
      << "the new key left the help on";
  solta(&j, Qt::Key_Down);
}

// After the last move, Tab and Enter typed while the winner is announced do not answer the
// play-again question; once "Deseja jogar novamente?" sounds, the player answers.
TEST(TeclasNovoJogo, KeysTypedBeforeThePlayAgainQuestionDoNotAnswerIt) {
  apoio::pastaclipes clipes{5};
  clipes.poe("palmas.wav", 400);
  roteiro::preparasom(edicao::zumbar, clipes.caminho("calaboca.$$$"));
  TForm2 f{edicao::zumbar};
  mplib::falar("palmas.wav");
  bool cedo = false;
  QTimer::singleShot(0, &f, [&] {
    if (!roteiro::ativa(&f)) return;
    aperta(&f, Qt::Key_Tab);
    solta(&f, Qt::Key_Tab);
    aperta(&f, Qt::Key_Return);
    solta(&f, Qt::Key_Return);
    aperta(&f, Qt::Key_Escape);
    cedo = f.isVisible() && !roteiro::emordem(mplib::iniciados(), {"jogarout.wav"});
    roteiro::ate([] { return roteiro::emordem(mplib::iniciados(), {"jogarout.wav"}); });
    aperta(&f, Qt::Key_Return);
  });
  const int r = f.exec();
  EXPECT_TRUE(cedo) << "the keys came while the winner was being announced";
  EXPECT_EQ(r, 1) << "the early Tab and Enter answered NAO";
  EXPECT_TRUE(roteiro::emordem(mplib::iniciados(), {"palmas.wav", "jogarout.wav"}));
  mplib::reinicia();
}

// Down and Enter typed ahead, as the selection window comes up: they reach the window before the
// first question is queued (before it is even asked, or while the earlier edition's music
// starts) and answer nothing. Once "Quantos jogadores?" sounds, the player answers.
class Adiante : public ::testing::TestWithParam<edicao> {
 protected:
  void TearDown() override { mplib::reinicia(); }
};

// The music player of the earlier edition, which takes its time to start.
struct musicalenta : musica::tocador {
  std::function<void()> aotocar;
  bool toca(const std::string&, std::string&) override {
    if (aotocar) aotocar();
    return true;
  }
  void para() override {}
  bool tocando() override { return false; }
};

TEST_P(Adiante, KeysTypedBeforeTheFirstQuestionDoNotAnswerIt) {
  apoio::pastaclipes clipes{5};
  clipes.poe("inic1.wav", 100);
  enum quando { ativando, musica };
  for (quando q : {ativando, musica}) {
    if (q == musica && GetParam() == edicao::zumbar) continue;  // no music there
    SCOPED_TRACE(q == ativando ? "as the window is activated" : "while the music starts");
    roteiro::preparasom(GetParam(), clipes.caminho("calaboca.$$$"));
    ambiente a;
    a.encerra = [] {};
    auto m = std::make_unique<musicalenta>();
    musicalenta* tocador = m.get();
    a.mmp2 = std::move(m);
    TForm1 f(GetParam(), std::move(a));
    // Queued to the window as the keyboard's keys are, to be handled when the program next
    // looks at its events.
    const auto digita = [&f] {
      for (Qt::Key k : {Qt::Key_Down, Qt::Key_Return}) {
        const QString t = k == Qt::Key_Return ? QStringLiteral("\r") : QString();
        QCoreApplication::postEvent(f.windowHandle(), new QKeyEvent(QEvent::KeyPress, k, {}, t));
        QCoreApplication::postEvent(f.windowHandle(), new QKeyEvent(QEvent::KeyRelease, k, {}, t));
      }
    };
    struct ativacao : QObject {
      QWidget* janela = nullptr;
      std::function<void()> f;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (o == janela && e->type() == QEvent::WindowActivate && f) std::exchange(f, nullptr)();
        return false;
      }
    } filtro;
    filtro.janela = &f;
    if (q == ativando)
      filtro.f = digita;
    else
      tocador->aotocar = [&, feito = false]() mutable {
        if (!std::exchange(feito, true)) digita();
      };
    qApp->installEventFilter(&filtro);
    f.show();
    ASSERT_TRUE(roteiro::ativa(&f));
    ASSERT_TRUE(roteiro::ate([] { return roteiro::emordem(mplib::iniciados(), {"2n.wav"}); }));
    roteiro::ate([] { return mplib::calado(); });
    qApp->removeEventFilter(&filtro);
    EXPECT_EQ(f.label1->text().toStdString(), "Quantos jogadores?");
    EXPECT_EQ(f.lstnum->currentRow(), 0);
    EXPECT_EQ(roteiro::junta(mplib::enfileirados()), "inic1.wav 2n.wav");
    roteiro::tecla(&f, Qt::Key_Return);
    EXPECT_EQ(f.label1->text().toStdString(), "Escolha seu jogador");
    EXPECT_EQ(f.escolhidos.jogadores, 2);
    f.hide();
    mplib::reinicia();
  }
}

INSTANTIATE_TEST_SUITE_P(Edicoes, Adiante, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const ::testing::TestParamInfo<edicao>& i) {
                           return std::string(i.param == edicao::zumbar ? "zumbar" : "zumbarino");
                         });

INSTANTIATE_TEST_SUITE_P(Edicoes, Teclas, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const ::testing::TestParamInfo<edicao>& i) {
                           return std::string(i.param == edicao::zumbar ? "zumbar" : "zumbarino");
                         });

}  // namespace
