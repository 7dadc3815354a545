#include "janela.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QTextEdit>
#include <QWidget>

namespace janela {

void molduradialogo(QWidget* w, int largura, int altura, int left, int top) {
  w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                    Qt::MSWindowsFixedSizeDialogHint);
  w->setFixedSize(largura, altura);
  w->move(left, top);
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPointSize(8);
  w->setFont(f);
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

void ativa(QWidget* w) {
  w->raise();
  w->activateWindow();
}

}  // namespace janela
