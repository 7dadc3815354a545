/*
 * Answers Qt's accessibility queries about a seat, working out name and description from the
 * widget at each request. instala registers fabrica, which Qt calls to obtain the interface; mudou
 * announces a changed name.
 */
#include "assentoacessivel.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "pessdomino.h"

namespace assentoacessivel {

namespace {

// A list: its tiles are its items, and Orca names the list when the focus enters it.
class acessivel : public QAccessibleWidget {
 public:
  explicit acessivel(tpessdomino* s) : QAccessibleWidget(s, QAccessible::List) {}

  QString text(QAccessible::Text t) const override {
    const auto* s = static_cast<const tpessdomino*>(widget());
    if (t == QAccessible::Name) return nome(s);
    if (t == QAccessible::Description) return descricao(s);
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* fabrica(const QString& classe, QObject* o) {
  // Qt retries with each base class name, so classes derived from tpessdomino match too; nullptr
  // lets it go on looking.
  if (classe != QLatin1String("tpessdomino") || !o || !o->isWidgetType()) return nullptr;
  return new acessivel(static_cast<tpessdomino*>(o));
}

}  // namespace

void instala() {
  // The static's initializer runs once, so later seats do not register the factory again.
  static const bool feito = [] {
    QAccessible::installFactory(fabrica);
    return true;
  }();
  (void)feito;
}

QString nome(const tpessdomino* s) {
  const QString pontos = QString::number(s->pontos()) +
                         (s->pontos() == 1 ? QStringLiteral(" ponto") : QStringLiteral(" pontos"));
  if (s->nome.empty()) return pontos;
  return QString::fromStdString(s->nome) + QStringLiteral(", ") + pontos;
}

QString descricao(const tpessdomino* s) {
  // Seat 1 must be tested first: ehparceiro is false for it, which would give "adversário".
  if (s->numero() == 1) return QString::fromUtf8("sua mão");
  return s->ehparceiro() ? QString::fromUtf8("seu parceiro") : QString::fromUtf8("adversário");
}

void mudou(tpessdomino* s) {
  if (!QAccessible::isActive()) return;
  QAccessibleEvent e(s, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&e);
}

}  // namespace assentoacessivel
