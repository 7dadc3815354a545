#pragma once
// What low vision must see on the controls: the focus on a button as the tiles show it (a yellow
// ring between black edges), and the selected row of a list dark enough under its white text.
// Thread rule: UI thread only.

class QAbstractItemView;
class QPushButton;

namespace aparencia {

// The focused button draws the ring; an unfocused one looks as the style draws it.
void botao(QPushButton* b);
// The selected row: white on a dark blue, about 7.3:1, focused or not.
void lista(QAbstractItemView* l);

}  // namespace aparencia
