// The server's epoll event loop: timers, sockets and wake-ups as Qt's own loop gives them.
// Every test of this program runs on it (see aplicacao); these look at its edges.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cliente.h"
#include "laco.h"

namespace {

struct par {
  int fd[2] = {-1, -1};
  par() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd), 0); }
  ~par() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void fecha(int i) {
    ::close(fd[i]);
    fd[i] = -1;
  }
  void escreve(int i) { EXPECT_EQ(::write(fd[i], "x", 1), 1); }
  void esvazia(int i) {
    char b[64];
    while (::read(fd[i], b, sizeof b) > 0) {
    }
  }
};

TEST(Laco, IsTheLoopOfThisThread) {
  teste::aplicacao();
  EXPECT_NE(dynamic_cast<servidor::laco*>(QAbstractEventDispatcher::instance()), nullptr);
}

TEST(Laco, TimersFireInTheirOrderAndStopWhenStopped) {
  teste::aplicacao();
  std::vector<int> ordem;
  QTimer longo, curto, parado;
  longo.setSingleShot(true);
  curto.setSingleShot(true);
  QObject::connect(&longo, &QTimer::timeout, [&] { ordem.push_back(60); });
  QObject::connect(&curto, &QTimer::timeout, [&] { ordem.push_back(10); });
  QObject::connect(&parado, &QTimer::timeout, [&] { ordem.push_back(-1); });
  QElapsedTimer t;
  t.start();
  longo.start(60);
  curto.start(10);
  parado.start(20);
  EXPECT_GT(parado.remainingTime(), 0);
  EXPECT_LE(parado.remainingTime(), 20);
  parado.stop();
  ASSERT_TRUE(teste::ate([&] { return ordem.size() == 2; }, 5000));
  EXPECT_GE(t.elapsed(), 60);
  EXPECT_EQ(ordem, (std::vector<int>{10, 60}));
  teste::ate([] { return false; }, 50);
  EXPECT_EQ(ordem.size(), 2u) << "a stopped or single-shot timer fired";

  // A repeating timer keeps its pace; one stopped from its own handler fires no more.
  int vezes = 0;
  QTimer repete;
  QObject::connect(&repete, &QTimer::timeout, [&] {
    if (++vezes == 5) repete.stop();
  });
  t.restart();
  repete.start(10);
  ASSERT_TRUE(teste::ate([&] { return vezes == 5; }, 5000));
  EXPECT_GE(t.elapsed(), 50);
  teste::ate([] { return false; }, 40);
  EXPECT_EQ(vezes, 5);
}

TEST(Laco, ANotifierHearsItsSocketOnlyWhileOn) {
  teste::aplicacao();
  par p;
  QSocketNotifier leitor(p.fd[0], QSocketNotifier::Read);
  int lidas = 0;
  QObject::connect(&leitor, &QSocketNotifier::activated, [&] {
    ++lidas;
    p.esvazia(0);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(lidas, 0);
  p.escreve(1);
  ASSERT_TRUE(teste::ate([&] { return lidas == 1; }, 5000));
  leitor.setEnabled(false);
  p.escreve(1);
  teste::ate([] { return false; }, 30);
  EXPECT_EQ(lidas, 1);
  // Switched off and on within one pass, as a socket does around a write: still heard.
  leitor.setEnabled(true);
  leitor.setEnabled(false);
  leitor.setEnabled(true);
  ASSERT_TRUE(teste::ate([&] { return lidas == 2; }, 5000));

  // A writer fires while the socket can take more, and the far end's close wakes the reader.
  QSocketNotifier escritor(p.fd[0], QSocketNotifier::Write);
  int escritas = 0;
  QObject::connect(&escritor, &QSocketNotifier::activated, [&] {
    ++escritas;
    escritor.setEnabled(false);
  });
  ASSERT_TRUE(teste::ate([&] { return escritas == 1; }, 5000));
  p.fecha(1);
  ASSERT_TRUE(teste::ate([&] { return lidas >= 3; }, 5000));
}

// A socket closed and its number given at once to a new one, with no pass of the loop between:
// the new socket must be heard, though the loop had the old one with the same number.
TEST(Laco, ANewSocketWithAClosedOnesNumberIsHeard) {
  teste::aplicacao();
  auto velho = std::make_unique<par>();
  auto n = std::make_unique<QSocketNotifier>(velho->fd[0], QSocketNotifier::Read);
  QCoreApplication::processEvents();  // the kernel now watches the old socket
  const int numero = velho->fd[0];
  n.reset();
  velho->fecha(0);
  par novo;
  ASSERT_EQ(novo.fd[0], numero) << "the system did not give the number again";
  QSocketNotifier leitor(novo.fd[0], QSocketNotifier::Read);
  int lidas = 0;
  QObject::connect(&leitor, &QSocketNotifier::activated, [&] {
    ++lidas;
    novo.esvazia(0);
  });
  novo.escreve(1);
  EXPECT_TRUE(teste::ate([&] { return lidas == 1; }, 2000));
}

// One notifier's handler deletes another that is ready in the same pass: it is not called.
TEST(Laco, ANotifierDeletedInThePassIsNotCalled) {
  teste::aplicacao();
  par a, b;
  auto na = std::make_unique<QSocketNotifier>(a.fd[0], QSocketNotifier::Read);
  auto nb = std::make_unique<QSocketNotifier>(b.fd[0], QSocketNotifier::Read);
  int chamadas = 0;
  QObject::connect(na.get(), &QSocketNotifier::activated, [&] {
    ++chamadas;
    a.esvazia(0);
    nb.reset();
  });
  QObject::connect(nb.get(), &QSocketNotifier::activated, [&] {
    ++chamadas;
    b.esvazia(0);
    na.reset();
  });
  a.escreve(1);
  b.escreve(1);
  ASSERT_TRUE(teste::ate([&] { return chamadas >= 1; }, 5000));
  teste::ate([] { return false; }, 30);
  EXPECT_EQ(chamadas, 1);
}

// Another thread's posted call reaches the loop while it waits in the kernel, at once.
TEST(Laco, AnotherThreadWakesTheLoop) {
  teste::aplicacao();
  QObject alvo;
  qint64 demora = -1;
  QElapsedTimer t;
  QEventLoop laco;
  QTimer::singleShot(5000, &laco, &QEventLoop::quit);
  std::thread outro([&] {
    QThread::msleep(50);
    t.start();
    QMetaObject::invokeMethod(
        &alvo,
        [&] {
          demora = t.elapsed();
          laco.quit();
        },
        Qt::QueuedConnection);
  });
  QElapsedTimer total;
  total.start();
  laco.exec();
  outro.join();
  ASSERT_GE(demora, 0) << "the posted call never ran";
  EXPECT_LT(demora, 500);
  EXPECT_LT(total.elapsed(), 1000) << "the loop did not end when told to";
}

}  // namespace
