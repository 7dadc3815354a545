#include "texto.h"

#include <QHash>
#include <algorithm>
#include <deque>

#include "palavras.h"

namespace texto {

namespace {

struct tabelas {
  QHash<QString, fala> falas;
  QStringList ordem;
};

// Both tables, read once: the words from falas.tsv, then the marks and the written forms of
// escrita.tsv over them.
const tabelas& tb() {
  static const tabelas t = [] {
    tabelas r;
    for (const QByteArray& l : tabelafalas().split('\n')) {
      if (l.isEmpty() || l.startsWith('#')) continue;
      const QList<QByteArray> c = l.split('\t');
      if (c.size() < 3) continue;
      const QString nome = QString::fromUtf8(c[0]);
      fala f;
      f.efeito = c[1] == "efeito";
      if (!f.efeito) f.palavras = QString::fromUtf8(c[2]).trimmed();
      r.falas.insert(nome, f);
      r.ordem << nome;
    }
    for (const QByteArray& l : tabelaescrita().split('\n')) {
      if (l.isEmpty() || l.startsWith('#')) continue;
      const QList<QByteArray> c = l.split('\t');
      auto i = r.falas.find(QString::fromUtf8(c[0]));
      if (i == r.falas.end() || c.size() < 2) continue;
      for (const QByteArray& m : c[1].split(',')) {
        const QByteArray marca = m.trimmed();
        if (marca == "abre") i->abre = true;
        if (marca == "liga") i->liga = true;
        if (marca == "rodada") i->rodada = true;
      }
      if (c.size() >= 3 && !c[2].trimmed().isEmpty())
        i->palavras = QString::fromUtf8(c[2]).trimmed();
    }
    return r;
  }();
  return t;
}

// A long session must not grow the history without end: a round says far fewer lines.
constexpr std::size_t maxlinhas = 400;

struct estado {
  std::deque<QString> linhas;    // the history; the last is the line being spoken
  std::size_t iniciorodada = 0;  // index of the first line of this round
  bool ligado = false;           // the last clip asked for the next one on its line
  bool aberta = false;           // the last line may still grow
};

estado& st() {
  static estado e;
  return e;
}

void tirafrente(std::size_t n) {
  auto& s = st();
  n = std::min(n, s.linhas.size());
  s.linhas.erase(s.linhas.begin(), s.linhas.begin() + static_cast<long>(n));
  s.iniciorodada = s.iniciorodada > n ? s.iniciorodada - n : 0;
}

// A new round: the lines of the rounds before the one just ended leave.
void novarodada() {
  auto& s = st();
  const std::size_t anterior = s.iniciorodada;
  s.iniciorodada = s.linhas.size();
  tirafrente(anterior);
}

void novalinha(const QString& t) {
  auto& s = st();
  s.linhas.push_back(t);
  if (s.linhas.size() > maxlinhas) tirafrente(s.linhas.size() - maxlinhas);
}

}  // namespace

const fala* falade(const std::string& clipe) {
  const auto& f = tb().falas;
  auto i = f.constFind(QString::fromStdString(clipe));
  return i == f.constEnd() ? nullptr : &*i;
}

QStringList clipes() { return tb().ordem; }

void iniciou(const std::string& clipe, bool aposilencio) {
  auto& s = st();
  const fala* f = falade(clipe);
  if (!f || f->efeito || f->palavras.isEmpty()) {
    // A sound ends the line: what follows it is another sentence.
    s.aberta = false;
    s.ligado = false;
    return;
  }
  if (f->rodada) novarodada();
  const bool continua = s.aberta && !s.linhas.empty() && !aposilencio && (s.ligado || !f->abre);
  if (continua)
    s.linhas.back() += QLatin1Char(' ') + f->palavras;
  else
    novalinha(f->palavras);
  s.aberta = true;
  s.ligado = f->liga;
  emit avisos()->linhamudou(s.linhas.back());
}

QString linha() { return st().linhas.empty() ? QString() : st().linhas.back(); }

QStringList historico() {
  QStringList r;
  for (const QString& l : st().linhas) r << l;
  return r;
}

void limpa() {
  st() = estado{};
  emit avisos()->linhamudou(QString());
}

aviso* avisos() {
  static aviso* a = new aviso;
  return a;
}

}  // namespace texto
