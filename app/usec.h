#pragma once
// The play-again window: the match log and the question "Deseja jogar novamente?".
// Thread rule: UI thread only; it queues its clips and never waits for them.

#include <QDialog>

#include "edicao.h"

class QLabel;
class QTextEdit;
class QPushButton;
class tguarda;

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(edicao e = edicao::zumbar, QWidget* owner = nullptr);

  QTextEdit* Memo1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Button1;  // "SIM", result 1
  QPushButton* Button2;  // "NÃO", result 2

  // Esc and the close box answer "NÃO".
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // The log and the question span the window, whose width a small screen may take.
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Keys typed before "Deseja jogar novamente?" began do not answer it.
  tguarda* guarda_;
  void FormShow();
  void Button1Enter();
  void Button2Enter();

  // The focus that arrives with the window's activation right after it is shown is SIM's
  // first focus; later activations (switching back to the program) say nothing.
  bool focoinicial_ = false;
};

// Fills a text area with the log, one line per line, centred.
void mostralog(QTextEdit* memo, const QStringList& linhas);
