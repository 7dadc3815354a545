#pragma once
// Helpers shared by the files of the table component; not part of its interface.

class QWidget;

// Sizes the table area to the tiles on it, so it scrolls only when one lies past its edge.
void ajustaarea(QWidget* area);
