#pragma once
// The words of the voice as text in the windows: a status line that shows what is being said
// as each clip starts, and the history of the round, opened with F4, whose lines a braille
// display or a screen reader walks with the arrows.
// Thread rule: UI thread only; nothing here waits.

#include <QDialog>
#include <QLabel>

class QPlainTextEdit;

// The status line: the sentence being spoken, its end shown when it does not fit.
class tlinhafala : public QLabel {
  Q_OBJECT
 public:
  explicit tlinhafala(QWidget* owner);
  QString completa() const { return completa_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void mostra(const QString& linha);
  QString completa_;
};

// The history window: one read-only text, one line per sentence, the caret on the last one.
class thistorico : public QDialog {
  Q_OBJECT
 public:
  explicit thistorico(QWidget* owner);
  QPlainTextEdit* memo = nullptr;
  // Fills the text with the history as it is now and shows the window over janela.
  void abre(QWidget* janela);

 protected:
  void hideEvent(QHideEvent* e) override;
  // The text fills the window, whose width a small screen may take.
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* volta_ = nullptr;
};

namespace historico {

// The key that opens the history, in every window that speaks.
constexpr int tecla = Qt::Key_F4;
// Gives the window the key: F4 there opens the history over it.
void atalho(QWidget* janela);
// The one history window of the program.
thistorico* janela();

}  // namespace historico
