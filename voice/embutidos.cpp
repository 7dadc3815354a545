#include "embutidos.h"

#include <QFile>

const QStringList& nomesembutidos() {
  static const QStringList nomes{"DOM5", "P0", "P1", "P2", "P3", "P4", "P5", "P6", "PE"};
  return nomes;
}

QByteArray embutido(const QString& nome) {
  // Only the nine names reach the resource path, so a name such as "../x" or "p0.wav/.."
  // cannot open anything else that the program carries.
  const QString maiusc = nome.toUpper();
  if (!nomesembutidos().contains(maiusc)) return {};
  QFile f(QStringLiteral(":/embutidos/") + maiusc.toLower() + QStringLiteral(".wav"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}
