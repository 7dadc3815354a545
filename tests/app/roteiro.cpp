/*
 * Drives the Qt windows and reads back the sound journal. Waiting is done by pumping events in
 * this thread, so timers and windows keep working meanwhile. The journal helpers return lists that
 * the order check and the joiner take as input.
 */
#include "roteiro.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>

#include "mplib.h"
#include "pedradomino.h"
#include "pessdomino.h"
#include "udom2.h"

namespace roteiro {

namespace {

class semjanelas : public mplib::buscajanela {
 public:
  bool existe(const std::string&) override { return false; }
  void pedefechar(const std::string&) override {}
};

}  // namespace

void preparasom(edicao e, const std::string& marcador) {
  mplib::reinicia();
  mplib::defineedicao(e);
  mplib::usatocador(mplib::tocadorsemsom());
  mplib::embutidossemsom(true);
  mplib::defineleitor(std::make_unique<semjanelas>(), marcador);
}

bool ate(const std::function<bool()>& cond, int ms) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so even ms = 0 gets one check. A modal loop opened
  // by processEvents holds the timeout back until it ends.
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  return true;
}

bool ativa(QWidget* w) {
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

bool mesadedois(Tfrmjogo& j, const char* um, const char* dois) {
  j.dom->jogadores = 2;
  j.dom->jogador[1]->nome = um;
  j.dom->jogador[2]->nome = dois;
  j.show();
  return ativa(&j);
}

void tecla(QWidget* w, int key, Qt::KeyboardModifiers m) {
  // Looked up on each call, so a key follows whichever window has become active since the last
  // one.
  QWidget* alvo = QApplication::activeWindow() ? QApplication::activeWindow() : w->window();
  QTest::keyClick(alvo->windowHandle(), static_cast<Qt::Key>(key), m);
}

std::vector<std::string> ouvidos(std::size_t desde) {
  auto v = mplib::iniciados();
  // Past the end, begin() + desde would be undefined.
  if (desde >= v.size()) return {};
  return {v.begin() + static_cast<long>(desde), v.end()};
}

std::vector<std::string> enfileirados(std::size_t desde) {
  auto v = mplib::enfileirados();
  if (desde >= v.size()) return {};
  return {v.begin() + static_cast<long>(desde), v.end()};
}

bool perguntasoou() { return emordem(mplib::iniciados(), {"inic1.wav"}); }

bool emordem(const std::vector<std::string>& todos, const std::vector<std::string>& seq) {
  std::size_t i = 0;
  for (const auto& s : todos)
    if (i < seq.size() && s == seq[i]) ++i;
  return i == seq.size();
}

std::string junta(const std::vector<std::string>& v) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : " ") + s;
  return r;
}

}  // namespace roteiro
