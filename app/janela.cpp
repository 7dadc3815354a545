#include "janela.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMargins>
#include <QScreen>
#include <QScrollBar>
#include <QString>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "leitortela.h"

namespace janela {

namespace {

// Keeps one window on its screen, from its designed client area and place.
class natela : public QObject {
 public:
  natela(QWidget* w, QSize cliente, QPoint lugar, bool rola)
      : QObject(w), w_(w), cliente_(cliente), lugar_(lugar), rola_(rola) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != w_) {
      // The window's QWindow: its keys, before any control sees them.
      if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
      return doleitor(static_cast<QKeyEvent*>(e));
    }
    if (e->type() == QEvent::Show) {
      if (QWindow* h = w_->windowHandle()) h->installEventFilter(this);
      ajusta();
    } else if (e->type() == QEvent::WindowActivate) {
      cedeapergunta();
    } else if (e->type() == QEvent::Move && w_->isVisible() && w_->windowHandle() &&
               w_->windowHandle()->frameMargins() != margens_) {
      // A window manager adds the frame after the window is shown: fit it again once it is known.
      ajusta();
    }
    return false;
  }

 private:
  void ajusta() {
    QScreen* tela = w_->screen();
    if (!tela) return;
    margens_ = w_->windowHandle() ? w_->windowHandle()->frameMargins() : QMargins();
    const QRect livre = tela->availableGeometry();
    const QSize cabe(livre.width() - margens_.left() - margens_.right(),
                     livre.height() - margens_.top() - margens_.bottom());
    QSize c = cliente_;
    if (rola_) {
      // A scroll bar takes room from the content only where the other way does not fit.
      const int barra = w_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w_);
      bool vertical = cliente_.height() > cabe.height();
      const bool horizontal = cliente_.width() + (vertical ? barra : 0) > cabe.width();
      vertical = vertical || cliente_.height() + (horizontal ? barra : 0) > cabe.height();
      c = QSize(std::min(cabe.width(), cliente_.width() + (vertical ? barra : 0)),
                std::min(cabe.height(), cliente_.height() + (horizontal ? barra : 0)));
      c = c.expandedTo(QSize(1, 1));
      if (w_->size() != c) w_->setFixedSize(c);
    } else {
      // A screen too small for the window takes it whole all the same: it gives up the room
      // its controls can spare, and they follow its size.
      c = cliente_.boundedTo(cabe).expandedTo(QSize(1, 1));
      if (w_->size() != c) w_->setFixedSize(c);
    }
    const int largura = c.width() + margens_.left() + margens_.right();
    const int altura = c.height() + margens_.top() + margens_.bottom();
    const int x = std::max(livre.left(), std::min(lugar_.x(), livre.right() + 1 - largura));
    const int y = std::max(livre.top(), std::min(lugar_.y(), livre.bottom() + 1 - altura));
    if (w_->pos() != QPoint(x, y)) w_->move(x, y);
  }

  // A window that a question holds behind it takes no keys, yet it can still become the
  // active one (the scoreboard asked for just as the match ends and the play-again window
  // asks): the player's keys would then go nowhere, so the question takes the front back.
  void cedeapergunta() {
    QWidget* pergunta = QApplication::activeModalWidget();
    if (!pergunta || !pergunta->isVisible()) return;
    for (QWidget* p = w_; p; p = p->parentWidget())
      if (p == pergunta) return;  // its own window or one of its children: not held
    QTimer::singleShot(0, pergunta, [pergunta] { ativa(pergunta); });
  }

  QWidget* w_;
  QSize cliente_;
  QPoint lugar_;
  bool rola_;
  QMargins margens_;
};

}  // namespace

void molduradialogo(QWidget* w, int largura, int altura, int left, int top, bool rola) {
  w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                    Qt::MSWindowsFixedSizeDialogHint);
  w->setFixedSize(largura, altura);
  w->move(left, top);
  w->installEventFilter(new natela(w, QSize(largura, altura), QPoint(left, top), rola));
}

int alto(const QWidget* w, int minimo, int folga) {
  return std::max(minimo, w->fontMetrics().height() + folga);
}

void memolog(QTextEdit* m) {
  m->setReadOnly(true);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A tab stop with a caret, so that a screen reader reaches the log and reads it line by line.
  m->setFocusPolicy(Qt::StrongFocus);
  m->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m->setTabChangesFocus(true);
  m->setLineWrapMode(QTextEdit::WidgetWidth);
  m->setAcceptRichText(false);
}

QString titulo(const char* oque) { return QStringLiteral("Zumbarel - ") + QString::fromUtf8(oque); }

bool doleitor(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Enter || k->key() == Qt::Key_Return) &&
         (k->modifiers() & Qt::KeypadModifier) && mplib::leitorativo();
}

void ativa(QWidget* w) {
  w->raise();
  w->activateWindow();
}

}  // namespace janela
