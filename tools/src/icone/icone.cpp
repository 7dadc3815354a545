// The menu icon, drawn by the game's own tiles on the table's colour: two upright tiles, the
// double six that opens every round and a 3-5 beside it. Saved as PNG at 64 and 128 pixels.
//
// Usage: icone DIR   (writes DIR/64x64/zumbar.png and DIR/128x128/zumbar.png)

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cstdio>

#include "pedras.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icone DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  QWidget fundo;
  fundo.setFixedSize(64, 64);
  fundo.setAutoFillBackground(true);
  QPalette p = fundo.palette();
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Dark));
  fundo.setPalette(p);
  const struct { int left, a, b; } pedras[] = {{5, 6, 6}, {35, 3, 5}};
  for (const auto& d : pedras) {
    auto* t = new tpedradomino(&fundo);
    t->move(d.left, 3);
    t->setvertical(true);
    t->setaberta(true);
    t->desenhavertical(d.a, d.b);
  }
  const QImage imagem = fundo.grab().toImage();
  const QDir pasta(QString::fromLocal8Bit(argv[1]));
  for (int lado : {64, 128}) {
    const QString sub = QStringLiteral("%1x%1").arg(lado);
    if (!pasta.mkpath(sub)) return 1;
    // Whole pixels doubled, so the pips stay sharp.
    if (!imagem.scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::FastTransformation)
             .save(pasta.filePath(sub + "/zumbar.png")))
      return 1;
  }
  return 0;
}
