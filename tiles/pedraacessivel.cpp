#include "pedraacessivel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <array>

#include "pedras.h"

namespace pedraacessivel {

namespace {

// The words of the values as the game's voice says them.
const std::array<const char*, 7> palavras = {"zero",   "um",    "dois", "três",
                                             "quatro", "cinco", "seis"};

QString palavra(int v) {
  if (v < 0 || v > 6) return QString::number(v);
  return QString::fromUtf8(palavras[static_cast<std::size_t>(v)]);
}

// A list item in the list of its seat or of the table: Orca then reads its place in the hand.
class acessivel : public QAccessibleWidget {
 public:
  explicit acessivel(tpedradomino* t) : QAccessibleWidget(t, QAccessible::ListItem) {}

  QString text(QAccessible::Text t) const override {
    const auto* p = static_cast<const tpedradomino*>(widget());
    if (t == QAccessible::Name) return nome(p);
    if (t == QAccessible::Description) return descricao(p);
    return QAccessibleWidget::text(t);
  }

  // A tile off the Tab walk still takes the focus when clicked.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.focusable = true;
    return s;
  }
};

QAccessibleInterface* fabrica(const QString& classe, QObject* o) {
  if (classe != QLatin1String("tpedradomino") || !o || !o->isWidgetType()) return nullptr;
  return new acessivel(static_cast<tpedradomino*>(o));
}

const char* const anunciado = "pedraacessivel";  // the name and place last told
std::function<void(QAccessibleEvent*)> escutando;

void conta(QAccessibleEvent* e) {
  if (escutando) escutando(e);
  QAccessible::updateAccessibility(e);
}

}  // namespace

void instala() {
  static const bool feito = [] {
    QAccessible::installFactory(fabrica);
    return true;
  }();
  (void)feito;
}

QString nome(const tpedradomino* t) {
  if (!t->aberta()) return QStringLiteral("pedra virada");
  return palavra(t->valor1()) + QStringLiteral(" e ") + palavra(t->valor2());
}

QString descricao(const tpedradomino* t) {
  switch (t->dono) {
    case 0:
      return QStringLiteral("mesa");
    case 1:
      return QString::fromUtf8("sua mão");
    case 2:
    case 3:
    case 4:
      return t->doparceiro ? QString::fromUtf8("mão do seu parceiro")
                           : QString::fromUtf8("mão de um adversário");
    default:
      return QString::fromUtf8("fora do jogo");
  }
}

void mudou(tpedradomino* t) {
  // Nobody listens: the shuffle draws every tile dozens of times and pays nothing here.
  if (!QAccessible::isActive() && !escutando) return;
  const QString n = nome(t);
  const QString d = descricao(t);
  const QStringList antes = t->property(anunciado).toStringList();
  if (antes.size() == 2 && antes[0] == n && antes[1] == d) return;
  t->setProperty(anunciado, QStringList{n, d});
  if (antes.isEmpty() || antes[0] != n) {
    QAccessibleEvent e(t, QAccessible::NameChanged);
    conta(&e);
  }
  if (antes.isEmpty() || antes[1] != d) {
    QAccessibleEvent e(t, QAccessible::DescriptionChanged);
    conta(&e);
  }
}

void escuta(std::function<void(QAccessibleEvent*)> f) { escutando = std::move(f); }

}  // namespace pedraacessivel
