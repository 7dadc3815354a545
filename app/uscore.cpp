#include "uscore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>

#include "aparencia.h"
#include "janela.h"

TForm3::TForm3(QWidget* owner) : QDialog(owner) {
  setObjectName("Form3");
  // The button grows with a larger font, and the window with it.
  const int botao = janela::alto(this, 25, 8);
  janela::molduradialogo(this, 427, 115 + botao + 5, 200, 110);
  setWindowTitle(QStringLiteral("PLACAR"));

  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 0, 427, 110);
  janela::memolog(Memo1);
  Memo1->setAccessibleName(QStringLiteral("placar"));

  cmdok = new QPushButton(QStringLiteral("Ok"), this);
  cmdok->setObjectName("cmdok");
  cmdok->setGeometry(176, 115, 75, botao);
  cmdok->setFocusPolicy(Qt::StrongFocus);
  cmdok->setAutoDefault(true);
  aparencia::botao(cmdok);
  connect(cmdok, &QPushButton::clicked, this, &TForm3::cmdokClick);
}

// The keys go back to the window that waits for the player: the play-again window, when it came
// up while the scoreboard was open, or else the game window.
void TForm3::cmdokClick() {
  hide();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this && modal != volta && modal->isVisible())
    janela::ativa(modal);
  else if (volta && volta->isVisible())
    janela::ativa(volta);
}

void TForm3::closeEvent(QCloseEvent* e) {
  e->ignore();
  cmdokClick();
}

void TForm3::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  cmdok->setFocus();
  janela::ativa(this);
}
