#pragma once
// What a screen reader learns of a seat: a list of tiles named by its player and points.
// Thread rule: UI thread only.

#include <QString>

class tpessdomino;

namespace assentoacessivel {

// Registers the seat's accessible interface with Qt; the seat calls it on creation.
void instala();

QString nome(const tpessdomino* s);       // "dardo, 3 pontos"
QString descricao(const tpessdomino* s);  // "sua mão" for seat 1

// The points changed: the screen reader's copy of the name is renewed at once.
void mudou(tpessdomino* s);

}  // namespace assentoacessivel
