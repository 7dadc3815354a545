/*
 * Reads a whole table from the Qt resources afresh on each call.
 */
#include "palavras.h"

#include <QFile>

namespace {

QByteArray le(const char* caminho) {
  QFile f(QString::fromLatin1(caminho));
  // To callers, a failed open looks like an empty table.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace

QByteArray tabelafalas() { return le(":/palavras/falas.tsv"); }
QByteArray tabelaescrita() { return le(":/palavras/escrita.tsv"); }
