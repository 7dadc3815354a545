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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "texto.h"

#ifdef ZUMBAR_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#endif
#ifdef ZUMBAR_SPEECHD
#include <libspeechd.h>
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
// The end of each utterance, from the service's own thread: message numbers only grow, so the
// highest ended or cancelled one tells which utterances are over.
std::atomic<long> ultimofim{-1};

void terminou(size_t msg, size_t, SPDNotificationType) {
  long atual = ultimofim.load();
  const long m = static_cast<long>(msg);
  while (m > atual && !ultimofim.compare_exchange_weak(atual, m)) {
  }
}

class tocadorfala : public tocador {
 public:
  explicit tocadorfala(std::unique_ptr<tocador> clipes) : clipes_(std::move(clipes)) {}
  ~tocadorfala() override {
    if (c_) spd_close(c_);
  }

  bool abre(const std::string& arquivo, std::string& erro) override {
    const texto::fala* f = leitorativo() ? texto::falade(arquivo) : nullptr;
    if (f && !f->efeito && !f->palavras.isEmpty() && conecta()) {
      porfala_ = true;
      aberto_ = f->palavras;
      return true;
    }
    porfala_ = false;
    return clipes_->abre(arquivo, erro);
  }

  // The utterance is sent when the event loop next runs, so the rest of the sentence, queued
  // in the same handler, joins it and is said in one breath.
  bool toca(std::string& erro) override {
    if (!porfala_) return clipes_->toca(erro);
    frase_ = aberto_;
    enviado_ = false;
    falando_ = true;
    msg_ = -1;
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
    frase_ += QLatin1Char(' ') + f->palavras;
    return true;
  }

  void para() override {
    clipes_->para();
    if (!porfala_ || !falando_) return;
    ++vez_;
    if (enviado_) spd_cancel(c_);
    falando_ = false;
  }

  bool tocando() override {
    if (!porfala_) return clipes_->tocando();
    if (!falando_) return false;
    if (enviado_ && msg_ >= 0 && ultimofim.load() >= msg_) falando_ = false;
    return falando_;
  }

 private:
  bool conecta() {
    if (c_) return true;
    if (falhou_) return false;
    // A service that accepts the connection and never answers would hold the game silent for
    // ever: the connection is made on a thread of its own and waited for a few seconds at most.
    struct abertura {
      std::mutex m;
      std::condition_variable cv;
      SPDConnection* c = nullptr;
      std::string erro;
      bool pronta = false;
      bool largada = false;  // the game stopped waiting: whoever comes last closes it
    };
    auto a = std::make_shared<abertura>();
    std::thread([a] {
      char* e = nullptr;
      SPDConnection* c = spd_open2("zumbar", "voz", nullptr, SPD_MODE_THREADED, nullptr, 1, &e);
      std::lock_guard<std::mutex> l(a->m);
      if (a->largada) {
        if (c) spd_close(c);
      } else {
        a->c = c;
        a->erro = e ? e : "no reason given";
        a->pronta = true;
        a->cv.notify_all();
      }
      std::free(e);
    }).detach();
    std::string erro;
    {
      std::unique_lock<std::mutex> l(a->m);
      if (!a->cv.wait_for(l, std::chrono::seconds(3), [&a] { return a->pronta; })) {
        a->largada = true;
        erro = "it did not answer within 3 seconds";
      } else {
        c_ = a->c;
        erro = a->erro;
      }
    }
    if (!c_) {
      falhou_ = true;
      std::fprintf(stderr,
                   "zumbar: the speech service could not be reached (%s); the voice "
                   "plays its recordings\n",
                   erro.c_str());
      return false;
    }
    c_->callback_end = terminou;
    c_->callback_cancel = terminou;
    spd_set_notification_on(c_, SPD_END);
    spd_set_notification_on(c_, SPD_CANCEL);
    // The words are Portuguese; the voice stays the one the player chose for the service, and
    // the rate is the screen reader's, which sets its own on its own connection.
    spd_set_language(c_, "pt-BR");
    if (const std::optional<int> r = ritmoconfigurado()) spd_set_voice_rate(c_, *r);
    return true;
  }

  static std::optional<int> ritmoconfigurado() {
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (pasta.isEmpty()) return std::nullopt;
    QFile f(pasta + QStringLiteral("/orca/user-settings.conf"));
    // A settings file is a few kilobytes; anything far larger is not one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4 * 1024 * 1024) return std::nullopt;
    return ritmodoleitor(f.readAll());
  }

  void envia() {
    if (!falando_ || enviado_) return;
    enviado_ = true;
    // The same priority as the screen reader's: the service says one after the other, and
    // neither cuts the other.
    const int m = spd_say(c_, SPD_MESSAGE, frase_.toUtf8().constData());
    if (m < 0)
      falando_ = false;
    else
      msg_ = m;
  }

  std::unique_ptr<tocador> clipes_;
  SPDConnection* c_ = nullptr;
  bool falhou_ = false;
  bool porfala_ = false;
  QString aberto_;
  QString frase_;
  bool falando_ = false;
  bool enviado_ = false;
  long msg_ = -1;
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

std::unique_ptr<tocador> tocadorleitor(std::unique_ptr<tocador> clipes) {
#ifdef ZUMBAR_SPEECHD
  return std::make_unique<tocadorfala>(std::move(clipes));
#elif defined(_WIN32)
  return tocadoraviso(std::move(clipes), anunciadoruia());
#else
  return clipes;
#endif
}

}  // namespace mplib

#include "leitortela.moc"
