// The waits for the voice. They run handlers re-entrantly (keys, clicks, ticks), so the
// callers' own flags keep a second move out; they sleep between events instead of spinning.

#include <QCoreApplication>
#include <QEventLoop>
#include <thread>

#include "interno.h"
#include "mplib.h"

namespace mplib {

namespace {

// The first round of every wait only handles what is pending, so a wait on a silent queue costs
// nothing. Later rounds sleep until the next event: the queue's 50 ms timer runs for the rest of
// the process once anything was queued, so the sleep always ends. Where no running timer could
// wake it (no application object yet), the wait naps briefly and ticks the queue itself.
void processa(bool primeira) {
  const bool app = QCoreApplication::instance() != nullptr;
  if (app && interno::timerativo()) {
    QCoreApplication::processEvents(
        primeira ? QEventLoop::AllEvents : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return;
  }
  if (app) QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!primeira) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    interno::avancasemtimer();
  }
}

}  // namespace

void esperacalado() {
  bool primeira = true;
  do {
    processa(primeira);
    primeira = false;
  } while (!calado());
}

void esperafalando() {
  bool primeira = true;
  do {
    processa(primeira);
    primeira = false;
  } while (falando());
}

namespace {

// A pass of the scatter may post its own repaints, which would wake the sleep at once; waiting
// for the next tick keeps the animation to one pass per tick instead of a busy loop.
void anima(const std::function<void()>& passo, bool (*continua)()) {
  bool primeira = true;
  do {
    if (passo) passo();
    const unsigned long tique = interno::tiques();
    processa(primeira);
    if (!primeira)
      while (continua() && interno::tiques() == tique) processa(false);
    primeira = false;
  } while (continua());
}

bool naocalado() { return !calado(); }

}  // namespace

void animaatecalado(const std::function<void()>& passo) { anima(passo, naocalado); }

void animaenquantofala(const std::function<void()>& passo) { anima(passo, falando); }

}  // namespace mplib
