#pragma once
// What a screen reader learns of a tile: its two values in words (nothing of them while it lies
// face down) and where it lies, as its description.
// Thread rule: UI thread only.

#include <QString>
#include <functional>

class QAccessibleEvent;

class tpedradomino;

namespace pedraacessivel {

// Registers the tile's accessible interface with Qt; the tile calls it on creation.
void instala();

QString nome(const tpedradomino* t);       // "três e cinco"; "pedra virada" face down
QString descricao(const tpedradomino* t);  // "sua mão", "mesa", ...

// Called after every drawing: when the name or the place changed, the screen reader hears of
// it now, so that it holds the right name before the focus arrives.
void mudou(tpedradomino* t);

// Tests only: f sees each change as it is told, and changes are told even when no screen reader
// listens; an empty f ends it.
void escuta(std::function<void(QAccessibleEvent*)> f);

}  // namespace pedraacessivel
