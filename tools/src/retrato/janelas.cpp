// The pictures of the windows: the selection window, the game window mid-round with the human
// to move, the play-again window over a finished match and the scoreboard.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "lista.h"
#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "retrato.h"
#include "udom.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

namespace {

bool salva(QWidget* w, const QString& pasta, const char* nome) {
  QCoreApplication::processEvents();
  return w->grab().toImage().save(QDir(pasta).filePath(QString::fromLatin1(nome)));
}

bool ativa(QWidget* w) {
  w->show();
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

// The game window with its two small windows, as the program wires them.
struct jogo {
  TForm2 f2{edicao::zumbar};
  TForm3 f3;
  Tfrmjogo j{edicao::zumbar};

  explicit jogo(int jogadores) {
    j.Form2 = &f2;
    j.Form3 = &f3;
    f3.volta = &j;
    j.Tag = 1;  // the match is started by hand below
    j.dom->jogadores = jogadores;
    const char* nomes[] = {"", "bambu", "dardo", "jabuti", "pipoca"};
    for (int s = 1; s <= jogadores; ++s) j.dom->jogador[s]->nome = nomes[s];
    for (tpedradomino* t : j.dom->pedra) t->Mute = true;  // only the click on focus
  }

  // The first tile of the hand that fits an end, else the first tile (a pass).
  tpedradomino* escolhe() {
    tpessdomino* h = j.dom->jogador[1];
    for (int k = 0; k < h->npedras; ++k)
      if (tpedradomino* t = h->pedra(k))
        for (int v : {j.dom->ponta1, j.dom->ponta2})
          if (t->valor1() == v || t->valor2() == v) return t;
    return h->pedra(0);
  }

  // One human move as the Enter key makes it, on the end the table picks.
  void joga() {
    if (tpedradomino* t = escolhe()) t->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    j.dom->jogahumano(-1);
    j.dom->jogamaquinas();
    if (!j.dom->fimdepartida) j.dom->jogador[1]->focamao();
  }
};

}  // namespace

bool retratoselecao(const QString& pasta) {
  ambiente amb;
  TForm1 f(edicao::zumbar, std::move(amb));
  if (!ativa(&f)) return false;
  QTest::qWait(20);  // the first activation asks the number of players
  f.reinicia();
  f.lstnum->seleciona(1);
  f.lstnumDblClick();
  f.lstjog->seleciona(3);
  return salva(&f, pasta, "selecao.png");
}

bool retratojogo(const QString& pasta) {
  tdomino::sementefixa(7);
  jogo g(3);
  if (!ativa(&g.j)) return false;
  g.j.dom->novapartida();
  for (int i = 0; i < 4 && !g.j.dom->fimdepartida && g.j.dom->jogador[1]->npedras > 2; ++i)
    g.joga();
  g.j.dom->jogador[1]->focamao();
  QTest::keyClick(g.j.windowHandle(), Qt::Key_Tab);
  QTest::keyClick(g.j.windowHandle(), Qt::Key_Tab);
  const bool ok = salva(&g.j, pasta, "jogo.png");
  tdomino::sementefixa(std::nullopt);
  return ok;
}

bool retratofim(const QString& pasta) {
  tdomino::sementefixa(11);
  jogo g(2);
  if (!ativa(&g.j)) return false;
  g.j.dom->novapartida();
  bool ok = false;
  // The play-again window is modal: it is pictured from inside its own loop, over the game
  // window where it stands on the screen, and answered "NÃO".
  QTimer espia;
  QObject::connect(&espia, &QTimer::timeout, [&] {
    if (!g.f2.isVisible()) return;
    espia.stop();
    QCoreApplication::processEvents();
    // Both client areas where they stand on the screen, on a canvas that holds them both.
    const QRect jr = g.j.geometry(), fr = g.f2.geometry(), tudo = jr.united(fr);
    // At the screen's scale, so that a larger scale keeps its detail.
    const qreal escala = g.j.devicePixelRatioF();
    QImage fundo(tudo.size() * escala, QImage::Format_RGB32);
    fundo.setDevicePixelRatio(escala);
    fundo.fill(QColor(0x40, 0x40, 0x40));
    QPainter p(&fundo);
    p.drawImage(jr.topLeft() - tudo.topLeft(), g.j.grab().toImage());
    p.drawImage(fr.topLeft() - tudo.topLeft(), g.f2.grab().toImage());
    p.end();
    ok = fundo.save(QDir(pasta).filePath("fim.png"));
    g.f2.done(2);
  });
  espia.start(10);
  for (int i = 0; i < 400 && !g.j.dom->fimdepartida; ++i) g.joga();
  QTest::qWait(20);
  tdomino::sementefixa(std::nullopt);
  return ok;
}

bool retratoplacar(const QString& pasta) {
  tdomino::sementefixa(5);
  jogo g(4);
  if (!ativa(&g.j)) return false;
  g.j.dom->novapartida();
  // Play until the log holds a few rounds.
  for (int i = 0; i < 400 && !g.j.dom->fimdepartida && g.j.dom->placar.size() < 4; ++i) g.joga();
  g.j.cmdscoreClick();
  if (!QTest::qWaitForWindowActive(&g.f3)) return false;
  const bool ok = salva(&g.f3, pasta, "placar.png");
  tdomino::sementefixa(std::nullopt);
  return ok;
}
