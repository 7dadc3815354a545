/*
 * Runs a Qt thread's events from one epoll set, one eventfd and a sorted queue of timers.
 * Switching a notifier on only marks its descriptor as changed; processEvents delivers posted
 * events, tells the kernel about the marked descriptors, waits no longer than the earliest timer
 * allows, then calls the ready notifiers and the due timers. timers_ finds a timer by its id and
 * fila_ holds the same timers by due time, so the two must change together. wakeUp and interrupt
 * touch nothing but atomics and the eventfd, which lets another thread call them.
 */
#include "laco.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace servidor {

namespace {

constexpr qint64 ms = 1'000'000;  // ns

qint64 agora() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int lido = QSocketNotifier::Read;
constexpr int escrito = QSocketNotifier::Write;
constexpr int excecao = QSocketNotifier::Exception;

}  // namespace

laco::laco(QObject* parent) : QAbstractEventDispatcher(parent) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  acorda_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || acorda_ < 0) qFatal("laco: cannot make an epoll set: %s", std::strerror(errno));
  epoll_event ev{};
  ev.events = EPOLLIN;
  // The kernel hands this value back with the event, which is how processEvents tells a wake-up
  // from a socket.
  ev.data.fd = acorda_;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, acorda_, &ev) < 0)
    qFatal("laco: cannot watch its own wake-up: %s", std::strerror(errno));
}

laco::~laco() {
  ::close(acorda_);
  ::close(epoll_);
}

// Zero means no notifier is left, which unregisterSocketNotifier takes as the sign to drop the
// descriptor.
std::uint32_t laco::quer(const escuta& e) {
  std::uint32_t m = 0;
  if (e.n[lido]) m |= EPOLLIN;
  if (e.n[escrito]) m |= EPOLLOUT;
  if (e.n[excecao]) m |= EPOLLPRI;
  return m;
}

laco::escuta* laco::acha(int fd) {
  if (fd < 0 || static_cast<size_t>(fd) >= fds_.size() || !fds_[static_cast<size_t>(fd)].usada)
    return nullptr;
  return &fds_[static_cast<size_t>(fd)];
}

// Growing fds_ moves its elements, so a reference from here or a pointer from acha holds only
// until the next poe.
laco::escuta& laco::poe(int fd) {
  if (static_cast<size_t>(fd) >= fds_.size()) fds_.resize(static_cast<size_t>(fd) + 1);
  escuta& e = fds_[static_cast<size_t>(fd)];
  e.usada = true;
  return e;
}

void laco::registerSocketNotifier(QSocketNotifier* n) {
  const int fd = static_cast<int>(n->socket());
  if (fd < 0) return;
  escuta& e = poe(fd);
  e.n[n->type()] = n;
  // The kernel is told before the next wait, so a notifier switched on and off in one pass (a
  // socket that writes at once what it was given) costs no call at all.
  if (!e.sujo) {
    e.sujo = true;
    sujos_.push_back(fd);
  }
}

void laco::unregisterSocketNotifier(QSocketNotifier* n) {
  const int fd = static_cast<int>(n->socket());
  escuta* i = acha(fd);
  // A notifier that no longer holds its slot changes nothing, so a late removal cannot drop its
  // successor.
  if (!i || i->n[n->type()] != n) return;
  escuta& e = *i;
  e.n[n->type()] = nullptr;
  if (quer(e) == 0) {
    // The descriptor may be closed and its number given to a new socket before the next wait:
    // the kernel forgets it now, and so does this loop.
    if (e.semepoll)
      semepoll_.erase(std::remove(semepoll_.begin(), semepoll_.end(), fd), semepoll_.end());
    else if (e.nokernel)
      epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    // The number may still stand in sujos_; with sujo cleared here, acerta passes over it.
    e = escuta{};
    return;
  }
  if (!e.sujo) {
    e.sujo = true;
    sujos_.push_back(fd);
  }
}

void laco::conta(int fd, escuta& e) {
  const std::uint32_t m = quer(e);
  // Equal masks cost no system call: a write notifier switched on and off between two waits leaves
  // the mask at EPOLLIN on both sides.
  if (e.semepoll || m == e.nokernel) return;
  epoll_event ev{};
  ev.events = m;
  ev.data.fd = fd;
  int r = epoll_ctl(epoll_, e.nokernel ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev);
  // A number closed and given again behind this loop's back: the kernel knows better.
  if (r < 0 && errno == EEXIST) r = epoll_ctl(epoll_, EPOLL_CTL_MOD, fd, &ev);
  else if (r < 0 && errno == ENOENT) r = epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
  if (r < 0 && errno == EPERM) {
    e.semepoll = true;
    semepoll_.push_back(fd);
    return;
  }
  if (r < 0) {
    qWarning("laco: cannot watch descriptor %d: %s", fd, std::strerror(errno));
    return;
  }
  e.nokernel = m;
}

void laco::acerta() {
  for (int fd : sujos_) {
    escuta* e = acha(fd);
    // A descriptor dropped since it was marked is no longer found, and one listed twice is
    // unmarked after its first turn.
    if (!e || !e->sujo) continue;
    e->sujo = false;
    conta(fd, *e);
  }
  sujos_.clear();
}

// The timeout for epoll_wait: -1, no limit, without timers, and 0 when one is due. It rounds up,
// so 1,200,000 ns left gives 2 ms; 1 ms would end the wait with nothing due yet.
int laco::espera() const {
  if (fila_.empty()) return -1;
  const qint64 falta = fila_.begin()->first - agora();
  if (falta <= 0) return 0;
  return static_cast<int>(std::min<qint64>(INT_MAX, (falta + ms - 1) / ms));
}

bool laco::processEvents(QEventLoop::ProcessEventsFlags flags) {
  interrompido_.store(false);
  emit awake();
  // Cleared before the posted events run: one posted after this wakes the wait below.
  acordado_.store(false);
  QCoreApplication::sendPostedEvents();

  const bool notificadores = !(flags & QEventLoop::ExcludeSocketNotifiers);
  const bool comtimers = !(flags & QEventLoop::X11ExcludeTimers);
  const bool podeesperar =
      (flags & QEventLoop::WaitForMoreEvents) && !interrompido_.load() && semepoll_.empty();
  if (podeesperar) emit aboutToBlock();
  if (interrompido_.load()) return false;

  acerta();
  const int prazo = podeesperar ? (comtimers ? espera() : -1) : 0;
  epoll_event evs[1024];
  const int n = epoll_wait(epoll_, evs, 1024, prazo);

  int feitos = 0;
  struct pendente {
    int fd;
    int tipo;
    QSocketNotifier* n;
  };
  // Gathered first and called afterwards: a handler may add or drop notifiers, which changes fds_
  // and semepoll_ in the middle of reading them.
  std::vector<pendente> pendentes;
  pendentes.reserve(static_cast<size_t>(std::max(n, 0)) + semepoll_.size() * 2);
  for (int k = 0; k < n; ++k) {
    const int fd = evs[k].data.fd;
    const std::uint32_t r = evs[k].events;
    if (fd == acorda_) {
      // Reading sets the eventfd's counter back to zero; left unread, it would end every following
      // wait at once.
      std::uint64_t v;
      [[maybe_unused]] const ssize_t lidos = ::read(acorda_, &v, sizeof v);
      ++feitos;
      continue;
    }
    // The set is level-triggered, so a socket passed over here is reported again by a later pass
    // while it stays ready.
    if (!notificadores) continue;
    const escuta* i = acha(fd);
    if (!i) continue;
    const escuta& e = *i;
    // As poll reports them to Qt's own loop: a hang-up or an error wakes every kind.
    if ((r & (EPOLLIN | EPOLLHUP | EPOLLERR)) && e.n[lido]) pendentes.push_back({fd, lido, e.n[lido]});
    if ((r & (EPOLLOUT | EPOLLHUP | EPOLLERR)) && e.n[escrito])
      pendentes.push_back({fd, escrito, e.n[escrito]});
    if ((r & (EPOLLPRI | EPOLLHUP | EPOLLERR)) && e.n[excecao])
      pendentes.push_back({fd, excecao, e.n[excecao]});
  }
  if (notificadores)
    for (int fd : semepoll_) {
      const escuta& e = fds_[static_cast<size_t>(fd)];
      for (int t = 0; t < 3; ++t)
        if (e.n[t]) pendentes.push_back({fd, t, e.n[t]});
    }
  for (const pendente& p : pendentes) {
    // A notifier switched off or deleted by an earlier one in this pass is skipped.
    const escuta* i = acha(p.fd);
    if (!i || i->n[p.tipo] != p.n) continue;
    QEvent ev(QEvent::SockAct);
    QCoreApplication::sendEvent(p.n, &ev);
    ++feitos;
  }
  if (comtimers) feitos += disparatimers();
  return feitos > 0;
}

int laco::disparatimers() {
  if (fila_.empty() || fila_.begin()->first > agora()) return 0;
  const qint64 t = agora();
  // Only the timers due now: one started by a timer's handler waits for the next pass.
  std::vector<int> devidos;
  for (auto i = fila_.begin(); i != fila_.end() && i->first <= t; ++i) devidos.push_back(i->second);
  int feitos = 0;
  for (int id : devidos) {
    auto i = timers_.find(id);
    // An earlier handler of this pass may have stopped or restarted this timer. A handler that
    // runs an event loop of its own comes back here with disparando still set, which keeps a timer
    // from firing inside itself.
    if (i == timers_.end() || i->second.disparando || i->second.prazo > t) continue;
    relogio& r = i->second;
    // The due time is part of the key in fila_, so the entry goes out before prazo changes and
    // comes back after.
    fila_.erase({r.prazo, id});
    // Counted from the planned time, not from now, so small delays do not add up. With a 20 ms
    // interval due at 100, firing at 105 gives 120. Firing at 150 would also give 120, already
    // past, so it becomes 170 and the missed shots are not made up.
    r.prazo += r.intervalo * ms;
    if (r.prazo <= t) r.prazo = t + r.intervalo * ms;
    fila_.insert({r.prazo, id});
    r.disparando = true;
    QTimerEvent ev(id);
    QCoreApplication::sendEvent(r.objeto, &ev);
    ++feitos;
    // The handler may have stopped it, or a new timer may have its number now.
    if (auto j = timers_.find(id); j != timers_.end()) j->second.disparando = false;
  }
  return feitos;
}

void laco::registerTimer(int id, qint64 interval, Qt::TimerType type, QObject* object) {
  // An id registered again replaces its timer; emplace alone would keep the old one while fila_
  // gained a second entry.
  unregisterTimer(id);
  const relogio r{interval, type, object, agora() + interval * ms};
  timers_.emplace(id, r);
  fila_.insert({r.prazo, id});
}

bool laco::unregisterTimer(int id) {
  const auto i = timers_.find(id);
  if (i == timers_.end()) return false;
  fila_.erase({i->second.prazo, id});
  timers_.erase(i);
  return true;
}

bool laco::unregisterTimers(QObject* object) {
  bool algum = false;
  for (auto i = timers_.begin(); i != timers_.end();) {
    if (i->second.objeto == object) {
      fila_.erase({i->second.prazo, i->first});
      i = timers_.erase(i);
      algum = true;
    } else {
      ++i;
    }
  }
  return algum;
}

QList<QAbstractEventDispatcher::TimerInfo> laco::registeredTimers(QObject* object) const {
  QList<TimerInfo> v;
  for (const auto& [id, r] : timers_)
    if (r.objeto == object) v.append(TimerInfo(id, static_cast<int>(r.intervalo), r.tipo));
  return v;
}

int laco::remainingTime(int id) {
  const auto i = timers_.find(id);
  if (i == timers_.end()) return -1;
  const qint64 falta = i->second.prazo - agora();
  return falta <= 0 ? 0 : static_cast<int>(std::min<qint64>(INT_MAX, (falta + ms - 1) / ms));
}

void laco::wakeUp() {
  // Only the first call since processEvents last cleared acordado_ writes, so a burst of wake-ups
  // costs one system call.
  if (acordado_.exchange(true)) return;
  const std::uint64_t um = 1;
  [[maybe_unused]] const ssize_t escritos = ::write(acorda_, &um, sizeof um);
}

void laco::interrupt() {
  interrompido_.store(true);
  wakeUp();
}

}  // namespace servidor
