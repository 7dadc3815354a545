/*
 * Tests the mplib clip queue: falar and falarsempre append, falaragora drops what waits and cuts
 * what plays, and three wait functions handle events until the sound is over. A clip on an idle
 * queue starts inside the call, while later ones start from a 50 ms tick that needs the event
 * loop, so a test that handles no events holds the queue still. Results are read from the journal
 * through iniciados and enfileirados. The flag mplib::mudo is cleared when the first clip creates
 * the queue, so tests set it after queuing unless that clearing is what they check. Time limits
 * leave some slack for a loaded machine.
 */
#include <QTimer>
#include <chrono>
#include <thread>

#include "comum.h"

namespace testesom {
namespace {

using mplib::registro;
using nomes_t = std::vector<std::string>;

TEST_F(fila, PlaysInTheOrderQueuedEachOnce) {
  clipes({{"a.wav", 20}, {"b.wav", 20}, {"c.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  // The repeated a.wav must be kept as an entry of its own, not merged with the first.
  mplib::falar("a.wav");
  mplib::falar("c.wav");
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "b.wav", "a.wav", "c.wav"}));
  EXPECT_EQ(mplib::enfileirados(), (nomes_t{"a.wav", "b.wav", "a.wav", "c.wav"}));
  EXPECT_TRUE(mplib::calado());
}

// A long session must not grow the journal without end: it keeps the most recent entries.
TEST_F(fila, TheJournalKeepsOnlyTheMostRecentEntries) {
  clipes({{"a.wav", 1000}, {"b.wav", 20}});
  for (int i = 0; i < 250000; ++i) mplib::falar("a.wav");
  mplib::falar("b.wav");
  const auto& d = mplib::diario();
  // 250001 requests were made, so older entries must have been dropped to stay within 200000. The
  // lower bound keeps a trim from throwing away nearly all of them.
  EXPECT_LE(d.size(), 200000u);
  EXPECT_GE(d.size(), 50000u);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.back().nome, "b.wav");
  EXPECT_EQ(d.back().t, registro::enfileirado);
  // Drops the backlog of one-second clips instead of waiting for them to play.
  mplib::falaragora();
}

TEST_F(fila, ClipOnAnIdleQueueHasStartedWhenFalarReturns) {
  clipes({{"a.wav", 200}});
  mplib::falar("a.wav");
  // No event has been handled yet, so the start must have been recorded inside falar itself.
  EXPECT_EQ(mplib::iniciados(), nomes_t{"a.wav"});
  EXPECT_TRUE(mplib::falando());
  EXPECT_FALSE(mplib::calado());
}

TEST_F(fila, SecondClipWaitsForTheFirstTickAfterTheFirstHasEnded) {
  clipes({{"a.wav", 100}, {"b.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  EXPECT_EQ(mplib::iniciados(), nomes_t{"a.wav"});
  // No event is handled meanwhile, so no tick can start b even though a has ended.
  std::this_thread::sleep_for(milliseconds(140));
  // The sound of a.wav is over, so falando is false, but b.wav still waits in the queue, so calado
  // is false as well.
  EXPECT_FALSE(mplib::falando());
  EXPECT_FALSE(mplib::calado());
  EXPECT_EQ(mplib::iniciados(), nomes_t{"a.wav"});
  // The tick is overdue after the sleep, so a single pass over the events is enough to start
  // b.wav.
  QCoreApplication::processEvents();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "b.wav"}));
}

TEST_F(fila, GapBetweenClipsIsAtMostOneTick) {
  clipes({{"a.wav", 100}, {"b.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  mplib::esperacalado();
  const auto* a = achado(registro::iniciado, "a.wav");
  const auto* b = achado(registro::iniciado, "b.wav");
  // achado returns null when the journal has no such entry, and both pointers are dereferenced
  // below.
  ASSERT_TRUE(a && b);
  EXPECT_GE(entre(*a, *b).count(), 100);
  // One tick of 50 ms, and some room for a loaded machine.
  EXPECT_LE(entre(*a, *b).count(), 100 + 50 + 60);
}

TEST_F(fila, BeforeAnythingIsQueuedTheQueueIsSilentAndEveryWaitReturns) {
  clipes({});
  EXPECT_FALSE(mplib::falando());
  EXPECT_TRUE(mplib::calado());
  const auto t0 = relogio::now();
  mplib::esperacalado();
  mplib::esperafalando();
  int passos = 0;
  mplib::animaatecalado([&] { ++passos; });
  // The step runs once even on a silent queue, because animaatecalado does a pass before it tests
  // for silence.
  EXPECT_EQ(passos, 1);
  EXPECT_LT(ms(relogio::now() - t0), 50);
}

TEST_F(fila, MissingFileIsNotQueuedAndAsFirstCallCreatesNothing) {
  clipes({{"a.wav", 20}, {"b.wav", 20}});
  // A refused call must not create the queue, and creating it would clear mudo.
  mplib::mudo = true;
  // Uses falarsempre because falar would be refused for mudo alone and would prove nothing about
  // the missing file.
  mplib::falarsempre("falta.wav");
  EXPECT_TRUE(mplib::mudo);
  mplib::mudo = false;
  mplib::falar("falta.wav");
  mplib::falaragora("falta.wav");
  EXPECT_TRUE(mplib::diario().empty());
  EXPECT_TRUE(mplib::calado());
  EXPECT_FALSE(mplib::falando());
  // In a sentence the neighbours still play.
  mplib::falar("a.wav");
  mplib::falar("falta.wav");
  mplib::falar("b.wav");
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "b.wav"}));
  EXPECT_EQ(mplib::enfileirados(), (nomes_t{"a.wav", "b.wav"}));
}

// The folder is looked at again for every request; only a request within the same millisecond as
// the last look-up of that name may go by its answer.
TEST_F(fila, ClipDroppedInOrTakenAwayCountsFromTheNextMillisecond) {
  clipes({});
  // Asks while the file is absent, so that there is an earlier negative answer which the next
  // request must not reuse.
  mplib::falarsempre("novo.wav");
  EXPECT_TRUE(mplib::diario().empty());
  pasta().poe("novo.wav", 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  mplib::falarsempre("novo.wav");
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), nomes_t{"novo.wav"});
  pasta().tira("novo.wav");
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  mplib::falarsempre("novo.wav");
  mplib::esperacalado();
  // Still one entry: the request after the removal was refused before being queued, so it left no
  // falhou entry either.
  EXPECT_EQ(mplib::enfileirados(), nomes_t{"novo.wav"});
  EXPECT_TRUE(achado(registro::falhou, "novo.wav") == nullptr);
}

TEST_F(fila, MutedFalarIsIgnoredAndFalarsemprePlays) {
  clipes({{"a.wav", 20}, {"b.wav", 20}, {"dom2.wav", 20}});
  // Has to come before mudo is set, because the first clip queued creates the queue and clears the
  // flag.
  mplib::falar("a.wav");
  mplib::mudo = true;
  mplib::falar("b.wav");
  mplib::falarsempre("dom2.wav");
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "dom2.wav"}));
  EXPECT_TRUE(mplib::mudo);
}

TEST_F(fila, MutingDoesNotCutWhatIsAlreadyQueued) {
  clipes({{"a.wav", 30}, {"b.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  // b.wav is still waiting at this point and must play all the same, so mudo is tested when a clip
  // is requested, not when it starts.
  mplib::mudo = true;
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "b.wav"}));
}

TEST_F(fila, FirstQueuingOperationClearsMudo) {
  clipes({{"dom2.wav", 20}, {"a.wav", 20}});
  mplib::mudo = true;
  mplib::falar("a.wav");  // refused, so nothing is created and mudo stays
  EXPECT_TRUE(mplib::mudo);
  mplib::falarsempre("dom2.wav");
  EXPECT_FALSE(mplib::mudo);
  EXPECT_EQ(mplib::iniciados(), nomes_t{"dom2.wav"});
  // Only creation clears it.
  mplib::mudo = true;
  mplib::falarsempre("dom2.wav");
  EXPECT_TRUE(mplib::mudo);
}

// One falaragora call, made while a.wav plays and b.wav waits, with the outcome expected of it.
struct casoagora {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* titulo;
  std::string nome;
  bool mudo;
  nomes_t esperados;  // every clip started, in order
  bool caladologo;    // right after falaragora returns
};

// gtest finds this overload through the type's namespace and prints the title in place of the raw
// bytes of the struct.
void PrintTo(const casoagora& c, std::ostream* os) { *os << c.titulo; }

class agora : public fila, public ::testing::WithParamInterface<casoagora> {};

TEST_P(agora, DropsAndCutsOnlyWhenItActs) {
  const auto& c = GetParam();
  // a.wav is long enough to be still playing when falaragora is called, so a cut can be told from
  // a natural end.
  clipes({{"a.wav", 300}, {"b.wav", 20}, {"c.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  mplib::mudo = c.mudo;
  mplib::falaragora(c.nome);
  EXPECT_EQ(mplib::calado(), c.caladologo);
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), c.esperados);
}

// a.wav is in every list because it started before the call. When falaragora acts with c.wav,
// b.wav is dropped and the starts are a, c; when it does nothing, b.wav follows and they are a, b.
INSTANTIATE_TEST_SUITE_P(
    fila, agora,
    ::testing::Values(
        casoagora{"EmptyNameSilences", "", false, {"a.wav"}, true},
        casoagora{"NameReplacesEverything", "c.wav", false, {"a.wav", "c.wav"}, false},
        casoagora{"MutedDoesNothing", "", true, {"a.wav", "b.wav"}, false},
        casoagora{"MutedWithNameDoesNothing", "c.wav", true, {"a.wav", "b.wav"}, false},
        casoagora{"MissingFileDoesNothing", "falta.wav", false, {"a.wav", "b.wav"}, false}),
    [](const auto& i) { return std::string(i.param.titulo); });

TEST_F(fila, FalaragoraCutsTheClipAtOnce) {
  // Two seconds long, so the silence checked below can only come from the cut.
  clipes({{"a.wav", 2000}});
  mplib::falar("a.wav");
  mplib::falaragora();
  EXPECT_FALSE(mplib::falando());
  EXPECT_TRUE(mplib::calado());
}

}  // namespace
}  // namespace testesom

// Stays outside testesom because gtest looks for PrintTo in the namespace of the printed type, and
// edicao is a global one.
void PrintTo(edicao e, std::ostream* os) { *os << (e == edicao::zumbar ? "zumbar" : "zumbarino"); }

namespace testesom {
namespace {

class edicoes : public fila, public ::testing::WithParamInterface<edicao> {};

TEST_P(edicoes, CaladoRightAfterTheLastClipStarts) {
  mplib::defineedicao(GetParam());
  clipes({{"a.wav", 200}});
  mplib::falar("a.wav");
  EXPECT_TRUE(mplib::falando());
  // The earlier edition only looked at the queue.
  EXPECT_EQ(mplib::calado(), GetParam() == edicao::zumbarino);
  const auto t0 = relogio::now();
  mplib::esperacalado();
  // With zumbarino the empty queue already counts as silent, so esperacalado returns during the
  // 200 ms clip and esperafalando has to wait for the sound itself. With zumbar the first wait
  // covers the clip; 150 allows for time spent before t0.
  if (GetParam() == edicao::zumbarino) {
    EXPECT_LT(ms(relogio::now() - t0), 100);
    EXPECT_TRUE(mplib::falando());
    mplib::esperafalando();
  } else {
    EXPECT_GE(ms(relogio::now() - t0), 150);
  }
  EXPECT_FALSE(mplib::falando());
  EXPECT_TRUE(mplib::calado());
}

INSTANTIATE_TEST_SUITE_P(fila, edicoes, ::testing::Values(edicao::zumbar, edicao::zumbarino),
                         [](const auto& i) {
                           return std::string(i.param == edicao::zumbar ? "zumbar" : "zumbarino");
                         });

enum class qualespera { calado, falando, anima };

void PrintTo(qualespera q, std::ostream* os) {
  *os << (q == qualespera::calado    ? "esperacalado"
          : q == qualespera::falando ? "esperafalando"
                                     : "animaatecalado");
}

// Runs the same tests against the three blocking waits, which must agree on when they handle
// events and when they return.
class esperas : public fila, public ::testing::WithParamInterface<qualespera> {
 protected:
  void espera() {
    switch (GetParam()) {
      case qualespera::calado:
        mplib::esperacalado();
        break;
      case qualespera::falando:
        mplib::esperafalando();
        break;
      case qualespera::anima:
        // The empty step leaves only the waiting of animaatecalado to be tested.
        mplib::animaatecalado([] {});
        break;
    }
  }
};

TEST_P(esperas, ProcessEventsOnceBeforeTheFirstTest) {
  clipes({});
  bool rodou = false;
  // A queued call runs only when events are handled. Since the queue is silent, a wait that tested
  // for silence first would return with rodou still false.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { rodou = true; }, Qt::QueuedConnection);
  espera();
  EXPECT_TRUE(rodou);
}

TEST_P(esperas, ReturnAtOnceOnASilentQueue) {
  clipes({{"a.wav", 20}});
  mplib::falar("a.wav");
  // Lets the clip finish first, so the wait is measured on a queue that has been used, not on one
  // never created.
  mplib::esperacalado();
  const auto t0 = relogio::now();
  espera();
  // Less than one 50 ms tick, so the wait may not sleep before noticing the silence.
  EXPECT_LT(ms(relogio::now() - t0), 20);
}

TEST_P(esperas, LastAboutAsLongAsTheClip) {
  clipes({{"a.wav", 300}});
  const auto t0 = relogio::now();
  mplib::falar("a.wav");
  espera();
  EXPECT_GE(ms(relogio::now() - t0), 290);
  // The margin of 120 ms holds the tick that notices the end of the clip and some delay from the
  // machine.
  EXPECT_LE(ms(relogio::now() - t0), 300 + 120);
}

INSTANTIATE_TEST_SUITE_P(fila, esperas,
                         ::testing::Values(qualespera::calado, qualespera::falando,
                                           qualespera::anima),
                         [](const auto& i) {
                           switch (i.param) {
                             case qualespera::calado:
                               return std::string("esperacalado");
                             case qualespera::falando:
                               return std::string("esperafalando");
                             default:
                               return std::string("animaatecalado");
                           }
                         });

TEST_F(fila, HandlersRunInsideTheWaitAndWhatTheyQueueIsWaitedFor) {
  clipes({{"a.wav", 150}, {"c.wav", 100}});
  mplib::falar("a.wav");
  // Can only fire inside the wait, about 50 ms into a.wav. c.wav then follows a.wav, so the whole
  // lasts about 150 + 100 = 250 ms, and the check below allows 10 ms less.
  QTimer::singleShot(50, [] { mplib::falar("c.wav"); });
  const auto t0 = relogio::now();
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), (nomes_t{"a.wav", "c.wav"}));
  EXPECT_GE(ms(relogio::now() - t0), 240);
}

TEST_F(fila, ScatterRunsAtMostOnePassPerTick) {
  clipes({{"dom1.wav", 500}});
  mplib::falarsempre("dom1.wav");
  int passos = 0;
  const auto t0 = relogio::now();
  mplib::animaatecalado([&] {
    ++passos;
    // Like the repaint a moved tile asks for, this wakes the wait's sleep at once.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  const auto decorrido = ms(relogio::now() - t0);
  EXPECT_GE(decorrido, 490);
  EXPECT_GE(passos, 5);
  // After 500 ms this allows 500 / 50 + 2 = 12 passes. Without a limit per tick, the event each
  // pass posts would wake the loop again at once and the count would run far higher.
  EXPECT_LE(passos, decorrido / 50 + 2);
}

TEST_F(fila, ReiniciaBringsBackTheStateAtStart) {
  clipes({{"a.wav", 500}});
  mplib::defineedicao(edicao::zumbarino);
  mplib::falar("a.wav");
  // Set after falar, which would have cleared it on creating the queue. Edition, queue, journal
  // and flag are now all away from their starting values, so each check below means something.
  mplib::mudo = true;
  mplib::reinicia();
  EXPECT_FALSE(mplib::mudo);
  EXPECT_EQ(mplib::edicaoatual(), edicao::zumbar);
  EXPECT_TRUE(mplib::diario().empty());
  EXPECT_TRUE(mplib::calado());
  EXPECT_FALSE(mplib::falando());
}

TEST_F(fila, LimpadiarioForgetsTheJournalOnly) {
  clipes({{"a.wav", 200}, {"b.wav", 20}});
  mplib::falar("a.wav");
  mplib::falar("b.wav");
  // b.wav is queued but not yet started here, so its start is the only thing the emptied journal
  // records afterwards, and the queue itself must be untouched.
  mplib::limpadiario();
  mplib::esperacalado();
  EXPECT_EQ(mplib::iniciados(), nomes_t{"b.wav"});
  EXPECT_TRUE(mplib::enfileirados().empty());
}

}  // namespace
}  // namespace testesom
