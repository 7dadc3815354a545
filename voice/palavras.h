#pragma once
// The two tables of words that the program carries: falas.tsv (every clip and its words) and
// escrita.tsv (how those words are shown as text).
// Thread rule: any thread; the data is read-only.

#include <QByteArray>

QByteArray tabelafalas();
QByteArray tabelaescrita();
