#include "lista.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

tlista::tlista(QWidget* owner) : QListWidget(owner) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::Box);
}

void tlista::seleciona(int r) {
  QSignalBlocker b(this);
  setCurrentRow(r);
  viewport()->update();
}

QString tlista::selecionado() const {
  QListWidgetItem* i = currentItem();
  return i ? i->text() : QString();
}

void tlista::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown && OnKeyDown(e)) {
    e->accept();
    return;
  }
  QListWidget::keyPressEvent(e);
}

void tlista::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()) && OnDblClick) OnDblClick();
}
