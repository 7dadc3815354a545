#include "historico.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>

#include "janela.h"
#include "texto.h"

namespace {

// The status line is read as a status bar, whole: a screen reader reads it when asked and
// never takes it for the text of its window, which it would say again each time the window
// comes back to the front.
class linhaacessivel : public QAccessibleWidget {
 public:
  explicit linhaacessivel(tlinhafala* l) : QAccessibleWidget(l, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const tlinhafala*>(widget())->completa();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* fabrica(const QString& classe, QObject* o) {
  if (classe != QLatin1String("tlinhafala") || !o || !o->isWidgetType()) return nullptr;
  return new linhaacessivel(static_cast<tlinhafala*>(o));
}

}  // namespace

tlinhafala::tlinhafala(QWidget* owner) : QLabel(owner) {
  static const bool instalada = [] {
    QAccessible::installFactory(fabrica);
    return true;
  }();
  (void)instalada;
  setObjectName("linhafala");
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleDescription(QStringLiteral("o que a voz diz"));
  connect(texto::avisos(), &texto::aviso::linhamudou, this, &tlinhafala::mostra);
  mostra(texto::linha());
}

// The newest words matter most: a long sentence shows its end.
void tlinhafala::mostra(const QString& linha) {
  completa_ = linha;
  setText(fontMetrics().elidedText(linha, Qt::ElideLeft, std::max(width() - 4, 10)));
  // Every call tells the screen reader the name changed, even to the same words: a resize or a
  // sentence said again would flood it with repeats, and it falls behind the game.
  if (accessibleName() != linha) setAccessibleName(linha);
}

void tlinhafala::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  mostra(completa_);
}

thistorico::thistorico(QWidget* owner) : QDialog(owner) {
  setObjectName("historico");
  janela::molduradialogo(this, 536, 157, 200, 108);
  setWindowTitle(janela::titulo("histórico da rodada"));
  memo = new QPlainTextEdit(this);
  memo->setObjectName("textohistorico");
  memo->setGeometry(0, 0, 536, 157);
  memo->setReadOnly(true);
  // A caret the arrows move, which a screen reader follows and a braille display shows.
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setFocusPolicy(Qt::StrongFocus);
  memo->setTabChangesFocus(true);
  memo->setAccessibleName(QString::fromUtf8("histórico da rodada"));
  auto* f4 = new QShortcut(QKeySequence(historico::tecla), this);
  connect(f4, &QShortcut::activated, this, &QDialog::hide);
}

void thistorico::abre(QWidget* janela) {
  if (janela && parentWidget() != janela) setParent(janela, windowFlags());
  volta_ = janela;
  const QStringList linhas = texto::historico();
  memo->setPlainText(linhas.isEmpty() ? QString::fromUtf8("nada foi dito ainda")
                                      : linhas.join(QLatin1Char('\n')));
  // The caret at the start of the last line: the newest sentence is read first.
  QTextCursor c(memo->document()->lastBlock());
  memo->setTextCursor(c);
  show();
  janela::ativa(this);
  memo->setFocus(Qt::OtherFocusReason);
}

void thistorico::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (memo) memo->setGeometry(rect());
}

void thistorico::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (volta_ && volta_->isVisible()) janela::ativa(volta_);
}

namespace historico {

// Made again if the window it lay over took it along when it was destroyed.
thistorico* janela() {
  static QPointer<thistorico> h;
  if (!h) h = new thistorico(nullptr);
  return h;
}

void atalho(QWidget* w) {
  auto* s = new QShortcut(QKeySequence(tecla), w);
  QObject::connect(s, &QShortcut::activated, w, [w] { janela()->abre(w); });
}

}  // namespace historico
