#pragma once
// What the four windows share: the fixed dialog frame, the font, the log text areas.

class QKeyEvent;
class QString;
class QTextEdit;
class QWidget;

namespace janela {

// A frame that can't be resized, minimised or maximised, with the given client area, placed
// at left, top, in the desktop's own font and size. Each time the window is shown it is kept on
// its screen: it moves so that its frame lies within the screen's free area, and where that area
// is smaller it shrinks to it: a window whose content scrolls (rola) leaves room for the scroll
// bars it then needs and lays its scroll area out itself when resized; any other window lays its
// controls out to its new size. Where the screen holds the window, its size and place are
// exactly those given.
void molduradialogo(QWidget* w, int largura, int altura, int left, int top, bool rola = false);

// The height of a control that shows one line of text in w's font: the font's line and folga
// pixels of its own (frame, padding), never below minimo, the height it has at the smaller fonts.
int alto(const QWidget* w, int minimo, int folga);

// A read-only log area: vertical scroll bar, a tab stop walked line by line with the arrows.
void memolog(QTextEdit* m);

// A window's title: the product name and what the window is.
QString titulo(const char* oque);

// Brings a window to the front and makes it the active one, so its keys reach it at once.
void ativa(QWidget* w);

// A keypad Enter while a screen reader runs: the reader's own key (its where-am-I), which reached
// the game only because the reader did not claim it in time. It plays no move and answers no
// question; every window framed by molduradialogo drops it before its controls see it.
bool doleitor(const QKeyEvent* k);

}  // namespace janela
