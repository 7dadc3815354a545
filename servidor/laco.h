#pragma once
// An event loop on Linux's epoll for a thread that holds thousands of sockets. Qt's own loop on
// Unix hands the kernel every socket on every pass (poll) and scans them all again for the
// answer, so its cost grows with the connections held rather than with the ones that speak.
// Here the kernel keeps the set and reports only the sockets that are ready.
//
// Installed before the thread's first event (QCoreApplication::setEventDispatcher before the
// application exists, or QThread::setEventDispatcher before start); other threads keep Qt's.

#include <QAbstractEventDispatcher>

#include <atomic>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace servidor {

class laco final : public QAbstractEventDispatcher {
  Q_OBJECT
 public:
  explicit laco(QObject* parent = nullptr);
  ~laco() override;

  bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

  void registerSocketNotifier(QSocketNotifier* notifier) override;
  void unregisterSocketNotifier(QSocketNotifier* notifier) override;

  void registerTimer(int id, qint64 interval, Qt::TimerType type, QObject* object) override;
  bool unregisterTimer(int id) override;
  bool unregisterTimers(QObject* object) override;
  QList<TimerInfo> registeredTimers(QObject* object) const override;
  int remainingTime(int id) override;

  void wakeUp() override;
  void interrupt() override;

 private:
  // A descriptor's notifiers, by QSocketNotifier::Type, and what the kernel was last told.
  struct escuta {
    QSocketNotifier* n[3] = {nullptr, nullptr, nullptr};
    std::uint32_t nokernel = 0;
    bool sujo = false;     // its notifiers changed since the kernel was told
    bool semepoll = false;  // a descriptor epoll refuses (a plain file): always ready, as poll says
    bool usada = false;     // some notifier watches this descriptor
  };
  struct relogio {
    qint64 intervalo;  // ms
    Qt::TimerType tipo;
    QObject* objeto;
    qint64 prazo;  // ns on the steady clock
    bool disparando = false;
  };

  static std::uint32_t quer(const escuta& e);
  escuta* acha(int fd);
  escuta& poe(int fd);
  void conta(int fd, escuta& e);
  void acerta();
  int espera() const;
  int disparatimers();

  int epoll_ = -1;
  int acorda_ = -1;  // an eventfd that wakeUp writes to
  std::atomic<bool> acordado_{false};
  std::atomic<bool> interrompido_{false};
  // By descriptor number: the kernel gives the lowest free numbers, so this stays as long as the
  // most sockets held at once, and a look-up on every event is an index, not a hash.
  std::vector<escuta> fds_;
  std::vector<int> sujos_;
  std::vector<int> semepoll_;
  std::unordered_map<int, relogio> timers_;
  std::set<std::pair<qint64, int>> fila_;  // (prazo, id), the earliest first
};

}  // namespace servidor
