#pragma once
// The scoreboard window: shows the match log beside the game; "Ok" or the close box hide it.
// Thread rule: UI thread only; it says nothing and never waits.

#include <QDialog>

class QTextEdit;
class QPushButton;

class TForm3 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm3(QWidget* owner = nullptr);

  QTextEdit* Memo1;
  QPushButton* cmdok;

  // The window the focus goes back to when the scoreboard is put away.
  QWidget* volta = nullptr;

  void cmdokClick();
  // Esc has no effect here.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
};
