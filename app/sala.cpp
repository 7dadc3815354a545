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
enum acao { criar = 1, entrar, voltar, comecar, codigo, lugar, sair };

constexpr int papelclipes = Qt::UserRole;
constexpr int papelacao = Qt::UserRole + 1;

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

void linha(tlista* l, const QString& texto, const std::vector<std::string>& clipes, int a) {
  auto* i = new QListWidgetItem(texto);
  i->setSizeHint(QSize(100, 13));
  i->setData(papelclipes, paralista(clipes));
  i->setData(papelacao, a);
  l->addItem(i);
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
    } else if (passo_ == passo::espera) {
      diz({"rmcaiuv.wav"});
    }
  });
  connect(&c_, &rede::cliente::voltou, this, [this] {
    if (passo_ == passo::jogo) {
      if (f_->frmjogo) f_->frmjogo->recebe(QJsonObject{{"tipo", "voltou"}});
    } else if (passo_ == passo::espera) {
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
    case codigo:
    case lugar:
      diz(devolta(i->data(papelclipes).toStringList()), true);
      break;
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
  if (passo_ != passo::espera) return;
  std::vector<std::string> c;
  const QJsonArray novos = m.value("assentos").toArray();
  if (!ouviulugares_) {
    ouviulugares_ = true;
    // Who is there, once: the one who made the table knows it holds only them.
    if (!criando_)
      for (const QJsonValue& a : novos)
        for (const auto& s : clipeslugar(a.toObject())) c.push_back(s);
  } else {
    const QJsonArray velhos = antes.value("assentos").toArray();
    for (qsizetype i = 0; i < novos.size(); ++i) {
      const QJsonObject n = novos[i].toObject();
      const QJsonObject v = i < velhos.size() ? velhos[i].toObject() : QJsonObject{};
      const std::string nome = n.value("nome").toString().toStdString();
      const std::string velho = v.value("nome").toString().toStdString();
      const bool pessoa = n.value("quem").toString() == "pessoa";
      const bool erapessoa = v.value("quem").toString() == "pessoa";
      if (n.value("assento").toInt() == c_.assento()) continue;
      if (pessoa && (!erapessoa || nome != velho)) {
        c.push_back(nomes::clipnome(nome));
        c.push_back("rmentrou.wav");
      } else if (!pessoa && erapessoa) {
        c.push_back(nomes::clipnome(velho));
        c.push_back("rmsaiu.wav");
      } else if (pessoa && v.value("ligado").toBool() != n.value("ligado").toBool()) {
        c.push_back(nomes::clipnome(nome));
        c.push_back(n.value("ligado").toBool() ? "rmvolta.wav" : "rmperdeu.wav");
      }
    }
    if (antes.value("criador").toInt() != c_.assento() &&
        m.value("criador").toInt() == c_.assento())
      c.push_back("rmvcria.wav");
  }
  diz(c);
  preencheespera();
}

void tsala::erro(const QJsonObject& m) {
  const QString e = m.value("erro").toString();
  const QString pedido = m.value("pedido").toString();
  const char* clipe = "rmerro.wav";
  if (e == "mesa")
    clipe = pedido == "volta" ? "rmmesfim.wav" : "rmemesa.wav";
  else if (e == "nome")
    clipe = "rmenome.wav";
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
  if (semmesa && passo_ == passo::espera) {
    menu();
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

void tsala::preencheespera() {
  if (passo_ != passo::espera) return;
  const int antes = lstmesa->currentRow();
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
    linha(lstmesa, t, clipeslugar(a), lugar);
  }
  linha(lstmesa, QStringLiteral("sair da mesa"), {"rmsair.wav"}, sair);
  lstmesa->seleciona(std::clamp(antes, 0, lstmesa->count() - 1));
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
  if (quem == "livre" || !rosterio(nome)) return {"rmlugar.wav", nomes::clipn(n), "rmlivre.wav"};
  std::vector<std::string> c;
  c.push_back(n == c_.assento() ? "rmvoce.wav" : nomes::clipnome(nome.toStdString()));
  c.push_back("rmnolug.wav");
  c.push_back(nomes::clipn(n));
  if (quem == "computador") c.push_back("rmcomput.wav");
  if (quem == "pessoa" && !a.value("ligado").toBool()) c.push_back("rmperdeu.wav");
  return c;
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
