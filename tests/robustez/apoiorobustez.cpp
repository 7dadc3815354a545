#include "apoiorobustez.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "lista.h"
#include "mplib.h"
#include "musica.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"
#include "programa.h"
#include "udom2.h"
#include "usec.h"

namespace robustez {

namespace {

// The terminal's stderr while a capturaerro holds fd 2: a hung run must still be told there.
int stderrdotermo = -1;

void poe32(QByteArray& b, int pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

const char* nomedano(dano d) {
  switch (d) {
    case dano::vazio:
      return "Empty";
    case dano::truncado:
      return "Truncated";
    case dano::cabecalho:
      return "WrongHeader";
    case dano::pasta:
      return "Directory";
    case dano::ilegivel:
      return "Unreadable";
    case dano::enorme:
      return "Huge";
  }
  return "?";
}

bool estraga(apoio::pastaclipes& p, const std::string& nome, dano d) {
  p.tira(nome);
  const std::string caminho = p.caminho(nome);
  switch (d) {
    case dano::vazio:
      p.poebytes(nome, QByteArray());
      return true;
    case dano::truncado: {
      const QByteArray w = apoio::wav(200);
      p.poebytes(nome, w.left(w.size() / 2));
      return true;
    }
    case dano::cabecalho: {
      QByteArray w = apoio::wav(50);
      w.replace(8, 4, "AVI ");
      p.poebytes(nome, w);
      return true;
    }
    case dano::pasta:
      return std::filesystem::create_directory(caminho);
    case dano::ilegivel: {
      p.poe(nome, 50);
      std::filesystem::permissions(caminho, std::filesystem::perms::none);
      std::ifstream f(caminho, std::ios::binary);
      return !f.is_open();
    }
    case dano::enorme: {
      // A sound header for 100 MB of silence over a sparse file: the bytes are all there, as
      // zeros, without taking the disk space.
      constexpr std::uint32_t dados = 100u * 1024 * 1024;
      QByteArray w = apoio::wav(0, false, 2);
      poe32(w, 4, 36 + dados);
      poe32(w, 40, dados);
      p.poebytes(nome, w);
      std::error_code e;
      std::filesystem::resize_file(caminho, 44 + static_cast<std::uintmax_t>(dados), e);
      return !e;
    }
  }
  return false;
}

capturaerro::capturaerro() {
  std::fflush(stderr);
  QTemporaryFile t(QDir::tempPath() + QStringLiteral("/erroXXXXXX"));
  if (!t.open()) return;
  t.setAutoRemove(false);
  caminho_ = t.fileName().toStdString();
  t.close();
  arquivo_ = std::fopen(caminho_.c_str(), "wb");
  if (!arquivo_) return;
  salvo_ = dup(2);
  dup2(fileno(arquivo_), 2);
  stderrdotermo = salvo_;
}

capturaerro::~capturaerro() {
  std::fflush(stderr);
  if (stderrdotermo == salvo_) stderrdotermo = -1;
  if (salvo_ >= 0) {
    dup2(salvo_, 2);
    close(salvo_);
  }
  if (arquivo_) std::fclose(arquivo_);
  std::error_code e;
  if (!caminho_.empty()) std::filesystem::remove(caminho_, e);
}

std::string capturaerro::texto() const {
  std::fflush(stderr);
  if (!arquivo_) return std::string();
  std::ifstream f(caminho_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

int relatos(const std::string& saida, const std::string& nome) {
  const std::string trecho = "não foi possível tocar \"" + nome + "\"";
  int n = 0;
  for (auto p = saida.find(trecho); p != std::string::npos; p = saida.find(trecho, p + 1)) ++n;
  return n;
}

std::vector<std::string> falharam() {
  std::vector<std::string> r;
  std::set<std::string> vistos;
  for (const auto& d : mplib::diario())
    if (d.t == mplib::registro::falhou && vistos.insert(d.nome).second) r.push_back(d.nome);
  return r;
}

namespace {

std::size_t contadom2() {
  std::size_t n = 0;
  for (const auto& d : mplib::diario())
    if (d.t == mplib::registro::enfileirado && d.nome == "dom2.wav") ++n;
  return n;
}

}  // namespace

vigia::vigia(tdomino* d) : d_(d), dom2_(contadom2()), namesa_(d->namesa) {
  d_->OnJogada = [this](tdomino*) { confere(); };
}

vigia::~vigia() { d_->OnJogada = nullptr; }

bool vigia::emjogada() const { return contadom2() > dom2_; }

void vigia::confere() {
  ++jogadas;
  const auto falha = [this](const std::string& f) {
    if (falhas.size() < 20)
      falhas.push_back("move " + std::to_string(jogadas) + " (" + std::to_string(d_->namesa) +
                       " on the table): " + f);
  };
  const std::size_t dom2 = contadom2();
  if (dom2 != dom2_ + 1)
    falha(std::to_string(dom2 - dom2_) + " tile sounds queued since the last tile was laid");
  dom2_ = dom2;
  if (d_->namesa == 1) {
    if (d_->ponta1 != 6 || d_->ponta2 != 6) falha("an opening that is not the double six");
  } else if (d_->namesa != namesa_ + 1) {
    falha("the table went from " + std::to_string(namesa_) + " to " + std::to_string(d_->namesa) +
          " tiles in one move");
  }
  namesa_ = d_->namesa;
  if (const std::string e = d_->confere(); !e.empty()) falha(e);
}

std::string logincompleto(const QStringList& placar) {
  if (placar.size() < 3) return "a log of " + std::to_string(placar.size()) + " lines";
  if (placar.front() != QStringLiteral("** Inicio do jogo **"))
    return "the log begins with " + placar.front().toStdString();
  // In pairs the log names the pairs after its first line, and every score and the winner is
  // a pair's.
  static const QRegularExpression duplas("^Duplas: [a-z]+ e [a-z]+ contra [a-z]+ e [a-z]+\\.$");
  const bool pares = duplas.match(placar[1]).hasMatch();
  static const QRegularExpression fim("^\\*\\* [a-z]+ Venceu a partida\\. \\*\\*$");
  static const QRegularExpression fimpar(
      "^\\*\\* A dupla de [a-z]+ e [a-z]+ Venceu a partida\\. \\*\\*$");
  if (!(pares ? fimpar : fim).match(placar.back()).hasMatch())
    return "the log ends with " + placar.back().toStdString();
  static const QRegularExpression rodada(
      "^([a-z]+ bateu\\.|[a-z]+ Ganhou por pontos\\.|ANULADA por empate\\.)$");
  static const QRegularExpression rodadapar(
      "^([a-z]+ bateu\\.|[a-z]+ Ganhou por pontos\\.) A dupla de [a-z]+ e [a-z]+ tem [0-9]+ "
      "pontos?\\.$|^ANULADA por empate\\.$");
  for (int i = pares ? 2 : 1; i + 1 < placar.size(); ++i)
    if (!(pares ? rodadapar : rodada).match(placar[i]).hasMatch())
      return "a log line " + placar[i].toStdString();
  return {};
}

namespace {

struct semmusica : musica::tocador {
  bool toca(const std::string&, std::string&) override { return true; }
  void para() override {}
  bool tocando() override { return false; }
};

// The last keys sent, focus moves and window activations, for the report of a hung run.
std::deque<std::string> rastro;

void rastreia(std::string linha) {
  linha = std::to_string(mplib::diario().size()) + " " + linha;
  rastro.push_back(std::move(linha));
  if (rastro.size() > 60) rastro.pop_front();
}

std::string descreve(const QObject* o) {
  if (!o) return "none";
  std::string r = o->metaObject()->className();
  // Piece by piece: the cross-compiler warns of an overlap in a sum appended at once.
  if (!o->objectName().isEmpty()) r.append(" ").append(o->objectName().toStdString());
  if (const auto* t = qobject_cast<const tpedradomino*>(o))
    r.append(" [")
        .append(std::to_string(t->valor1()))
        .append("|")
        .append(std::to_string(t->valor2()))
        .append(" of ")
        .append(std::to_string(t->dono))
        .append("]");
  return r;
}

// Answers the program by keys, one step every few milliseconds. Each step asks for the next one
// before it acts, because an action may hold the stack for a whole match (the game window's
// modal loop runs inside the key that took the last name) and the steps must go on inside it.
class condutor : public QObject {
 public:
  condutor(programa& p, const roteiro& r, resultado& res) : p_(p), r_(r), res_(res) {}

  void comeca() { agenda(); }
  bool fim = false;

  // Where the driver stands, for the report of a hung run.
  std::string estado() const {
    const Tfrmjogo* j = p_.frmjogo.get();
    const auto* t = qobject_cast<const tpedradomino*>(QApplication::focusWidget());
    return "driver: moving " + std::to_string(movendo_) + ", reported " + std::to_string(relatou_) +
           ", end list shown " + std::to_string(j->lstqual->isVisible()) + ", seat 1 holds " +
           std::to_string(j->dom->jogador[1]->npedras) + ", focused tile's owner " +
           (t ? std::to_string(t->dono) : std::string("-"));
  }

 private:
  void agenda() {
    QTimer::singleShot(2, this, [this] { passo(); });
  }

  // A key click handles the pending events after each key, timers included, so the next step
  // would run inside this one: a report group cut in two by a move leaves the hand turned over
  // and the driver waiting for a focus that never comes back. Only a key whose action holds the
  // stack (the match, a move, the program's end) lets the steps go on inside it.
  void tecla(int k, Qt::KeyboardModifiers m = Qt::NoModifier, bool prende = false) {
    QWidget* a = QApplication::activeWindow();
    rastreia("key " + std::to_string(k) + " to " + descreve(a) + ", focus " +
             descreve(QApplication::focusWidget()));
    if (!a || !a->windowHandle()) return;
    const bool antes = quieto_;
    quieto_ = !prende;
    QTest::keyClick(a->windowHandle(), static_cast<Qt::Key>(k), m);
    quieto_ = antes;
  }

  void passo() {
    if (fim) return;
    agenda();
    if (quieto_) return;
    QWidget* a = QApplication::activeWindow();
    if (!a || !mplib::calado() || mplib::embutidotocando()) return;
    if (a == p_.Form2.get()) return novojogo();
    // Inside seat 1's move the computers are playing: nothing to answer but the play-again
    // window, which comes up inside the move that ends the match.
    if (movendo_) return;
    if (a == p_.Form1.get()) return selecao();
    if (a == p_.frmjogo.get()) return vez();
  }

  void selecao() {
    TForm1* f = p_.Form1.get();
    // Not asked yet: the window's first activation has not run (on Windows the driver's timer
    // can come first), and no player answers before the question.
    if (f->lstnum->isVisible() && f->label1->text() != QStringLiteral("Quantos jogadores?")) return;
    if (f->lstnum->isVisible()) {
      if (f->lstnum->currentRow() < (r_.duplas ? 3 : r_.jogadores - 2)) return tecla(Qt::Key_Down);
      return tecla(Qt::Key_Return);
    }
    if (!f->lstjog->isVisible()) return;
    if (!percorreu_) {
      if (f->lstjog->currentRow() < f->lstjog->count() - 1) return tecla(Qt::Key_Down);
      percorreu_ = true;
    }
    // The last name runs the whole match inside this key.
    tecla(Qt::Key_Return, Qt::NoModifier, true);
  }

  void novojogo() {
    tdomino* dom = p_.frmjogo->dom;
    if (respondendo_ == 0) {
      res_.placar = dom->placar;
      for (int s = 1; s <= dom->jogadores; ++s)
        res_.maiorpontos = std::max(res_.maiorpontos, dom->jogador[s]->pontos());
      respondendo_ = 1;
      return tecla(Qt::Key_Tab);  // to "NÃO", which says its name
    }
    if (respondendo_ == 1) {
      respondendo_ = 2;
      tecla(Qt::Key_Return, Qt::NoModifier, true);
    }
  }

  void vez() {
    Tfrmjogo* j = p_.frmjogo.get();
    tdomino* dom = j->dom;
    if (j->lstqual->isVisible()) {
      if (++escolhas_ % 2 == 0) return tecla(Qt::Key_Down);  // the list says the other end
      return mover();
    }
    tpessdomino* h = dom->jogador[1];
    if (dom->fimdepartida || dom->namesa == 0 || h->npedras == 0) return;
    if (r_.e == edicao::zumbar && !dom->suavez) return;
    QWidget* foco = QApplication::focusWidget();
    auto* t = qobject_cast<tpedradomino*>(foco);
    if (foco != h && !(t && t->dono == 1)) return;
    if (r_.caladas)
      for (int k = 0; k < h->npedras; ++k)
        if (h->pedra(k)->aberta()) h->pedra(k)->setaberta(false);
    if (r_.relatos && !relatou_) {
      relatou_ = true;
      for (int k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F3, Qt::Key_F5, Qt::Key_F6})
        tecla(k);
      for (int d = 0; d <= 6; ++d) tecla(Qt::Key_0 + d);
      return;
    }
    tpedradomino* alvo = h->escolhepedra(dom->ponta1, dom->ponta2);
    if (!alvo) alvo = h->pedra(0);  // nothing fits: Enter on any tile is the pass
    alvo->setFocus(Qt::TabFocusReason);
    relatou_ = false;
    mover();
  }

  void mover() {
    movendo_ = true;
    ++res_.jogadas;
    tecla(Qt::Key_Return, Qt::NoModifier, true);
    movendo_ = false;
  }

  programa& p_;
  const roteiro& r_;
  resultado& res_;
  bool percorreu_ = false;
  bool movendo_ = false;
  bool quieto_ = false;  // a key that holds no stack is being sent
  bool relatou_ = false;
  int respondendo_ = 0;
  int escolhas_ = 0;
};

}  // namespace

resultado jogaprograma(const roteiro& r) {
  resultado res;
  ambiente amb;
  amb.avisa = [&res](const std::string& m) { res.falhas.push_back("message box: " + m); };
  amb.encerra = [&res] {
    res.encerrou = true;
    QCoreApplication::exit(0);
  };
  amb.mmp2 = std::make_unique<semmusica>();
  programa p(r.e, std::move(amb));
  // Only the click on taking the focus: the values' sounds would hold the thread for a second.
  for (tpedradomino* t : p.frmjogo->dom->pedra) t->Mute = true;
  vigia v(p.frmjogo->dom);
  rastro.clear();
  QObject rastreador;
  QObject::connect(qApp, &QApplication::focusChanged, &rastreador, [](QWidget* de, QWidget* para) {
    rastreia("focus " + descreve(de) + " -> " + descreve(para));
  });
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &rastreador,
                   [](QWindow* w) { rastreia("window " + descreve(w)); });
  condutor c(p, r, res);
  c.comeca();
  QTimer guarda;
  guarda.setSingleShot(true);
  QObject::connect(&guarda, &QTimer::timeout, [&] {
    QWidget* a = QApplication::activeWindow();
    QWidget* f = QApplication::focusWidget();
    tdomino* dom = p.frmjogo->dom;
    std::string m =
        "the run did not end in " + std::to_string(r.limitems) + " ms; moves " +
        std::to_string(res.jogadas) + ", tiles laid " + std::to_string(v.jogadas) + ", active " +
        (a ? a->objectName().toStdString() : "none") + ", focus " +
        (f ? std::string(f->metaObject()->className()) + " " + f->objectName().toStdString()
           : "none") +
        ", silent " + (mplib::calado() ? "1" : "0") + ", read-out " +
        (mplib::embutidotocando() ? "1" : "0") + ", turn " + (dom->suavez ? "1" : "0") +
        ", on the table " + std::to_string(dom->namesa) + ", match over " +
        (dom->fimdepartida ? "1" : "0") + "\n" + c.estado() + "\nlast of the journal:";
    const auto& d = mplib::diario();
    for (std::size_t i = d.size() > 80 ? d.size() - 80 : 0; i < d.size(); ++i)
      m.append(" ").append(std::to_string(static_cast<int>(d[i].t))).append(":").append(d[i].nome);
    m += "\nlast keys and focus moves (journal size first):\n";
    for (const auto& l : rastro) m.append("  ").append(l).append("\n");
    const int fd = stderrdotermo >= 0 ? stderrdotermo : 2;
    if (write(fd, m.data(), m.size()) < 0) std::_Exit(4);
    std::_Exit(3);
  });
  guarda.start(r.limitems);
  const int rc = p.executa();
  c.fim = true;
  guarda.stop();
  if (rc != 0) res.falhas.push_back("the program ended with code " + std::to_string(rc));
  for (const auto& f : v.falhas) res.falhas.push_back(f);
  res.lances = v.jogadas;
  return res;
}

}  // namespace robustez
