#include "ssip.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace mplib {

namespace {

using relogio = std::chrono::steady_clock;

// A reply of the service is a few short lines; anything far longer is not the service.
constexpr qsizetype maiorentrada = 64 * 1024;
constexpr std::size_t maislinhas = 256;
// Sentences whose end nobody will ask about again.
constexpr std::size_t maisfrases = 32;

long numerode(const QByteArray& linha) {
  bool ok = false;
  const long n = linha.mid(4).trimmed().toLong(&ok);
  return ok ? n : -1;
}

QString segundos(std::chrono::milliseconds m) {
  return QString::number(static_cast<double>(m.count()) / 1000.0, 'g', 3) + QStringLiteral(" s");
}

}  // namespace

servicofala::servicofala(QString programa, limitesfala l)
    : programa_(std::move(programa)), l_(l), espera_(l.nova) {
  relogio_ = std::make_unique<QTimer>();
  relogio_->setInterval(100);
  connect(relogio_.get(), &QTimer::timeout, this, &servicofala::confere);
}

servicofala::~servicofala() {
  if (s_) {
    s_->disconnect(this);
    s_->abort();
    delete s_;
  }
}

QString servicofala::endereco() {
  const QByteArray a = qgetenv("SPEECHD_ADDRESS");
  QString caminho;
  if (!a.isEmpty() && a != "unix_socket") {
    // The other form, inet_socket:HOST:PORT, is not spoken here.
    if (!a.startsWith("unix_socket:")) return {};
    caminho = QString::fromLocal8Bit(a.mid(12));
  } else {
    QString pasta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (pasta.isEmpty())
      pasta = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (pasta.isEmpty()) return {};
    caminho = pasta + QStringLiteral("/speech-dispatcher/speechd.sock");
  }
  // A relative name would be taken as one in the temporary folder.
  return caminho.isEmpty() ? caminho : QDir::current().absoluteFilePath(caminho);
}

void servicofala::defineritmo(std::function<std::optional<int>()> ritmo) {
  ritmo_ = std::move(ritmo);
}

bool servicofala::disponivel() {
  if (e_ == estado::nunca) conecta();
  // A sentence waits for the first connection; while a lost service is tried again, the
  // recordings speak instead.
  return e_ == estado::pronta || (e_ == estado::abrindo && primeira_);
}

void servicofala::conecta() {
  primeira_ = e_ == estado::nunca;
  largasocket();
  entrada_.clear();
  linhas_.clear();
  abriu_ = relogio::now();
  e_ = estado::abrindo;
  ligarelogio();
  const QString caminho = endereco();
  if (caminho.isEmpty()) {
    perde("has an address that is not a Unix socket (SPEECHD_ADDRESS)");
    return;
  }
  // The desktop starts the service on demand; a player's first sentence may be what asks for
  // it. The connection is then made once its socket is there, within the same bound.
  bool iniciado = false;
  if (primeira_ && qEnvironmentVariableIsEmpty("SPEECHD_ADDRESS") && !QFile::exists(caminho)) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    iniciado = !exe.isEmpty() && QProcess::startDetached(exe, {QStringLiteral("--spawn")});
  }

  QByteArray usuario = qgetenv("USER");
  for (const char c : {':', ' ', '"', '\r', '\n'}) usuario.replace(c, '_');
  if (usuario.isEmpty()) usuario = "unknown";
  const auto ajuste = [this](QByteArray linha) {
    fila_.push_back({comando::ajuste, std::move(linha)});
  };
  ajuste("SET SELF CLIENT_NAME \"" + usuario + ':' + programa_.toUtf8() + ":voz\"");
  ajuste("SET SELF NOTIFICATION BEGIN on");
  ajuste("SET SELF NOTIFICATION END on");
  ajuste("SET SELF NOTIFICATION CANCEL on");
  // The words are Portuguese; the voice stays the one the player chose for the service, and the
  // rate is the screen reader's, which sets its own on its own connection.
  ajuste("SET SELF LANGUAGE pt-BR");
  if (ritmo_)
    if (const std::optional<int> r = ritmo_()) ajuste("SET SELF RATE " + QByteArray::number(*r));
  // The screen reader's own priority: the service says one after the other and neither cuts
  // the other (a higher one would cut the screen reader off, a lower one be cut by it).
  ajuste("SET SELF PRIORITY MESSAGE");
  if (iniciado)
    esperado_ = caminho;
  else
    abresocket(caminho);
}

void servicofala::largasocket() {
  // A late signal of the old socket finds another generation and is ignored.
  ++geracao_;
  esperado_.clear();
  if (s_) {
    s_->disconnect(this);
    s_->abort();
    // It may be the socket whose signal is running now.
    s_->deleteLater();
    s_ = nullptr;
  }
  fila_.clear();
  esperando_ = false;
}

void servicofala::abresocket(const QString& caminho) {
  esperado_.clear();
  s_ = new QLocalSocket;
  const unsigned long g = geracao_;
  connect(s_, &QLocalSocket::connected, this, [this, g] {
    if (g == geracao_) escreve();
  });
  connect(s_, &QLocalSocket::readyRead, this, [this, g] {
    if (g == geracao_) chegou();
  });
  // Queued: a refused connection is told from inside connectToServer.
  connect(
      s_, &QLocalSocket::errorOccurred, this,
      [this, g](QLocalSocket::LocalSocketError e) {
        if (g != geracao_ || !s_) return;
        if (s_->state() == QLocalSocket::ConnectedState || e_ == estado::pronta) {
          perde("closed the connection");
          return;
        }
        perde(e == QLocalSocket::ServerNotFoundError ? "could not be reached (nothing listens at "
                                                       "its address)"
              : e == QLocalSocket::ConnectionRefusedError
                  ? "could not be reached (it refused the connection)"
                  : "could not be reached",
              true);
      },
      Qt::QueuedConnection);
  connect(
      s_, &QLocalSocket::disconnected, this,
      [this, g] {
        if (g == geracao_) perde("closed the connection");
      },
      Qt::QueuedConnection);
  s_->connectToServer(caminho);
}

void servicofala::perde(const char* motivo, bool ausente) {
  if (e_ == estado::perdida) return;
  largasocket();
  // A service started again numbers its messages from 1 again.
  for (auto& [n, f] : frases_) {
    if (f.s == situacao::falando) f.s = situacao::perdida;
    f.msg = -1;
  }
  e_ = estado::perdida;
  if (!avisado_) {
    avisado_ = true;
    std::fprintf(stderr,
                 "%s: the speech service %s; the voice plays its recordings until it answers "
                 "again\n",
                 programa_.toUtf8().constData(), motivo);
    std::fflush(stderr);
  }
  // Nobody listening costs nothing to ask again; a service that takes the connection and then
  // fails (stopped, hung, mute) is left alone longer each time.
  if (ausente) {
    tentar_ = relogio::now() + l_.nova;
  } else {
    tentar_ = relogio::now() + espera_;
    espera_ = std::min(espera_ * 2, l_.novamax);
  }
  ligarelogio();
}

void servicofala::escreve() {
  if (!s_ || s_->state() != QLocalSocket::ConnectedState || esperando_ || fila_.empty()) return;
  s_->write(fila_.front().linha + "\r\n");
  esperando_ = true;
  escrito_ = relogio::now();
  ligarelogio();
}

void servicofala::chegou() {
  const unsigned long g = geracao_;
  entrada_ += s_->readAll();
  qsizetype i;
  while ((i = entrada_.indexOf('\n')) >= 0) {
    QByteArray l = entrada_.left(i);
    entrada_.remove(0, i + 1);
    if (l.endsWith('\r')) l.chop(1);
    if (l.size() < 4 || (l[3] != ' ' && l[3] != '-')) {
      perde("answered in a form this game cannot read");
      return;
    }
    linhas_.push_back(l);
    if (l[3] == ' ') {
      std::vector<QByteArray> b;
      b.swap(linhas_);
      bloco(b);
      if (g != geracao_) return;
    } else if (linhas_.size() > maislinhas) {
      perde("answered in a form this game cannot read");
      return;
    }
  }
  if (entrada_.size() > maiorentrada) perde("answered in a form this game cannot read");
}

void servicofala::bloco(const std::vector<QByteArray>& linhas) {
  bool ok = false;
  const int codigo = linhas.back().left(3).toInt(&ok);
  if (!ok) {
    perde("answered in a form this game cannot read");
    return;
  }
  if (codigo >= 700 && codigo < 800) {
    evento(codigo, linhas);
    return;
  }
  // A reply to nothing asked: nothing to do with it.
  if (!esperando_ || fila_.empty()) return;
  const comando c = fila_.front();
  fila_.pop_front();
  esperando_ = false;
  const bool bom = codigo >= 200 && codigo < 300;
  const auto f = frases_.find(c.frase);
  switch (c.t) {
    case comando::fala:
      if (!bom) {
        // Refused: its text must not follow, and the sentence is said by the recordings.
        if (!fila_.empty() && fila_.front().t == comando::texto && fila_.front().frase == c.frase)
          fila_.pop_front();
        if (f != frases_.end() && f->second.s == situacao::falando) f->second.s = situacao::perdida;
      }
      break;
    case comando::texto:
      if (f != frases_.end()) {
        const long m = bom && linhas.size() >= 2 ? numerode(linhas.front()) : -1;
        if (m < 0) {
          if (f->second.s == situacao::falando) f->second.s = situacao::perdida;
        } else {
          f->second.msg = m;
          f->second.prazo = prazode(f->second);
        }
      }
      break;
    case comando::ajuste:
      if (e_ == estado::abrindo && (fila_.empty() || fila_.front().t != comando::ajuste))
        e_ = estado::pronta;
      break;
    default:
      break;
  }
  escreve();
}

void servicofala::evento(int codigo, const std::vector<QByteArray>& linhas) {
  if (linhas.size() < 2) return;
  const long m = numerode(linhas.front());
  if (m < 0) return;
  for (auto& [n, f] : frases_) {
    if (f.msg != m || f.s != situacao::falando) continue;
    if (codigo == 701 && f.s == situacao::falando) {
      // Said from now on: the bound on its end counts from here.
      f.prazo = prazode(f);
    } else if (codigo == 702 || codigo == 703) {
      if (f.s == situacao::falando) f.s = situacao::dita;
      if (codigo == 702) {
        espera_ = l_.nova;
        if (avisado_) {
          avisado_ = false;
          std::fprintf(stderr,
                       "%s: the speech service answers again; the voice speaks through it\n",
                       programa_.toUtf8().constData());
          std::fflush(stderr);
        }
      }
    }
    break;
  }
}

std::chrono::steady_clock::time_point servicofala::prazode(const frase& f) const {
  return relogio::now() + l_.fimbase + l_.porletra * f.letras;
}

void servicofala::ligarelogio() {
  if (!relogio_->isActive()) relogio_->start();
}

void servicofala::confere() {
  const auto agora = relogio::now();
  if (e_ == estado::perdida) {
    if (agora >= tentar_) conecta();
    return;
  }
  if (e_ == estado::abrindo && !s_ && !esperado_.isEmpty() && QFile::exists(esperado_))
    abresocket(esperado_);
  if (e_ == estado::abrindo && agora - abriu_ > l_.abertura) {
    const QByteArray m = "did not answer within " + segundos(l_.abertura).toUtf8();
    perde(m.constData());
    return;
  }
  if (esperando_ && agora - escrito_ > l_.resposta) {
    const QByteArray m = "did not answer a command within " + segundos(l_.resposta).toUtf8();
    perde(m.constData());
    return;
  }
  bool emvoo = false;
  for (const auto& [n, f] : frases_) {
    if (f.s != situacao::falando) continue;
    emvoo = true;
    if (f.msg >= 0 && agora > f.prazo) {
      perde("did not finish a sentence in time");
      return;
    }
  }
  // A stopped service takes what is written and says nothing: while a sentence is in flight a
  // harmless command asks whether it still answers.
  if (emvoo && e_ == estado::pronta && fila_.empty() && !esperando_ &&
      agora - escrito_ > l_.pulso) {
    fila_.push_back({comando::pulso, "SET SELF PRIORITY MESSAGE"});
    escreve();
  }
  if (e_ == estado::pronta && !emvoo && fila_.empty() && !esperando_) relogio_->stop();
}

unsigned long servicofala::diz(const QString& texto) {
  const unsigned long n = ++numero_;
  while (frases_.size() >= maisfrases) frases_.erase(frases_.begin());
  frase f;
  f.letras = static_cast<int>(texto.size());
  if (e_ != estado::pronta && !(e_ == estado::abrindo && primeira_)) f.s = situacao::perdida;
  frases_[n] = f;
  if (f.s == situacao::perdida) return n;
  QString t = texto;
  t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  QByteArray d = t.toUtf8();
  // A line of the text that begins with a dot has it doubled, so that it is not the end.
  if (d.startsWith('.')) d.prepend('.');
  fila_.push_back({comando::fala, "SPEAK", n});
  fila_.push_back({comando::texto, d + "\r\n.", n});
  escreve();
  ligarelogio();
  return n;
}

servicofala::situacao servicofala::comoesta(unsigned long n) const {
  const auto f = frases_.find(n);
  return f == frases_.end() ? situacao::dita : f->second.s;
}

void servicofala::cancela(unsigned long n) {
  const auto f = frases_.find(n);
  if (f == frases_.end() || f->second.s != situacao::falando) return;
  f->second.s = situacao::dita;
  // Not yet written: it never reaches the service. Once its SPEAK is written its text must
  // follow, and the cancel goes right after it, before any later sentence.
  const bool frente = esperando_ && !fila_.empty() && fila_.front().frase == n;
  if (!frente && f->second.msg < 0) {
    fila_.erase(
        std::remove_if(fila_.begin(), fila_.end(), [n](const comando& c) { return c.frase == n; }),
        fila_.end());
    return;
  }
  auto depois = fila_.begin();
  if (esperando_ && depois != fila_.end()) ++depois;
  for (auto c = fila_.begin(); c != fila_.end(); ++c)
    if (c->frase == n) depois = std::next(c);
  fila_.insert(depois, {comando::cancelamento, "CANCEL self"});
  escreve();
  ligarelogio();
}

}  // namespace mplib
