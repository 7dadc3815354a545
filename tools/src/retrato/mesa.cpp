#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <random>
#include <vector>

#include "mplib.h"
#include "pedradomino.h"
#include "pedrames.h"
#include "pedras.h"
#include "pessdomino.h"
#include "retrato.h"

namespace {

// Plays one legal tile from any seat: the table decides the side. False when nobody can play.
bool jogaqualquer(tdomino& d, std::mt19937& g) {
  std::vector<tpedradomino*> podem;
  for (tpedradomino* t : d.pedra) {
    if (t->dono < 1) continue;
    const bool serve = d.namesa == 0 ? t->valor1() == 6 && t->valor2() == 6
                                     : t->valor1() == d.ponta1 || t->valor2() == d.ponta1 ||
                                           t->valor1() == d.ponta2 || t->valor2() == d.ponta2;
    if (serve) podem.push_back(t);
  }
  if (podem.empty()) return false;
  d.jogapedra(podem[std::uniform_int_distribution<std::size_t>(0, podem.size() - 1)(g)], -1);
  return true;
}

// Both paths have turned their first corner (slot 3 of each stands upright, slot 4 runs on
// after it), with the human still holding tiles.
bool pronta(const tdomino& d) {
  return pedrames::ncasas1 >= 5 && pedrames::ncasas2 >= 5 && d.jogador[1]->npedras >= 2;
}

}  // namespace

bool retratamesa(const QString& pasta) {
  mplib::defineedicao(edicao::zumbar);
  for (std::uint32_t semente = 1; semente < 200; ++semente) {
    QWidget janela;
    janela.resize(632, 453);
    auto* d = new tdomino(&janela, edicao::zumbar);
    d->jogadores = 4;
    const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
    for (int s = 1; s <= 4; ++s) {
      d->jogador[s]->nome = nomes[s];
      d->jogador[s]->mostrapontos();
    }
    janela.show();
    janela.activateWindow();
    if (!QTest::qWaitForWindowActive(&janela)) return false;

    tdomino::sementefixa(semente);
    d->embaralha();
    d->distribui();
    std::mt19937 g(semente);
    // Stop as soon as the picture shows what it must, so the human keeps a hand to focus.
    while (!pronta(*d) && jogaqualquer(*d, g)) {
    }
    if (!pronta(*d) || !d->confere().empty()) continue;

    for (tpedradomino* t : d->pedra) t->Mute = true;
    d->suavez = true;
    d->jogador[1]->pedra(1)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage imagem = d->grab().toImage();
    tdomino::sementefixa(std::nullopt);
    // 630 x 430 pixels of the table, times the scale of the screen.
    return imagem.deviceIndependentSize() == QSizeF(630, 430) &&
           imagem.save(QDir(pasta).filePath("mesa.png"));
  }
  tdomino::sementefixa(std::nullopt);
  return false;
}
