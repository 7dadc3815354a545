/*
 * A single-selection list whose row height follows the font, and whose owner can take keys before
 * the list does and hear double clicks on rows.
 */
#include "lista.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

#include "aparencia.h"

namespace {

// Rows as tall as the list's font needs, and never below the 13 pixels of the smallest font.
class linhas : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QSize s = QStyledItemDelegate::sizeHint(o, i);
    s.setHeight(std::max(13, o.fontMetrics.height()));
    return s;
  }
};

}  // namespace

// Same formula as the delegate's sizeHint, so the two must change together: a 10-pixel font gives
// 13, a 20-pixel one 20.
int tlista::linha() const { return std::max(13, fontMetrics().height()); }

tlista::tlista(QWidget* owner) : QListWidget(owner) {
  setItemDelegate(new linhas(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::Box);
  aparencia::lista(this);
}

void tlista::seleciona(int r) {
  // Selecting from code emits none of the list's own signals, so handlers tied to them do not run.
  QSignalBlocker b(this);
  setCurrentRow(r);
  viewport()->update();
}

QString tlista::selecionado() const {
  QListWidgetItem* i = currentItem();
  return i ? i->text() : QString();
}

void tlista::keyPressEvent(QKeyEvent* e) {
  // A true result consumes the key; otherwise the list's own navigation gets it.
  if (OnKeyDown && OnKeyDown(e)) {
    e->accept();
    return;
  }
  QListWidget::keyPressEvent(e);
}

void tlista::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  // A double click below the last row finds no item and is ignored.
  if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()) && OnDblClick) OnDblClick();
}
