#include "guarda.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <optional>

#include "mplib.h"

namespace {

using relogio = std::chrono::steady_clock;

long long agorams() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(relogio::now().time_since_epoch())
      .count();
}

// How far Qt's key timestamps lie behind the steady clock. A key is seen at least as late as it
// was typed, so the smallest gap seen is the closest to the true one.
std::optional<long long> desvio;

void aprende(const QKeyEvent* k) {
  if (k->timestamp() == 0) return;
  const long long d = agorams() - static_cast<long long>(k->timestamp());
  if (!desvio || d < *desvio) desvio = d;
}

}  // namespace

tguarda::tguarda(QWidget* janela) : QObject(janela), janela_(janela) {
  qApp->installEventFilter(this);
}

tguarda::~tguarda() { qApp->removeEventFilter(this); }

relogio::time_point tguarda::quando(unsigned long long ts) {
  // A key sent with no time of its own is taken as typed now.
  if (ts == 0 || !desvio) return relogio::now();
  return relogio::time_point(std::chrono::milliseconds(static_cast<long long>(ts) + *desvio));
}

void tguarda::arma(unsigned long desde, QWidget* escopo) {
  armado_ = true;
  pergunta_ = mplib::ultimonumero() > desde ? desde + 1 : 0;
  armadoem_ = relogio::now();
  escopo_ = escopo;
  aceitas_.clear();
}

void tguarda::desarma() {
  armado_ = false;
  aceitas_.clear();
}

// Keys reach the window's QWindow once, before any control sees them; they are judged there.
bool tguarda::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
  if (alvo->isWidgetType() || !alvo->isWindowType()) return false;
  aprende(static_cast<QKeyEvent*>(e));
  if (!armado_ || alvo != janela_->windowHandle()) return false;
  if (escopo_) {
    const QWidget* f = janela_->focusWidget();
    if (!f || (f != escopo_ && !escopo_->isAncestorOf(f))) return false;
  }
  return !deixa(e);
}

bool tguarda::deixa(QEvent* e) {
  auto* k = static_cast<QKeyEvent*>(e);
  if (e->type() == QEvent::KeyRelease) {
    if (k->isAutoRepeat()) return aceitas_.count(k->key()) != 0;
    return aceitas_.erase(k->key()) != 0;
  }
  relogio::time_point inicio = armadoem_;
  if (pergunta_ != 0) {
    relogio::time_point comecou;
    if (!mplib::jacomecou(pergunta_, comecou)) return false;
    inicio = std::max(inicio, comecou);
  }
  if (k->isAutoRepeat()) return aceitas_.count(k->key()) != 0;
  // Timestamps count whole milliseconds; one or two of them are no one's typing ahead.
  if (quando(k->timestamp()) + std::chrono::milliseconds(2) < inicio) return false;
  aceitas_.insert(k->key());
  return true;
}
