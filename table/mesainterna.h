#pragma once
// Helpers shared by the files of the table component; not part of its interface.

class QWidget;
class tdomino;
class tpessdomino;

// Sizes the table area to the tiles on it, so it scrolls only when one lies past its edge.
void ajustaarea(QWidget* area);

// Announces a seat's move once it is made: its name, then the new ends, or the pass.
void anunciajogada(const tdomino& d, const tpessdomino* s, bool jogou);
