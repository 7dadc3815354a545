#include "leitortela.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "interno.h"
#include "texto.h"

#ifdef ZUMBAR_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif
#ifdef ZUMBAR_SPEECHD
#include "ssip.h"
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include "leitorwindows.h"
#endif

namespace mplib {

namespace {

bool ativo = false;

// Follows the property on the accessibility bus; the desktop sets it when the player turns the
// screen reader on or off. Built everywhere, so that moc always finds the class of this file.
class vigiadbus : public QObject {
  Q_OBJECT
 public slots:
  // Not "interface", which Windows' headers define as a macro.
  void mudou(const QString& interfacedbus, const QVariantMap& props, const QStringList&) {
    if (interfacedbus != QLatin1String("org.a11y.Status")) return;
    const auto i = props.find(QStringLiteral("ScreenReaderEnabled"));
    if (i != props.end()) defineleitorativo(i->toBool());
  }
};

#ifdef ZUMBAR_SPEECHD
// Thread rule: UI thread only, as the queue that owns it; the service is spoken to on the event
// loop and never waited for.
class tocadorfala : public tocador {
 public:
  tocadorfala(std::unique_ptr<tocador> clipes, limitesfala l)
      : clipes_(std::move(clipes)), limites_(l) {}

  bool abre(const std::string& arquivo, std::string& erro) override {
    const texto::fala* f = leitorativo() ? texto::falade(arquivo) : nullptr;
    const bool palavras = f && !f->efeito && !f->palavras.isEmpty();
    // A sentence begun by the recordings ends by them, even if the service is back meanwhile.
    const bool continua = palavras && gravando_ && (!f->abre || ligado_);
    if (palavras && !continua && servico().disponivel()) {
      porfala_ = true;
      gravando_ = false;
      aberto_ = f->palavras;
      abertonome_ = arquivo;
      return true;
    }
    porfala_ = false;
    gravando_ = palavras;
    ligado_ = palavras && f->liga;
    return clipes_->abre(arquivo, erro);
  }

  // The utterance is sent when the event loop next runs, so the rest of the sentence, queued
  // in the same handler, joins it and is said in one breath.
  bool toca(std::string& erro) override {
    if (!porfala_) return clipes_->toca(erro);
    frase_ = aberto_;
    nomes_ = {abertonome_};
    const texto::fala* f = texto::falade(abertonome_);
    ligado_ = f && f->liga;
    enviado_ = false;
    gravacoes_ = false;
    falando_ = true;
    const unsigned long vez = ++vez_;
    QTimer::singleShot(0, QCoreApplication::instance(), [this, vez] {
      if (vez == vez_) envia();
    });
    return true;
  }

  bool junta(const std::string& nome) override {
    if (!porfala_ || !falando_ || enviado_) return false;
    const texto::fala* f = texto::falade(nome);
    if (!f || f->efeito || f->palavras.isEmpty()) return false;
    // A clip that begins a sentence begins an utterance of its own, as it begins a line of the
    // text: the screen reader's words may come between two sentences, never inside one.
    if (f->abre && !ligado_) return false;
    ligado_ = f->liga;
    frase_ += QLatin1Char(' ') + f->palavras;
    nomes_.push_back(nome);
    return true;
  }

  void para() override {
    clipes_->para();
    if (!porfala_ || !falando_) return;
    ++vez_;
    // Cancelled at the service before anything queued after it is sent.
    if (enviado_ && !gravacoes_) servico().cancela(n_);
    falando_ = false;
    gravacoes_ = false;
  }

  bool tocando() override {
    if (!porfala_) return clipes_->tocando();
    if (!falando_) return false;
    if (gravacoes_) return clipes_->tocando() || tocagravacao();
    if (!enviado_) return true;
    switch (servico().comoesta(n_)) {
      case servicofala::situacao::falando:
        return true;
      case servicofala::situacao::dita:
        falando_ = false;
        return false;
      case servicofala::situacao::perdida:
        // The service went away with the sentence: its recordings say it, from its start.
        gravacoes_ = true;
        proxima_ = 0;
        return tocagravacao();
    }
    return false;
  }

 private:
  servicofala& servico() {
    if (!sv_) {
      sv_ = std::make_unique<servicofala>(
          QString::fromLatin1(edicaoatual() == edicao::zumbarino ? "zumbarino" : "zumbar"),
          limites_);
      sv_->defineritmo(ritmoconfigurado);
    }
    return *sv_;
  }

  // The next recording of a lost sentence; false when none is left to play.
  bool tocagravacao() {
    while (proxima_ < nomes_.size()) {
      const std::string& nome = nomes_[proxima_++];
      std::string erro;
      const texto::fala* f = texto::falade(nome);
      gravando_ = true;
      ligado_ = f && f->liga;
      if (clipes_->abre(nome, erro) && clipes_->toca(erro)) return true;
      interno::relata(nome, erro);
    }
    falando_ = false;
    gravacoes_ = false;
    return false;
  }

  static std::optional<int> ritmoconfigurado() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (pasta.isEmpty()) return std::nullopt;
    return ritmodoarquivo(pasta + QStringLiteral("/orca/user-settings.conf"));
  }

  void envia() {
    if (!falando_ || enviado_) return;
    enviado_ = true;
    n_ = servico().diz(frase_);
  }

  std::unique_ptr<tocador> clipes_;
  limitesfala limites_;
  std::unique_ptr<servicofala> sv_;
  bool porfala_ = false;
  QString aberto_;
  std::string abertonome_;
  QString frase_;
  std::vector<std::string> nomes_;  // the clips of the sentence, for its recordings
  bool falando_ = false;
  bool enviado_ = false;
  bool ligado_ = false;     // the last clip of the sentence asks for the next on its line
  bool gravando_ = false;   // the last clip with words went to the recordings
  bool gravacoes_ = false;  // the sentence was lost and its recordings play
  std::size_t proxima_ = 0;
  unsigned long n_ = 0;
  unsigned long vez_ = 0;
};
#endif

}  // namespace

std::optional<int> ritmodoleitor(const QByteArray& configuracao) {
  const QJsonDocument d = QJsonDocument::fromJson(configuracao);
  if (!d.isObject()) return std::nullopt;
  const QJsonObject raiz = d.object();
  const QJsonObject geral = raiz.value(QStringLiteral("general")).toObject();
  // The rate of the default voice: the starting profile's own, or else the general one.
  const auto ritmo = [](const QJsonObject& o) -> std::optional<double> {
    const QJsonValue v = o.value(QStringLiteral("voices"))
                             .toObject()
                             .value(QStringLiteral("default"))
                             .toObject()
                             .value(QStringLiteral("rate"));
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
  };
  QString perfil = QStringLiteral("default");
  const QJsonArray inicial = geral.value(QStringLiteral("startingProfile")).toArray();
  if (inicial.size() >= 2 && inicial.at(1).isString()) perfil = inicial.at(1).toString();
  std::optional<double> r =
      ritmo(raiz.value(QStringLiteral("profiles")).toObject().value(perfil).toObject());
  if (!r) r = ritmo(geral);
  if (!r) return std::nullopt;
  // The screen reader's scale runs from 0 to 99 with 50 as its middle, the service's from -100
  // to 100; this is the screen reader's own conversion, cut toward zero as it cuts.
  const double v = std::clamp(*r, 0.0, 99.0);
  return static_cast<int>(2 * v - 98);
}

std::optional<int> ritmodoarquivo(const QString& caminho) {
#ifdef _WIN32
  (void)caminho;
  return std::nullopt;
#else
  // Not blocking: a FIFO in its place must not hold the start; only a regular file is read, and
  // at most a settings file's worth of it (a link to a device has no size to trust).
  const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  QByteArray dados;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    dados.resize(maiorconfiguracao + 1);
    qsizetype lidos = 0;
    while (lidos < dados.size()) {
      const ssize_t n = ::read(fd, dados.data() + lidos, static_cast<size_t>(dados.size() - lidos));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      lidos += n;
    }
    dados.resize(lidos);
  }
  ::close(fd);
  if (dados.isEmpty() || dados.size() > maiorconfiguracao) return std::nullopt;
  return ritmodoleitor(dados);
#endif
}

avisoleitor* avisosleitor() {
  static avisoleitor* a = new avisoleitor;
  return a;
}

bool leitorativo() { return ativo; }

void defineleitorativo(bool a) {
  if (a == ativo) return;
  ativo = a;
  emit avisosleitor()->mudou(a);
}

void vigialeitor() {
#ifdef ZUMBAR_DBUS
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage m = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  m << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
  // Bounded: a desktop without the accessibility bus must not hold the start.
  const QDBusMessage r = bus.call(m, QDBus::Block, 1000);
  if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty())
    defineleitorativo(r.arguments().first().value<QDBusVariant>().variant().toBool());
  static vigiadbus* v = new vigiadbus;
  bus.connect(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
              QStringLiteral("org.freedesktop.DBus.Properties"),
              QStringLiteral("PropertiesChanged"), v,
              SLOT(mudou(QString, QVariantMap, QStringList)));
#endif
#ifdef _WIN32
  vigialeitorwindows();
#endif
}

std::unique_ptr<tocador> tocadorleitor(std::unique_ptr<tocador> clipes, limitesfala l) {
#ifdef ZUMBAR_SPEECHD
  return std::make_unique<tocadorfala>(std::move(clipes), l);
#elif defined(_WIN32)
  (void)l;
  return tocadoraviso(std::move(clipes), anunciadoruia());
#else
  (void)l;
  return clipes;
#endif
}

}  // namespace mplib

#include "leitortela.moc"
