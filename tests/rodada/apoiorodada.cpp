/*
 * Puts a real, active domino table under test control: it seats the players, sets the score, finds
 * tiles and makes seat 1's move through the keyboard focus. The fixture resets the sound player
 * around each test, which builds its table in d, moves with jogaquieto and reads the queued clips
 * with ouve.
 */
#include "apoiorodada.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

#include "escolha.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

namespace rodadateste {

std::unique_ptr<tdomino> mesaativa(edicao e, const std::vector<std::string>& nomes) {
  auto d = std::make_unique<tdomino>(nullptr, e);
  d->jogadores = static_cast<int>(nomes.size());
  for (int s = 1; s <= d->jogadores; ++s) d->jogador[s]->nome = nomes[s - 1];
  d->show();
  d->activateWindow();
  if (!QTest::qWaitForWindowActive(d.get()))
    throw std::runtime_error("the table never became active");
  return d;
}

void pontua(tdomino& d, const std::vector<int>& pontos) {
  // Pairing counts only with four seats. On failure the ASSERT leaves just this function, so the
  // caller carries on with the old score.
  const auto m = tdomino::partidacom(d.jogadores, d.duplas && d.jogadores == 4, pontos);
  ASSERT_TRUE(m.has_value()) << "the rules cannot reach these points";
  d.setpartida(*m);
}

tpedradomino* pedrade(const tdomino& d, const std::string& texto) {
  const auto v = escolha::lemao(texto);
  if (v.size() != 1) throw std::invalid_argument("one tile expected: " + texto);
  for (tpedradomino* t : d.pedra) {
    // Both orders are compared, so "3-5" and "5-3" find the same tile.
    if ((t->valor1() == v[0].v1 && t->valor2() == v[0].v2) ||
        (t->valor1() == v[0].v2 && t->valor2() == v[0].v1))
      return t;
  }
  throw std::invalid_argument("no such tile: " + texto);
}

void focaquieto(tpedradomino* t) {
  const bool aberta = t->aberta();
  t->setaberta(false);
  t->setFocus(Qt::OtherFocusReason);
  t->setaberta(aberta);
}

void jogaquieto(tdomino& d, tpedradomino* t, int ponta) {
  tpessdomino* h = d.jogador[1];
  std::vector<tpedradomino*> mao;
  // Copied before the move, because the hand can change during it.
  for (int k = 0; k < h->npedras; ++k) mao.push_back(h->pedra(k));
  for (tpedradomino* p : mao) p->setaberta(false);
  if (t != nullptr) {
    t->setFocus(Qt::OtherFocusReason);
  } else {
    tirafoco();
  }
  d.jogahumano(ponta);
  // Nothing keeps the focus afterwards, so every move of a test starts from the same state.
  tirafoco();
  // Only tiles seat 1 still owns are turned up again.
  for (tpedradomino* p : mao)
    if (p->dono == 1) p->setaberta(true);
}

void tirafoco() {
  if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
}

frase fila() { return mplib::enfileirados(); }

void mesaedicao::SetUp() {
  mplib::reinicia();
  mplib::defineedicao(GetParam());
  mplib::usatocador(mplib::tocadorsemsom());
  clipes = std::make_unique<apoio::pastaclipes>(1);
}

void mesaedicao::TearDown() {
  // The table goes first, while the player and the clip folder still exist.
  d.reset();
  mplib::reinicia();
  clipes.reset();
}

frase mesaedicao::ouve() {
  mplib::esperacalado();
  const frase f = mplib::enfileirados();
  mplib::limpadiario();
  return f;
}

}  // namespace rodadateste
