#include "udom2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "historico.h"
#include "guarda.h"
#include "janela.h"
#include "leitortela.h"
#include "lista.h"
#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "remota.h"
#include "uscore.h"
#include "usec.h"

Tfrmjogo::Tfrmjogo(edicao e, QWidget* owner) : QDialog(owner), edicao_(e) {
  setObjectName("frmjogo");
  // The table lies in a scroll area above the status line: where the screen is too small for
  // the whole window (a large scale), the window shrinks to the screen, the table scrolls to
  // keep the focus in view and the status line stays along the bottom edge. Elsewhere nothing
  // scrolls and every control stands where the window's layout puts it.
  rolagem = new QScrollArea(this);
  rolagem->setObjectName("rolagem");
  rolagem->setFrameShape(QFrame::NoFrame);
  rolagem->setFocusPolicy(Qt::NoFocus);
  rolagem->viewport()->setFocusPolicy(Qt::NoFocus);
  rolagem->viewport()->ungrabGesture(Qt::PanGesture);  // as the table area: no panning by touch
  rolagem->setWidgetResizable(false);
  quadro = new QWidget;
  quadro->setObjectName("quadro");
  quadro->setFixedSize(632, 432);
  rolagem->setWidget(quadro);
  // What the voice says, as text, under the table; F4 opens its history. Its strip is 21 pixels
  // high, or as high as a larger font needs, and the window grows by as much.
  linhafala = new tlinhafala(this);
  janela::molduradialogo(this, 632, 432 + 2 + std::max(19, linhafala->fontMetrics().height()),
                         0, 0, true);
  arruma();
  setWindowTitle(e == edicao::zumbarino ? QStringLiteral("JOGO") : janela::titulo("mesa de jogo"));
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
    mostrafoco(agora);
  });

  dom = new tdomino(quadro, e);
  dom->setObjectName("dom");
  dom->setGeometry(0, 0, 630, 430);
  dom->setviewmao(false);
  dom->jogadores = 0;
  dom->OnTerminateRodada = [this](tdomino*) { domTerminateRodada(); };
  dom->OnTerminatejogo = [this](tdomino*) { domTerminatejogo(); };

  cmdscore = new QPushButton(QStringLiteral("&Placar"), dom);
  cmdscore->setObjectName("cmdscore");
  // Both grow with a larger font; there is room for them above the table area.
  const int botao = janela::alto(this, 25, 8);
  cmdscore->setGeometry(10, 5, 75, botao);
  cmdscore->setFocusPolicy(Qt::NoFocus);  // Alt+P shows the log without moving the focus
  cmdscore->setAutoDefault(false);
  connect(cmdscore, &QPushButton::clicked, this, &Tfrmjogo::cmdscoreClick);

  cmdmudo = new QCheckBox(QStringLiteral("&Mudo"), dom);
  cmdmudo->setObjectName("cmdmudo");
  cmdmudo->setGeometry(10, 5 + botao + 5, 75, janela::alto(this, 17, 2));
  cmdmudo->setFocusPolicy(Qt::ClickFocus);  // not a tab stop; Alt+M still focuses it
  cmdmudo->setChecked(false);
  connect(cmdmudo, &QCheckBox::clicked, this, &Tfrmjogo::cmdmudoClick);

  lstqual = new tlista(quadro);
  lstqual->setObjectName("lstqual");
  lstqual->setGeometry(200, 126, 30, 97);
  lstqual->setAccessibleName(QStringLiteral("Qual ponta?"));
  lstqual->hide();
  lstqual->raise();
  lstqual->OnKeyDown = [this](QKeyEvent* k) { return lstqualKeyPress(k); };
  connect(lstqual, &QListWidget::currentRowChanged, this, [this](int) { lstqualClick(); });

  historico::atalho(this);

  qApp->installEventFilter(this);
  guarda_ = new tguarda(this);
}

Tfrmjogo::~Tfrmjogo() {
  qApp->removeEventFilter(this);
  // The focus moves while the base classes take the children down, and this is no longer a
  // game window by then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// The status line keeps its strip along the bottom edge; the table has the rest.
void Tfrmjogo::arruma() {
  const int linha = std::max(19, linhafala->fontMetrics().height());
  rolagem->setGeometry(0, 0, width(), height() - linha - 2);
  linhafala->setGeometry(4, height() - linha - 2, width() - 8, linha);
}

void Tfrmjogo::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  arruma();
}

// A tile of the hand brings its whole seat into view, so the hand is seen as it is walked.
void Tfrmjogo::mostrafoco(QWidget* w) {
  if (!w || !quadro->isAncestorOf(w)) return;
  QWidget* alvo = w;
  if (w->parentWidget() == dom->jogador[1]) alvo = dom->jogador[1];
  rolagem->ensureWidgetVisible(alvo, 10, 10);
}

bool Tfrmjogo::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && Tag == 0) {
    Tag = 1;
    // Out of the activation itself: the match runs in its own call from the event loop.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
  return QDialog::event(e);
}

void Tfrmjogo::remoto(int assento, std::function<void(const QJsonObject&)> envia) {
  delete remota_;
  remota_ = new tmesaremota(dom, assento, std::move(envia));
  Tag = 0;  // the next showing plays the server's match
  dom->OnPedeJogada = [this](tpedradomino* t, int ponta) { remota_->joga(t, ponta); };
  remota_->OnVez = [this] {
    if (!fechada_ && isVisible() && !lstqual->isVisible()) dom->jogador[1]->focamao();
  };
  remota_->OnPerdeVez = [this] {
    if (lstqual->isVisible()) cancelaescolha();
  };
  remota_->OnFim = [this] {
    // The end is heard whole before the window closes and the caller speaks again.
    mplib::esperacalado();
    resultado_ = 1;
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) encerra(resultado_);
    });
  };
  remota_->OnPerdida = [this] {
    mplib::esperacalado();
    resultado_ = 3;
    QTimer::singleShot(0, this, [this] {
      if (isVisible()) encerra(resultado_);
    });
  };
}

void Tfrmjogo::recebe(const QJsonObject& m) {
  if (remota_) remota_->recebe(m);
}

void Tfrmjogo::FormActivate() {
  if (!isVisible() || fechada_) return;
  Tag = 1;
  if (remota_) {
    remota_->comeca();
    return;
  }
  emjogada_ = true;
  dom->novapartida();
  emjogada_ = false;
  if (!dom->fimdepartida && !fechada_) dom->jogador[1]->focamao();
}

// A key reaches this window's QWindow once, before Qt hands it to the focused control and then
// to each parent in turn; it is handled there, so no parent meets it a second time and no memory
// of earlier keys can make a new one look already handled.
bool Tfrmjogo::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() != QEvent::KeyPress || !isVisible()) return false;
  if (alvo->isWidgetType() || alvo != windowHandle()) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  // The screen reader's key: not for the window, nor for the end choice under it.
  if (janela::doleitor(k)) return true;
  if (!KeyPreview) return false;
  FormKeyDown(k);
  return FormKeyPress(k);
}

// A report cuts the tile read-out in progress: the newest key is answered at once, and two
// voices never talk over each other. The help is long: any key stops it, and F2 says it again
// from the start.
void Tfrmjogo::FormKeyDown(QKeyEvent* e) {
  if (!e->isAutoRepeat()) mplib::calaclipe("ajuda.wav");
  switch (e->key()) {
    case Qt::Key_F1:
    case Qt::Key_F3:
    case Qt::Key_F5:
    case Qt::Key_F6:
      mplib::calaleitura();
      break;
    default:
      break;
  }
  switch (e->key()) {
    case Qt::Key_F1:
      dom->falapontas();
      break;
    case Qt::Key_F2:
      // The keys, read out; F2 is free in every window of the game.
      mplib::falar("ajuda.wav");
      break;
    case Qt::Key_F3:
      dom->setviewmao(!dom->viewmao());
      break;
    case Qt::Key_F5:
      dom->falapedras();
      break;
    case Qt::Key_F6:
      dom->falapontos();
      break;
    default:
      break;
  }
}

bool Tfrmjogo::FormKeyPress(QKeyEvent* e) {
  if (lstqual->isVisible()) return false;
  // Characters only: with Ctrl or Alt a key types none.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString c = e->text();
  if (c.size() != 1) return false;
  const QChar ch = c.at(0);
  if (ch >= QLatin1Char('0') && ch <= QLatin1Char('6')) {
    int n = dom->jogador[1]->contajogadas(ch.digitValue());
    mplib::calaleitura();
    mplib::falar(nomes::clipcontagem(n));
    return false;
  }
  if (ch != QLatin1Char('\r')) return false;

  // At a server's table the turn is the server's to give, in both editions.
  if (remota_ && !dom->suavez) {
    remota_->foradavez();
    return true;
  }
  if (edicao_ == edicao::zumbar && !dom->suavez) return true;
  if (emjogada_) return true;
  auto* t = qobject_cast<tpedradomino*>(QApplication::focusWidget());
  if (!t) return false;
  mplib::calaleitura();
  mplib::falaragora();
  const int p1 = dom->ponta1, p2 = dom->ponta2;
  if (p1 != p2 &&
      ((t->valor1() == p1 && t->valor2() == p2) || (t->valor1() == p2 && t->valor2() == p1))) {
    escolheponta(t);
    return true;
  }
  jogada(-1);
  return false;
}

void Tfrmjogo::jogada(int ponta) {
  if (remota_) {
    dom->jogahumano(ponta);  // sent; the server's answer lays it
    return;
  }
  emjogada_ = true;
  dom->jogahumano(ponta);
  dom->jogamaquinas();
  emjogada_ = false;
  if (!dom->fimdepartida && !fechada_) dom->jogador[1]->focamao();
}

void Tfrmjogo::escolheponta(tpedradomino* t) {
  pedraqual = t;
  lstqual->show();
  KeyPreview = false;
  const unsigned long antes = mplib::ultimonumero();
  mplib::falar("qualpont.wav");
  lstqual->clear();
  for (int v : {t->valor1(), t->valor2()}) {
    auto* i = new QListWidgetItem(QString::number(v));
    i->setSizeHint(QSize(26, 13));
    lstqual->addItem(i);
  }
  lstqual->seleciona(0);
  mplib::falar(lstqual->selecionado().toStdString() + ".wav");
  // The focus goes to the list before the table is disabled, so that disabling the focused
  // tile does not send the focus (and a read-out) elsewhere on the table.
  lstqual->setFocus();
  guarda_->arma(antes, lstqual);
  dom->setEnabled(false);
}

void Tfrmjogo::lstqualClick() {
  // A screen reader reads the end now selected.
  if (!lstqual->isVisible() || !lstqual->currentItem() || mplib::leitorativo()) return;
  mplib::falar(lstqual->selecionado().toStdString() + ".wav");
}

bool Tfrmjogo::lstqualKeyPress(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return false;  // they move the selection
    case Qt::Key_Return:
    case Qt::Key_Enter:
      break;
    default:
      return true;  // nothing else leaves the list or does anything while it is up
  }
  if (!lstqual->isVisible() || !pedraqual) return true;
  const int v = lstqual->selecionado().toInt();
  dom->setEnabled(true);
  pedraqual->setaberta(false);
  // A face-down tile says nothing on taking the focus; it takes it before the list goes, so
  // hiding the list does not pass the focus on to some other tile.
  pedraqual->setFocus();
  lstqual->hide();
  // A hidden list's current item would still tell a screen reader it is focused and shown.
  lstqual->clear();
  guarda_->desarma();
  pedraqual = nullptr;
  // The report keys are the window's again while the computers answer.
  KeyPreview = true;
  jogada(v);
  return true;
}

void Tfrmjogo::cancelaescolha() {
  dom->setEnabled(true);
  // The seat panel takes the focus first and says nothing, so hiding the list sends no other
  // tile's read-out.
  dom->jogador[1]->setFocus(Qt::OtherFocusReason);
  lstqual->hide();
  lstqual->clear();
  guarda_->desarma();
  pedraqual = nullptr;
  KeyPreview = true;
}

void Tfrmjogo::domTerminateRodada() {
  if (fechada_) return;
  dom->novarodada();
}

void Tfrmjogo::domTerminatejogo() {
  dom->fechamao();
  dom->setFocus();
  int r = 2;
  if (!fechada_ && Form2) {
    mostralog(Form2->Memo1, dom->placar);
    r = Form2->exec();
    if (r != 1) r = 2;
  }
  resultado_ = r;
  // The window closes once the handler in which the match ended has returned.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && resultado_ != 0) encerra(resultado_);
  });
}

void Tfrmjogo::cmdscoreClick() {
  if (!Form3) return;
  mostralog(Form3->Memo1, dom->placar);
  Form3->volta = this;
  if (Form3->isVisible())
    janela::ativa(Form3);
  else
    Form3->show();
}

void Tfrmjogo::cmdmudoClick() { mplib::mudo = cmdmudo->isChecked(); }

void Tfrmjogo::FormCloseQuery() {
  mplib::falaragora("fimjogo.wav");
  mplib::esperafalando();
  if (edicao_ == edicao::zumbar) mplib::liberaleitor();
}

void Tfrmjogo::encerra(int resultado) {
  if (fechando_) return;
  fechando_ = true;
  if (remota_) remota_->para();
  FormCloseQuery();
  if (emjogada_) fechada_ = true;
  if (Form3 && Form3->isVisible()) Form3->hide();
  done(resultado);
  fechando_ = false;
}

void Tfrmjogo::closeEvent(QCloseEvent* e) {
  if (fechando_) {
    e->accept();
    return;
  }
  e->ignore();
  encerra(resultado_ != 0 ? resultado_ : 2);
}

void Tfrmjogo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  // Each showing is a new match: nothing of the last one's ending is left over.
  resultado_ = 0;
  fechada_ = false;
  pedraqual = nullptr;
  lstqual->hide();
  lstqual->clear();
  guarda_->desarma();
  dom->setEnabled(true);
  KeyPreview = true;
  janela::ativa(this);
}
