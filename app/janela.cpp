#include "janela.h"

#include <QFont>
#include <QFontDatabase>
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
  m->setFocusPolicy(Qt::ClickFocus);
  m->setLineWrapMode(QTextEdit::WidgetWidth);
  m->setAcceptRichText(false);
}

void ativa(QWidget* w) {
  w->raise();
  w->activateWindow();
}

}  // namespace janela
