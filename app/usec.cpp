/*
 * Asks whether to play again and hands the answer back as the dialog's result. Showing the window
 * queues the spoken question, arms the key guard and puts the focus on SIM; from then on it is
 * focus, not clicks, that drives the speech, through the event filter set on both buttons. A
 * click, Esc or the close box ends in done(), and hiding the window disarms the guard. The log
 * filler beside it is a free function that works on any text area.
 */
#include "usec.h"

#include <QFocusEvent>
#include <QFont>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include "aparencia.h"
#include "guarda.h"
#include "historico.h"
#include "janela.h"
#include "leitortela.h"
#include "mplib.h"

// The centring comes after the text because it is merged into the blocks that already exist; an
// empty list leaves one empty centred line.
void mostralog(QTextEdit* memo, const QStringList& linhas) {
  memo->setPlainText(linhas.join('\n'));
  QTextCursor c(memo->document());
  c.select(QTextCursor::Document);
  QTextBlockFormat f;
  f.setAlignment(Qt::AlignHCenter);
  c.mergeBlockFormat(f);
  memo->moveCursor(QTextCursor::Start);
}

TForm2::TForm2(edicao e, QWidget* owner) : QDialog(owner) {
  setObjectName("Form2");
  // The question and the buttons grow with a larger font, and the window with them.
  const int rotulo = janela::alto(this, 17, 3), botao = janela::alto(this, 25, 8);
  // The question starts at 105 and a gap of 5 follows it: a label 17 high puts the buttons at 127.
  const int topobotoes = 105 + rotulo + 5;
  janela::molduradialogo(this, 536, topobotoes + botao + 5, 200, 108);
  setWindowTitle(e == edicao::zumbarino ? QStringLiteral("Zumbarel (Novo Jogo)")
                                        : janela::titulo("fim da partida"));

  Memo1 = new QTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 0, 536, 100);
  janela::memolog(Memo1);
  Memo1->setAccessibleName(QStringLiteral("placar da partida"));

  Label1 = new QLabel(QStringLiteral("Deseja jogar novamente?"), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(0, 105, 536, rotulo);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  Button1 = new QPushButton(QStringLiteral("SIM"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(10, topobotoes, 75, botao);
  Button2 = new QPushButton(QStringLiteral("NÃO"), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(110, topobotoes, 75, botao);
  for (QPushButton* b : {Button1, Button2}) {
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(true);
    b->installEventFilter(this);
    aparencia::botao(b);
  }
  // The log was created first, so without this order Tab would reach it before the buttons.
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Memo1);
  connect(Button1, &QPushButton::clicked, this, [this] { done(1); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
  guarda_ = new tguarda(this);
  historico::atalho(this);
}

// QDialog's own reject() would end with result 0, which is neither answer.
void TForm2::reject() { done(2); }

void TForm2::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Both pointers start null, so a resize during construction is passed over.
  if (Memo1) Memo1->resize(width(), Memo1->height());
  if (Label1) Label1->resize(width(), Label1->height());
}

void TForm2::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  // A spontaneous hide, such as minimising, leaves the question open and the guard armed.
  if (!e->spontaneous()) guarda_->desarma();
}

void TForm2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  // Taken before FormShow() queues the question; taken later, the number could already count it.
  const unsigned long antes = mplib::ultimonumero();
  FormShow();
  guarda_->arma(antes);
  // Set before the focus moves, since the FocusIn may come at once or only with the activation;
  // whichever comes first uses the flag up, so SIM is not said twice.
  focoinicial_ = true;
  Button1->setFocus(Qt::TabFocusReason);
  janela::ativa(this);
}

void TForm2::FormShow() { mplib::falar("jogarout.wav"); }
// A screen reader reads the button that takes the focus; the game leaves it to it then.
void TForm2::Button1Enter() {
  if (!mplib::leitorativo()) mplib::falar("sim.wav");
}
void TForm2::Button2Enter() {
  if (!mplib::leitorativo()) mplib::falar("nao.wav");
}

bool TForm2::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::FocusIn && (alvo == Button1 || alvo == Button2)) {
    auto* f = static_cast<QFocusEvent*>(e);
    // Coming back from another program with NÃO focused gives the activation reason and a cleared
    // flag, so nothing is said; an arrow key gives a Tab reason and the button is named.
    if (f->reason() != Qt::ActiveWindowFocusReason || focoinicial_) {
      focoinicial_ = false;
      if (alvo == Button1)
        Button1Enter();
      else
        Button2Enter();
    }
  }
  return QDialog::eventFilter(alvo, e);
}

void TForm2::keyPressEvent(QKeyEvent* e) {
  // The arrow keys go from one button to the other; the log is reached with Tab only.
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      // With two buttons, every arrow simply swaps them.
      if (Button1->hasFocus())
        Button2->setFocus(Qt::TabFocusReason);
      else if (Button2->hasFocus())
        Button1->setFocus(Qt::BacktabFocusReason);
      return;
    default:
      QDialog::keyPressEvent(e);
  }
}
