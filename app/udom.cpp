#include "udom.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "dosvox.h"
#include "historico.h"
#include "guarda.h"
#include "janela.h"
#include "leitortela.h"
#include "lista.h"
#include "mplib.h"
#include "musica.h"
#include "nomes.h"
#include "pasta.h"
#include "pedradomino.h"
#include "pessdomino.h"
#include "udom2.h"
#ifdef ZUMBAR_REDE
#include "sala.h"
#endif

const std::array<const char*, 6> TForm1::textos = {"Escolha seu jogador",
                                                   "Agora escolha seu oponente",
                                                   "Agora escolha seu primeiro oponente",
                                                   "Agora escolha seu segundo oponente",
                                                   "Agora escolha seu terceiro oponente",
                                                   "Agora escolha seu parceiro"};

namespace {
// The count list's rows: the number of players, and four in pairs last.
constexpr int linhaduplas = 3;
}  // namespace

ambiente ambientepadrao() {
  ambiente a;
  a.dosvoxini = dosvox::caminhopadrao();
  a.avisa = dosvox::umavez(
      [](const std::string& texto) {
        QMessageBox::warning(nullptr, QStringLiteral("Zumbarel"), QString::fromStdString(texto));
      },
      dosvox::memoriapadrao());
  a.encerra = [] { QCoreApplication::exit(0); };
  a.mmp2 = musica::tocadorsdl();
#ifdef ZUMBAR_REDE
  // The server: ZUMBAR_SERVIDOR, else the settings file's rede/servidor, else this machine.
  a.servidor = qEnvironmentVariable("ZUMBAR_SERVIDOR").toStdString();
  if (a.servidor.empty()) {
    const QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zumbar"),
                      QStringLiteral("zumbar"));
    a.servidor = s.value("rede/servidor", QStringLiteral("ws://127.0.0.1:7412"))
                     .toString()
                     .toStdString();
  }
#endif
  return a;
}

namespace {

QListWidgetItem* item(const QString& texto) {
  auto* i = new QListWidgetItem(texto);
  i->setSizeHint(QSize(100, 13));
  return i;
}

bool enter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The count list's rows and the status line under it, at the desktop's font: with a large
// font the window grows downwards from its usual height to keep them whole.
int alturajanela(const QWidget* w, int linhas) {
  const tlista sonda(nullptr);  // a list as the window's will be, measured before they exist
  const int lista = linhas * sonda.linha() + 2 * sonda.frameWidth();
  return std::max(161, 51 + lista + 2 + std::max(14, w->fontMetrics().height()) + 2);
}

// The count list's rows: the local game's four, and tables of people when there is a server.
int linhascontagem(const ambiente& a) {
#ifdef ZUMBAR_REDE
  if (!a.servidor.empty()) return 5;
#endif
  (void)a;
  return 4;
}

}  // namespace

TForm1::TForm1(edicao e, ambiente amb) : QWidget(nullptr), edicao_(e), amb_(std::move(amb)) {
  guarda_ = new tguarda(this);
  setObjectName("Form1");
  const int linhas = linhascontagem(amb_);
  janela::molduradialogo(this, 286, alturajanela(this, linhas), 200, 108);
  setWindowTitle(e == edicao::zumbarino ? QStringLiteral("Zumbarel")
                                        : janela::titulo("escolha dos jogadores"));

  label1 = new QLabel(QString::fromUtf8(textos[0]), this);
  label1->setObjectName("label1");
  label1->setGeometry(10, 17, 144, 16);
  // Bold and a quarter larger than the window's own font, whatever size the desktop gives it.
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 10.0 / 8.0);
  f.setBold(true);
  label1->setFont(f);
  // The label grows with its text, so the longer prompts are read whole on screen: up to the
  // window's right edge, then onto a second line when the desktop's font is larger.
  label1->setMinimumSize(144, 16);
  label1->setWordWrap(true);
  ajustarotulo();

  lstnum = new tlista(this);
  lstnum->setObjectName("lstnum");
  for (const char* n : {"2", "3", "4", "4 em duplas"}) lstnum->addItem(item(QString::fromUtf8(n)));
  if (linhas > linhapessoas) lstnum->addItem(item(QStringLiteral("jogar com pessoas")));
  {
    // Tall enough for its four rows at the window's font, so no scroll bar covers the answers,
    // above the status line; it ends at the window's edge and reaches left as far as its
    // longest answer needs.
    const QStyle* s = lstnum->style();
    const int precisa = 2 * lstnum->frameWidth() +
                        lstnum->fontMetrics().horizontalAdvance(lstnum->item(linhaduplas)->text()) +
                        2 * (s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstnum) + 1) +
                        lstnum->fontMetrics().averageCharWidth();
    const int largura = std::max(286 - 208, precisa);
    const int altura = std::max(40, linhas * lstnum->linha() + 2 * lstnum->frameWidth());
    lstnum->setGeometry(286 - largura, 51, largura, std::min(altura, topolinha() - 2 - 51));
  }
  // Enter is swallowed once handled: taking the last name may run a whole match inside it.
  lstnum->OnKeyDown = [this](QKeyEvent* k) {
    if (!perguntou_) return true;
    if (rede_ && k->key() == Qt::Key_Escape) return voltadarede();
    if (!enter(k)) return false;
    lstnumDblClick();
    return true;
  };
  lstnum->OnDblClick = [this] { lstnumDblClick(); };
  connect(lstnum, &QListWidget::currentRowChanged, this, [this](int) { lstnumClick(); });

  lstjog = new tlista(this);
  lstjog->setObjectName("lstjog");
  lstjog->setSortingEnabled(true);
  for (const std::string& n : nomes::elenco()) lstjog->addItem(item(QString::fromStdString(n)));
  // It ends at the window's edge, where its scroll bar can be seen and used, and reaches left
  // as far as the longest name needs at the window's font.
  {
    int nome = 0;
    for (const std::string& n : nomes::elenco())
      nome = std::max(nome, lstjog->fontMetrics().horizontalAdvance(QString::fromStdString(n)));
    const QStyle* s = lstjog->style();
    // A character to spare: at a larger scale the text is laid out a little wider than
    // measured, and the name would be cut short.
    const int precisa = 2 * lstjog->frameWidth() + nome +
                        2 * (s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstjog) + 1) +
                        lstjog->fontMetrics().averageCharWidth() +
                        s->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstjog);
    const int largura = std::max(286 - 208, precisa);
    // Above the status line, which a larger font makes taller.
    lstjog->setGeometry(286 - largura, 51, largura, std::min(92, topolinha() - 2 - 51));
  }
  lstjog->hide();
  lstjog->OnKeyDown = [this](QKeyEvent* k) {
    if (!perguntou_) return true;
    if (rede_ && k->key() == Qt::Key_Escape) return voltadarede();
    if (!enter(k)) return false;
    lstjogDblClick();
    return true;
  };
  lstjog->OnDblClick = [this] { lstjogDblClick(); };
  connect(lstjog, &QListWidget::currentRowChanged, this, [this](int) { lstjogClick(); });

  // A current item from the start, so that the list's first focus selects nothing by itself
  // (which would speak before the first question).
  lstnum->seleciona(0);
  lstjog->seleciona(0);
  setTabOrder(lstnum, lstjog);
  lstnum->setFocus();
  // What the voice says, as text, along the bottom edge; F4 opens its history.
  (new tlinhafala(this))->setGeometry(10, topolinha(), 266, height() - 2 - topolinha());
  historico::atalho(this);
#ifdef ZUMBAR_REDE
  if (linhas > linhapessoas) sala_ = new tsala(this, amb_.servidor, amb_.ajustes);
#endif
  FormCreate();
}

TForm1::~TForm1() = default;

// The status line: 14 pixels high, or as high as a larger font needs, 2 above the bottom edge.
int TForm1::topolinha() const { return height() - 2 - std::max(14, fontMetrics().height()); }

void TForm1::ajustarotulo() {
  const int largura = width() - label1->x();
  label1->resize(largura, std::max(16, label1->heightForWidth(largura)));
}

// The lists answer the question of the label: it names them, before the focus reaches them.
void TForm1::poerotulo(const QString& texto) {
  label1->setText(texto);
  ajustarotulo();
  lstnum->setAccessibleName(texto);
  lstjog->setAccessibleName(texto);
}

void TForm1::FormCreate() {
  if (edicao_ == edicao::zumbarino) return;
  mplib::calaleitor();
  registradosvox();
}

void TForm1::registradosvox() { dosvox::registra(amb_.dosvoxini, amb_.avisa); }

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!e->spontaneous()) janela::ativa(this);
}

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !ativada_) {
    ativada_ = true;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
  return QWidget::event(e);
}

void TForm1::FormActivate() {
  if (edicao_ == edicao::zumbar) {
    mplib::calaleitor();
    pasta::ajusta();
  }
  avisasemgravacoes();
  for (int i = 1; i <= 4; ++i) escolhidos.nome[i].clear();
  reinicia();
}

// A missing clip is skipped in silence, so a game started in the wrong folder would say nothing
// at all and give no clue why.
void TForm1::avisasemgravacoes() {
  std::error_code e;
  for (const std::string& n : nomes::catalogo())
    if (std::filesystem::exists(n, e)) return;
  std::cerr << (edicao_ == edicao::zumbarino ? "zumbarino" : "zumbar")
            << ": nenhuma gravação encontrada na pasta "
            << std::filesystem::current_path(e).string() << "; o jogo segue sem voz\n";
}

void TForm1::tocamusica() {
  if (!amb_.mmp2) return;
  std::string erro;
  if (!amb_.mmp2->toca(amb_.arquivomusica, erro)) {
    // Said once: the dialogue goes on without music.
    if (!musicafalhou_) std::cerr << "zumbarino: " << amb_.arquivomusica << ": " << erro << '\n';
    musicafalhou_ = true;
  }
}

void TForm1::reinicia() {
  perguntou_ = false;
#ifdef ZUMBAR_REDE
  if (sala_) sala_->esconde();
#endif
  rede_ = false;
  if (edicao_ == edicao::zumbarino) tocamusica();
  for (int i = 1; i <= 4; ++i) {
    if (escolhidos.nome[i].empty()) continue;
    QSignalBlocker b(lstjog);
    lstjog->addItem(item(QString::fromStdString(escolhidos.nome[i])));
    escolhidos.nome[i].clear();
  }
  contador = 0;
  escolhidos.jogadores = 0;
  escolhidos.duplas = false;
  poerotulo(QStringLiteral("Quantos jogadores?"));
  // Keys typed so far (while the music started, while the window came up) are handled, and
  // dropped, now: handled after the question is queued, the first of them would look typed
  // after it, since nothing yet tells how old a key is.
  QCoreApplication::processEvents();
  const unsigned long antes = mplib::ultimonumero();
  mplib::falar("inic1.wav");
  if (lstnum->count() > linhapessoas) lstnum->setRowHidden(linhapessoas, false);
  lstnum->show();
  label1->setBuddy(lstnum);
  lstnum->seleciona(0);
  // Back from a table of people, whose own list had the focus.
  if (sala_) lstnum->setFocus();
  lstjog->hide();
  mplib::falar("2n.wav");
  guarda_->arma(antes);
  perguntou_ = true;
}

// A table being created asks how many play, as the local game does, without the answer that
// led here.
void TForm1::perguntaquantos() {
  poerotulo(QStringLiteral("Quantos jogadores?"));
  const unsigned long antes = mplib::ultimonumero();
  mplib::falar("inic1.wav");
  if (lstnum->count() > linhapessoas) lstnum->setRowHidden(linhapessoas, true);
  lstnum->show();
  label1->setBuddy(lstnum);
  lstnum->seleciona(0);
  lstnum->setFocus();
  lstjog->hide();
  mplib::falar("2n.wav");
  guarda_->arma(antes);
  perguntou_ = true;
}

void TForm1::perguntanome() {
  poerotulo(QString::fromUtf8(textos[0]));
  const unsigned long antes = mplib::ultimonumero();
  mplib::falar("inic2.wav");
  lstjog->show();
  label1->setBuddy(lstjog);
  lstjog->seleciona(0);
  lstjog->setFocus();
  lstnum->hide();
  mplib::falar(nomes::clipnome(lstjog->selecionado().toStdString()));
  guarda_->arma(antes);
  perguntou_ = true;
}

bool TForm1::voltadarede() {
#ifdef ZUMBAR_REDE
  if (sala_) sala_->volta();
#endif
  return true;
}

// A screen reader reads the item itself; the game would only say it a second time.
void TForm1::lstnumClick() {
  if (mplib::leitorativo()) return;
  int r = lstnum->currentRow();
  if (r == linhapessoas)
    mplib::falaragora("rmpessoa.wav");
  else if (r == linhaduplas)
    mplib::falaragora("duplas.wav");
  else if (r >= 0)
    mplib::falaragora(nomes::clipn(r + 2));
}

void TForm1::lstnumDblClick() {
  if (!lstnum->isVisible() || lstnum->currentRow() < 0) return;
#ifdef ZUMBAR_REDE
  if (sala_ && lstnum->currentRow() == linhapessoas) {
    sala_->abre();
    return;
  }
  if (sala_ && rede_) {
    const int q = lstnum->currentRow();
    sala_->quantos(q == linhaduplas ? 4 : q + 2, q == linhaduplas);
    perguntanome();
    return;
  }
#endif
  const int r = lstnum->currentRow();
  desvio = r == 0 ? 0 : 1;
  escolhidos.duplas = r == linhaduplas;
  escolhidos.jogadores = escolhidos.duplas ? 4 : r + 2;
  perguntanome();
}

void TForm1::lstjogClick() {
  if (mplib::leitorativo()) return;
  if (lstjog->currentRow() >= 0)
    mplib::falaragora(nomes::clipnome(lstjog->selecionado().toStdString()));
}

void TForm1::lstjogDblClick() {
#ifdef ZUMBAR_REDE
  // The name alone: the other seats are people, or computers the server names.
  if (sala_ && rede_) {
    if (lstjog->isVisible() && lstjog->currentRow() >= 0)
      sala_->nome(lstjog->selecionado().toStdString());
    return;
  }
#endif
  if (!lstjog->isVisible() || lstjog->currentRow() < 0 || escolhidos.jogadores == 0) return;
  const int k = ++contador;
  escolhidos.nome[assento(k)] = lstjog->selecionado().toStdString();
  {
    QSignalBlocker b(lstjog);
    delete lstjog->takeItem(lstjog->currentRow());
  }
  if (k < escolhidos.jogadores) {
    const int p = pergunta(k);
    poerotulo(QString::fromUtf8(textos[p]));
    const unsigned long antes = mplib::ultimonumero();
    mplib::falar(nomes::clipopo(p));
    lstjog->seleciona(0);
    mplib::falar(nomes::clipnome(lstjog->selecionado().toStdString()));
    guarda_->arma(antes);
    return;
  }
  iniciapartida();
}

// In pairs the partner, chosen second, sits in seat 3, facing the human; the two opponents take
// seats 2 and 4, so the turns go round the table one side after the other.
int TForm1::assento(int k) const {
  if (!escolhidos.duplas) return k;
  return k == 2 ? 3 : k == 3 ? 2 : k;
}

int TForm1::pergunta(int k) const {
  if (escolhidos.duplas) return k == 1 ? 5 : k;
  return k + desvio;
}

void TForm1::iniciapartida() {
  if (!frmjogo) return;
  tdomino* dom = frmjogo->dom;
  dom->jogadores = escolhidos.jogadores;
  dom->duplas = escolhidos.duplas;
  for (int i = 1; i <= escolhidos.jogadores; ++i) dom->jogador[i]->nome = escolhidos.nome[i];
  frmjogo->Tag = 0;
  if (edicao_ == edicao::zumbarino && amb_.mmp2) amb_.mmp2->para();
  const int r = frmjogo->exec();
  if (r == 2) {
    fimdoprograma();
    return;
  }
  reinicia();
  janela::ativa(this);
  lstnum->setFocus();
}

void TForm1::fimdoprograma() {
  // The game window has said "fim de jogo" to its end as it closed.
  if (edicao_ == edicao::zumbar) mplib::liberaleitor();
  // At once: no close handler, no waiting for the clip.
  encerrado_ = true;
  if (amb_.encerra) amb_.encerra();
}

void TForm1::FormCloseQuery() {
  mplib::falaragora("fimjogo.wav");
  mplib::esperafalando();
  if (edicao_ == edicao::zumbar) mplib::liberaleitor();
}

void TForm1::closeEvent(QCloseEvent* e) {
  if (encerrado_) {
    e->accept();
    return;
  }
  FormCloseQuery();
  encerrado_ = true;
  e->accept();
  if (amb_.encerra) amb_.encerra();
}
