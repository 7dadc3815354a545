#include "sala.h"

#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSysInfo>
#include <QTimer>

#include <map>

#include "guarda.h"
#include "janela.h"
#include "leitortela.h"
#include "lista.h"
#include "mplib.h"
#include "nomes.h"
#include "udom.h"
#include "udom2.h"

namespace {

// What a row of the table's list does when chosen.
enum acao { criar = 1, entrar, voltar, comecar, codigo, lugar, sair, jogadores, conta };

constexpr int papelclipes = Qt::UserRole;
constexpr int papelacao = Qt::UserRole + 1;
constexpr int papelvalor = Qt::UserRole + 2;  // a seat's number, or a count's answer

// The answers of the count question as the first question has them; 5 is four in pairs.
constexpr int emduplas = 5;

bool enter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

void diz(const std::vector<std::string>& clipes, bool agora = false) {
  for (std::size_t i = 0; i < clipes.size(); ++i) {
    if (i == 0 && agora)
      mplib::falaragora(clipes[i]);
    else
      mplib::falar(clipes[i]);
  }
}

QStringList paralista(const std::vector<std::string>& v) {
  QStringList l;
  for (const auto& s : v) l << QString::fromStdString(s);
  return l;
}

std::vector<std::string> devolta(const QStringList& l) {
  std::vector<std::string> v;
  for (const QString& s : l) v.push_back(s.toStdString());
  return v;
}

QListWidgetItem* linha(tlista* l, const QString& texto, const std::vector<std::string>& clipes,
                       int a, int valor = 0) {
  auto* i = new QListWidgetItem(texto);
  i->setSizeHint(QSize(100, 13));
  i->setData(papelclipes, paralista(clipes));
  i->setData(papelacao, a);
  i->setData(papelvalor, valor);
  l->addItem(i);
  return i;
}

// The seat a partner sits in, in pairs: 1 with 3, 2 with 4.
int parceiro(int assento) { return assento <= 2 ? assento + 2 : assento - 2; }

// The seats' objects of a `lugares`, by seat number.
QJsonObject doassento(const QJsonObject& lugares, int n) {
  for (const QJsonValue& v : lugares.value("assentos").toArray())
    if (v.toObject().value("assento").toInt() == n) return v.toObject();
  return {};
}

// A digit of the code as it is spoken.
std::string clipedigito(QChar c) { return nomes::clipn(c.digitValue()); }

bool rosterio(const QString& n) {
  for (const std::string& e : nomes::elenco())
    if (n.toStdString() == e) return true;
  return false;
}

}  // namespace

tsala::tsala(TForm1* f, const std::string& servidor, const std::string& ajustes)
    : QObject(f), f_(f), servidor_(QString::fromStdString(servidor)) {
  ajustes_ =
      ajustes.empty()
          ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                        QStringLiteral("zumbar"), QStringLiteral("zumbar"))
          : std::make_unique<QSettings>(QString::fromStdString(ajustes), QSettings::IniFormat);

  lstmesa = new tlista(f);
  lstmesa->setObjectName("lstmesa");
  lstmesa->setGeometry(10, 51, 266, std::min(92, f->topolinha() - 2 - 51));
  lstmesa->hide();
  lstmesa->OnKeyDown = [this](QKeyEvent* k) { return teclalista(k); };
  lstmesa->OnDblClick = [this] { escolhe(); };
  connect(lstmesa, &QListWidget::currentRowChanged, this, [this](int r) {
    if (r < 0 || mplib::leitorativo()) return;
    diz(devolta(lstmesa->item(r)->data(papelclipes).toStringList()), true);
  });

  edtcodigo = new QLineEdit(f);
  edtcodigo->setObjectName("edtcodigo");
  edtcodigo->setGeometry(10, 51, 120, std::max(22, f->fontMetrics().height() + 8));
  edtcodigo->setMaxLength(5);
  edtcodigo->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtcodigo));
  edtcodigo->hide();
  edtcodigo->installEventFilter(this);
  connect(edtcodigo, &QLineEdit::textChanged, this, [this](const QString& t) {
    const QString antes = std::exchange(textocodigo_, t);
    digitou(antes, t);
  });

  connect(&c_, &rede::cliente::mensagem, this, &tsala::mensagem);
  connect(&c_, &rede::cliente::caiu, this, [this] {
    if (passo_ == passo::jogo) {
      if (f_->frmjogo) f_->frmjogo->recebe(QJsonObject{{"tipo", "caiu"}});
    } else if (passo_ == passo::espera || passo_ == passo::arruma) {
      diz({"rmcaiuv.wav"});
    }
  });
  connect(&c_, &rede::cliente::voltou, this, [this] {
    if (passo_ == passo::jogo) {
      if (f_->frmjogo) f_->frmjogo->recebe(QJsonObject{{"tipo", "voltou"}});
    } else if (passo_ == passo::espera || passo_ == passo::arruma) {
      diz({"rmvoltou.wav"});
    }
  });
  connect(&c_, &rede::cliente::falhou, this, [this](const QString&) {
    // Before the first answer: no server there. Later failures are attempts to come back.
    if (passo_ != passo::ligando) return;
    c_.desliga();
    diz({"rmsemsrv.wav"}, true);
    menu();
  });
  connect(&c_, &rede::cliente::encerrada, this, [this](const QString&) {
    if (passo_ == passo::jogo) {
      if (f_->frmjogo)
        f_->frmjogo->recebe(QJsonObject{{"tipo", "perdida"}, {"motivo", "encerrada"}});
      return;
    }
    if (passo_ == passo::fora) return;
    diz({"rmencerr.wav"}, true);
    menu();
  });
}

tsala::~tsala() = default;

// A question of the table's: the label names the list (or the code's field), said and shown.
void tsala::pergunta(const QString& rotulo, const std::vector<std::string>& clipes, QWidget* foco) {
  f_->poerotulo(rotulo);
  lstmesa->setAccessibleName(rotulo);
  edtcodigo->setAccessibleName(rotulo);
  const unsigned long antes = mplib::ultimonumero();
  diz(clipes);
  f_->lstnum->hide();
  f_->lstjog->hide();
  lstmesa->setVisible(foco == lstmesa);
  edtcodigo->setVisible(foco == edtcodigo);
  f_->label1->setBuddy(foco);
  foco->setFocus();
  f_->guarda_->arma(antes);
  f_->perguntou_ = true;
}

void tsala::abre() {
  f_->rede_ = true;
  menu();
}

void tsala::menu() {
  passo_ = passo::menu;
  criando_ = false;
  voltando_ = false;
  {
    QSignalBlocker b(lstmesa);
    lstmesa->clear();
    linha(lstmesa, QStringLiteral("criar uma mesa"), {"rmcriar.wav"}, criar);
    linha(lstmesa, QStringLiteral("entrar numa mesa"), {"rmentrar.wav"}, entrar);
    if (ajustes_->value("rede/endereco").toString() == servidor_ &&
        !ajustes_->value("rede/bilhete").toString().isEmpty())
      linha(lstmesa, QString::fromUtf8("voltar à mesa"), {"rmvoltar.wav"}, voltar);
    lstmesa->seleciona(0);
  }
  pergunta(QStringLiteral("Criar ou entrar numa mesa?"), {"rmmesaq.wav", "rmcriar.wav"}, lstmesa);
}

void tsala::pedecodigo() {
  passo_ = passo::codigo;
  {
    QSignalBlocker b(edtcodigo);
    edtcodigo->clear();
    textocodigo_.clear();
  }
  pergunta(QString::fromUtf8("Digite o código da mesa"), {"rmcodq.wav"}, edtcodigo);
}

void tsala::quantos(int jogadores, bool duplas) {
  jogadores_ = jogadores;
  duplas_ = duplas;
  passo_ = passo::nome;
}

void tsala::nome(const std::string& n) {
  nome_ = QString::fromStdString(n);
  liga();
  if (criando_)
    c_.cria(nome_, jogadores_, duplas_);
  else
    c_.entra(codigo_, nome_);
}

void tsala::liga() {
  passo_ = passo::ligando;
  ouviulugares_ = false;
  meuassento_ = 0;
  lugares_ = {};
  pendente_ = {};
  f_->poerotulo(QStringLiteral("Ligando ao servidor"));
  lstmesa->hide();
  edtcodigo->hide();
  f_->lstjog->hide();
  f_->lstnum->hide();
  diz({"rmligand.wav"});
  if (!c_.ligando()) c_.liga(QUrl(servidor_));
}

void tsala::escolhe() {
  QListWidgetItem* i = lstmesa->currentItem();
  if (!i || !lstmesa->isVisible()) return;
  switch (i->data(papelacao).toInt()) {
    case criar:
      criando_ = true;
      passo_ = passo::quantos;
      f_->perguntaquantos();
      break;
    case entrar:
      criando_ = false;
      pedecodigo();
      break;
    case voltar:
      voltando_ = true;
      liga();
      c_.volta(ajustes_->value("rede/codigo").toString(),
               ajustes_->value("rede/bilhete").toString());
      break;
    case comecar:
      c_.comeca();
      break;
    case lugar: {
      // A free seat (or a computer's, between matches) takes the player there; the others
      // are said.
      const int n = i->data(papelvalor).toInt();
      const QJsonObject a = doassento(lugares_, n);
      const bool livre = a.value("quem").toString() == "livre" ||
                         (a.value("quem").toString() == "computador" &&
                          lugares_.value("fase").toString() != "jogo");
      if (livre && n != c_.assento() && c_.revisao() >= 2 && c_.pronto())
        c_.muda(n);
      else
        diz(devolta(i->data(papelclipes).toStringList()), true);
      break;
    }
    case codigo:
      diz(devolta(i->data(papelclipes).toStringList()), true);
      break;
    case jogadores:
      perguntaarruma();
      break;
    case conta: {
      const int n = i->data(papelvalor).toInt();
      const bool duplas = lugares_.value("duplas").toBool();
      const int agora = duplas ? emduplas : lugares_.value("jogadores").toInt(jogadores_);
      // The count the table has already: nothing to ask the server, as Esc.
      if (n == agora) {
        voltadaconta();
        break;
      }
      c_.arruma(n == emduplas ? 4 : n, n == emduplas);
      break;
    }
    case sair:
      // With no connection there is nobody to tell: the seat stays kept, and so does the
      // ticket, for "voltar à mesa".
      if (c_.pronto()) {
        c_.sai();
      } else {
        larga();
        f_->reinicia();
      }
      break;
  }
}

bool tsala::teclalista(QKeyEvent* k) {
  if (!f_->perguntou_) return true;
  if (k->key() == Qt::Key_Escape) {
    if (passo_ == passo::menu) {
      larga();
      f_->reinicia();
    } else if (passo_ == passo::arruma) {
      voltadaconta();
    }
    return true;
  }
  if (k->key() == Qt::Key_F1 && passo_ == passo::espera) {
    diz(clipescodigo(), true);
    return true;
  }
  if (!enter(k)) return false;
  escolhe();
  return true;
}

void tsala::volta() {
  if (passo_ == passo::quantos || passo_ == passo::nome || passo_ == passo::codigo) menu();
}

bool tsala::teclacodigo(QKeyEvent* k) {
  if (k->key() == Qt::Key_Escape) {
    menu();
    return true;
  }
  if (!enter(k)) return false;
  if (edtcodigo->text().size() != 5) {
    diz({"rmcod5.wav"}, true);
    return true;
  }
  codigo_ = edtcodigo->text();
  passo_ = passo::nome;
  edtcodigo->hide();
  f_->perguntanome();
  return true;
}

// Each digit is said as it is typed, and what Backspace takes away; a screen reader says them
// itself.
void tsala::digitou(const QString& antes, const QString& agora) {
  if (passo_ != passo::codigo || mplib::leitorativo()) return;
  if (agora.size() > antes.size() && agora.back().isDigit())
    diz({clipedigito(agora.back())}, true);
  else if (agora.size() < antes.size() && antes.back().isDigit())
    diz({"rmapagou.wav", clipedigito(antes.back())}, true);
}

void tsala::larga() {
  c_.desliga();
  passo_ = passo::fora;
  esconde();
}

void tsala::esconde() {
  lstmesa->hide();
  edtcodigo->hide();
  f_->rede_ = false;
}

void tsala::mensagem(const QJsonObject& m) {
  const QString tipo = m.value("tipo").toString();
  if (passo_ == passo::jogo) {
    if (tipo == "lugares") lugares_ = m;
    // Back after a drop to a server that no longer has the table (it restarted): the match
    // is over for good, and the window must not wait on it.
    if (tipo == "erro" && m.value("pedido").toString() == "volta" &&
        m.value("erro").toString() == "mesa") {
      esquecebilhete();
      if (f_->frmjogo) f_->frmjogo->recebe(QJsonObject{{"tipo", "perdida"}, {"motivo", "mesa"}});
      return;
    }
    if (f_->frmjogo) f_->frmjogo->recebe(m);
    return;
  }
  if (tipo == "sentado") {
    sentado(m);
  } else if (tipo == "lugares") {
    lugares(m);
    if (!pendente_.isEmpty() && (passo_ == passo::espera || passo_ == passo::ligando))
      partida(std::exchange(pendente_, {}));
  } else if (tipo == "erro") {
    erro(m);
  } else if (tipo == "arrumada") {
    if (passo_ == passo::arruma) {
      espera(false);
      selecionaacao(jogadores);
    }
  } else if (tipo == "saiu") {
    esquecebilhete();
    larga();
    f_->reinicia();
  } else if (tipo == "rodada" || (tipo == "estado" && m.value("fase").toString() == "jogo")) {
    // Back at a match from a new start, the state comes before the seats' names: the window
    // gets them first.
    if (lugares_.isEmpty())
      pendente_ = m;
    else if (passo_ == passo::espera || passo_ == passo::ligando)
      partida(m);
  }
}

void tsala::sentado(const QJsonObject& m) {
  guardabilhete();
  if (passo_ != passo::ligando) return;
  if (criando_) {
    std::vector<std::string> c{"rmcriada.wav"};
    for (const auto& s : clipescodigo()) c.push_back(s);
    diz(c, true);
  }
  (void)m;
  espera(false);
}

void tsala::lugares(const QJsonObject& m) {
  const QJsonObject antes = std::exchange(lugares_, m);
  const int meu = std::exchange(meuassento_, c_.assento());
  if (passo_ != passo::espera && passo_ != passo::arruma) return;
  std::vector<std::string> c;
  if (!ouviulugares_) {
    ouviulugares_ = true;
    // Who is there, once: the one who made the table knows it holds only them.
    if (!criando_)
      for (const QJsonValue& a : m.value("assentos").toArray())
        for (const auto& s : clipeslugar(a.toObject())) c.push_back(s);
  } else {
    c = mudancas(antes, m);
    if (meu != 0 && meu != c_.assento()) {
      for (const char* s : {"rmvoce.wav", "rmnolug.wav"}) c.push_back(s);
      c.push_back(nomes::clipn(c_.assento()));
    }
    if (antes.value("criador").toInt() != meu && m.value("criador").toInt() == c_.assento())
      c.push_back("rmvcria.wav");
  }
  diz(c);
  preencheespera(meu);
}

// What changed at the table between two `lugares`, as said to this seat: the number of
// players, and who came, went, moved, dropped or came back. People are told apart by name (a
// name sits once at a table), so a move is not heard as a leaving and a coming.
std::vector<std::string> tsala::mudancas(const QJsonObject& antes, const QJsonObject& agora) const {
  std::vector<std::string> c;
  const int jog = agora.value("jogadores").toInt();
  const bool dup = agora.value("duplas").toBool();
  if (antes.value("jogadores").toInt() != jog || antes.value("duplas").toBool() != dup) {
    c.push_back("rmmesade.wav");
    for (const auto& s : clipesjogadores(jog, dup)) c.push_back(s);
  }
  struct visto {
    int assento = 0;
    bool ligado = false;
  };
  auto pessoas = [](const QJsonObject& l) {
    std::map<std::string, visto> r;
    for (const QJsonValue& v : l.value("assentos").toArray()) {
      const QJsonObject a = v.toObject();
      if (a.value("quem").toString() == "pessoa")
        r[a.value("nome").toString().toStdString()] = {a.value("assento").toInt(),
                                                       a.value("ligado").toBool()};
    }
    return r;
  };
  const auto velhas = pessoas(antes);
  const auto novas = pessoas(agora);
  const std::string eu =
      doassento(agora, c_.assento()).value("nome").toString().toStdString();
  for (const QJsonValue& v : antes.value("assentos").toArray()) {
    const std::string nome = v.toObject().value("nome").toString().toStdString();
    if (v.toObject().value("quem").toString() == "pessoa" && !novas.count(nome) && nome != eu) {
      c.push_back(nomes::clipnome(nome));
      c.push_back("rmsaiu.wav");
    }
  }
  for (const QJsonValue& v : agora.value("assentos").toArray()) {
    const QJsonObject a = v.toObject();
    const std::string nome = a.value("nome").toString().toStdString();
    if (a.value("quem").toString() != "pessoa" || nome == eu) continue;
    const auto i = velhas.find(nome);
    if (i == velhas.end()) {
      c.push_back(nomes::clipnome(nome));
      c.push_back("rmentrou.wav");
      continue;
    }
    if (i->second.assento != a.value("assento").toInt()) {
      c.push_back(nomes::clipnome(nome));
      c.push_back("rmpassou.wav");
      c.push_back(nomes::clipn(a.value("assento").toInt()));
    }
    if (i->second.ligado != a.value("ligado").toBool()) {
      c.push_back(nomes::clipnome(nome));
      c.push_back(a.value("ligado").toBool() ? "rmvolta.wav" : "rmperdeu.wav");
    }
  }
  return c;
}

// "dois jogadores", or "quatro em duplas".
std::vector<std::string> tsala::clipesjogadores(int jogadores, bool duplas) const {
  if (duplas) return {"duplas.wav"};
  return {nomes::clipn(jogadores), "rmjogado.wav"};
}

void tsala::erro(const QJsonObject& m) {
  const QString e = m.value("erro").toString();
  const QString pedido = m.value("pedido").toString();
  const char* clipe = "rmerro.wav";
  if (e == "mesa")
    clipe = pedido == "volta" ? "rmmesfim.wav" : "rmemesa.wav";
  else if (e == "nome")
    clipe = "rmenome.wav";
  else if (e == "lotada" && pedido == "arruma")
    clipe = "rmepouco.wav";
  else if (e == "lotada" && pedido == "muda")
    clipe = "rmeocupa.wav";
  else if (e == "lotada")
    clipe = "rmelotad.wav";
  else if (e == "comecou")
    clipe = "rmecomec.wav";
  else if (e == "cheio")
    clipe = "rmecheio.wav";
  else if (e == "criador")
    clipe = "rmecriad.wav";
  else if (e == "versao")
    clipe = "rmeversa.wav";
  diz({clipe}, true);
  // Coming back by itself after a drop, to a table the server no longer has (it restarted
  // meanwhile): there is no waiting room to stay in.
  const bool semmesa = pedido == "volta" && e == "mesa";
  if (semmesa) esquecebilhete();
  if (semmesa && (passo_ == passo::espera || passo_ == passo::arruma)) {
    menu();
    return;
  }
  // A count the table refused: back in the waiting room, on the count's row, nothing changed.
  if (passo_ == passo::arruma && pedido == "arruma") {
    espera(false);
    selecionaacao(jogadores);
    return;
  }
  if (passo_ != passo::ligando) return;
  // Where the refusal leaves the player: the code again, the name again, or the table's
  // question.
  if (e == "versao") c_.desliga();
  if (pedido == "entra" && e == "mesa") {
    pedecodigo();
  } else if (pedido == "entra" && e == "nome") {
    passo_ = passo::nome;
    f_->perguntanome();
  } else {
    menu();
  }
}

void tsala::espera(bool novamente) {
  passo_ = passo::espera;
  preencheespera();
  // The room opens on its first row, not on the row the last list had selected.
  lstmesa->seleciona(0);
  const QString rotulo = QStringLiteral("Mesa %1").arg(c_.codigo());
  std::vector<std::string> c;
  if (novamente) c.push_back(c_.criador() ? "jogarout.wav" : "rmespera.wav");
  pergunta(rotulo, c, lstmesa);
  lstmesa->setAccessibleName(QStringLiteral("lugares"));
}

void tsala::preencheespera(int meuantes) {
  if (passo_ != passo::espera) return;
  // The focus stays on the same row (the same seat, the count) even when rows come or go, and
  // on the player's own seat when the player was moved.
  const int antes = lstmesa->currentRow();
  const QListWidgetItem* atual = lstmesa->currentItem();
  const int acaoantes = atual ? atual->data(papelacao).toInt() : 0;
  int valorantes = atual ? atual->data(papelvalor).toInt() : 0;
  if (acaoantes == lugar && meuantes != 0 && valorantes == meuantes) valorantes = c_.assento();
  QSignalBlocker b(lstmesa);
  lstmesa->clear();
  const QString cod = c_.codigo();
  if (c_.criador())
    linha(lstmesa, QString::fromUtf8("começar a partida"), {"rmcomeca.wav"}, comecar);
  linha(lstmesa, QString::fromUtf8("código da mesa: %1").arg(cod), clipescodigo(), codigo);
  for (const QJsonValue& v : lugares_.value("assentos").toArray()) {
    const QJsonObject a = v.toObject();
    const int n = a.value("assento").toInt();
    QString t = QStringLiteral("lugar %1: ").arg(n);
    const QString quem = a.value("quem").toString();
    if (quem == "livre")
      t += QStringLiteral("livre");
    else
      t += a.value("nome").toString();
    if (n == c_.assento()) t += QString::fromUtf8(" (você)");
    if (quem == "computador") t += QStringLiteral(" (computador)");
    if (quem == "pessoa" && !a.value("ligado").toBool()) t += QString::fromUtf8(" (sem conexão)");
    // In pairs the partner, shown short to fit the row; a screen reader gets the words said.
    QString parceironome;
    if (lugares_.value("duplas").toBool()) {
      const int p = parceiro(n);
      const QJsonObject b = doassento(lugares_, p);
      if (p == c_.assento())
        parceironome = QString::fromUtf8("você");
      else if (b.value("quem").toString() != "livre")
        parceironome = b.value("nome").toString();
    }
    QListWidgetItem* i =
        linha(lstmesa, parceironome.isEmpty() ? t : t + QStringLiteral(" (com %1)").arg(parceironome),
              clipeslugar(a), lugar, n);
    if (!parceironome.isEmpty())
      i->setData(Qt::AccessibleTextRole, t + QStringLiteral(" (em dupla com %1)").arg(parceironome));
    const bool livre = quem == "livre" || (quem == "computador" &&
                                           lugares_.value("fase").toString() != "jogo");
    if (livre && c_.revisao() >= 2)
      i->setData(Qt::AccessibleDescriptionRole, QString::fromUtf8("Enter senta você neste lugar"));
  }
  if (c_.criador()) {
    const int jog = lugares_.value("jogadores").toInt(jogadores_);
    const bool dup = lugares_.value("duplas").toBool();
    std::vector<std::string> c{"rmnjogad.wav"};
    for (const auto& s : clipesjogadores(jog, dup)) c.push_back(s);
    linha(lstmesa,
          QString::fromUtf8("número de jogadores: %1")
              .arg(dup ? QStringLiteral("4 em duplas") : QString::number(jog)),
          c, jogadores);
  }
  linha(lstmesa, QStringLiteral("sair da mesa"), {"rmsair.wav"}, sair);
  int r = std::clamp(antes, 0, lstmesa->count() - 1);
  for (int i = 0; i < lstmesa->count(); ++i)
    if (lstmesa->item(i)->data(papelacao).toInt() == acaoantes &&
        lstmesa->item(i)->data(papelvalor).toInt() == valorantes)
      r = i;
  lstmesa->seleciona(r);
}

std::vector<std::string> tsala::clipescodigo() const {
  std::vector<std::string> c{"rmcodigo.wav"};
  for (QChar d : c_.codigo())
    if (d.isDigit()) c.push_back(clipedigito(d));
  return c;
}

std::vector<std::string> tsala::clipeslugar(const QJsonObject& a) const {
  const int n = a.value("assento").toInt();
  const QString quem = a.value("quem").toString();
  const QString nome = a.value("nome").toString();
  std::vector<std::string> c;
  if (quem == "livre" || !rosterio(nome)) {
    c = {"rmlugar.wav", nomes::clipn(n), "rmlivre.wav"};
    for (const auto& s : clipesdupla(n)) c.push_back(s);
    return c;
  }
  c.push_back(n == c_.assento() ? "rmvoce.wav" : nomes::clipnome(nome.toStdString()));
  c.push_back("rmnolug.wav");
  c.push_back(nomes::clipn(n));
  if (quem == "computador") c.push_back("rmcomput.wav");
  if (quem == "pessoa" && !a.value("ligado").toBool()) c.push_back("rmperdeu.wav");
  for (const auto& s : clipesdupla(n)) c.push_back(s);
  return c;
}

// In pairs, whom a seat plays with: "em dupla com bambu", "em dupla com você".
std::vector<std::string> tsala::clipesdupla(int n) const {
  if (!lugares_.value("duplas").toBool()) return {};
  const int p = parceiro(n);
  if (p == c_.assento()) return {"rmdupcom.wav", "rmvoce.wav"};
  const QJsonObject b = doassento(lugares_, p);
  const QString nome = b.value("nome").toString();
  if (b.value("quem").toString() == "livre" || !rosterio(nome)) return {};
  return {"rmdupcom.wav", nomes::clipnome(nome.toStdString())};
}

// The count question of the waiting room, asked as the first question asks it, on the count
// the table has now.
void tsala::perguntaarruma() {
  passo_ = passo::arruma;
  const int jog = lugares_.value("jogadores").toInt(jogadores_);
  const bool dup = lugares_.value("duplas").toBool();
  const int agora = dup ? emduplas : jog;
  int linhaatual = 0;
  {
    QSignalBlocker b(lstmesa);
    lstmesa->clear();
    for (int n : {2, 3, 4, emduplas}) {
      if (n == agora) linhaatual = lstmesa->count();
      linha(lstmesa, n == emduplas ? QStringLiteral("4 em duplas") : QString::number(n),
            n == emduplas ? std::vector<std::string>{"duplas.wav"}
                          : std::vector<std::string>{nomes::clipn(n)},
            conta, n);
    }
    lstmesa->seleciona(linhaatual);
  }
  pergunta(QStringLiteral("Quantos jogadores?"),
           {"inic1.wav", devolta(lstmesa->item(linhaatual)->data(papelclipes).toStringList())[0]},
           lstmesa);
}

// Out of the count question with nothing changed: back on the count's row, said again.
void tsala::voltadaconta() {
  espera(false);
  selecionaacao(jogadores);
  if (QListWidgetItem* i = lstmesa->currentItem(); i && !mplib::leitorativo())
    diz(devolta(i->data(papelclipes).toStringList()), true);
}

void tsala::selecionaacao(int a) {
  for (int r = 0; r < lstmesa->count(); ++r)
    if (lstmesa->item(r)->data(papelacao).toInt() == a) {
      QSignalBlocker b(lstmesa);
      lstmesa->seleciona(r);
      return;
    }
}

// The match begins: the game window plays it from this seat. Its modal loop starts from a
// timer, outside the socket's signal, which would not deliver another message inside itself.
void tsala::partida(const QJsonObject& m) {
  Tfrmjogo* j = f_->frmjogo;
  if (!j) return;
  passo_ = passo::jogo;
  pendente_ = {};
  lstmesa->hide();
  j->remoto(c_.assento(), [this](const QJsonObject& o) { c_.envia(o); });
  if (!lugares_.isEmpty()) j->recebe(lugares_);
  j->recebe(m);
  QTimer::singleShot(0, this, [this, j] {
    if (f_->edicao_ == edicao::zumbarino && f_->amb_.mmp2) f_->amb_.mmp2->para();
    j->Tag = 0;
    const int r = j->exec();
    if (r == 2) {
      f_->fimdoprograma();
      return;
    }
    janela::ativa(f_);
    // 3: the table is gone; the player chooses another.
    if (r == 3)
      menu();
    else
      espera(true);
  });
}

void tsala::guardabilhete() {
  ajustes_->setValue("rede/endereco", servidor_);
  ajustes_->setValue("rede/codigo", c_.codigo());
  ajustes_->setValue("rede/bilhete", c_.bilhete());
  ajustes_->sync();
  // The ticket is a secret: the file that keeps it is the player's alone.
  if (ajustes_->format() != QSettings::NativeFormat || QSysInfo::productType() != "windows")
    QFile::setPermissions(ajustes_->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

void tsala::esquecebilhete() {
  ajustes_->remove("rede");
  ajustes_->sync();
}

bool tsala::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtcodigo && e->type() == QEvent::KeyPress)
    return teclacodigo(static_cast<QKeyEvent*>(e));
  return QObject::eventFilter(alvo, e);
}
