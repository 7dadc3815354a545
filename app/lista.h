#pragma once
// A single-selection list box whose owner handles its keys and double clicks.
// Thread rule: UI thread only.

#include <QListWidget>
#include <functional>

class tlista : public QListWidget {
  Q_OBJECT
 public:
  explicit tlista(QWidget* owner);

  // Runs before the list's own handling; true swallows the key.
  std::function<bool(QKeyEvent*)> OnKeyDown;
  std::function<void()> OnDblClick;

  // Selects row r without raising the selection-change handler, as a program's own choice.
  void seleciona(int r);
  QString selecionado() const;
  // The height of a row: the font's line, 13 pixels at the least.
  int linha() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};
