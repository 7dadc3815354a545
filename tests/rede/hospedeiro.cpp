// zumbar-hospedeiro: starts and kills zumbar-servidor on the build machine for tests that cannot
// start it themselves (the Windows edition's, under wine, which runs no Linux program).
//
//   zumbar-hospedeiro SERVIDOR ARQUIVO [SEGUNDOS]
//
// It listens on the loopback only and writes "PORT KEY" to ARQUIVO (readable by its owner
// only); it ends after SEGUNDOS (default 1800), or when killed, and takes every server with it.
// Each connection sends one JSON request a line, with the key:
//   {"chave": KEY, "pede": "sobe", "porta": N, "argumentos": ["--rajada", "100", ...]}
//     -> {"url": "ws://127.0.0.1:P"} or {"erro": why}; a server this connection had goes first
//   {"chave": KEY, "pede": "mata"} -> {"morto": true}, once it has gone
// A connection owns at most one server, and its server goes when the connection closes. Only
// the server's own options reach it, each with a number or an existing file for its value: never
// an address (it listens on the loopback, as by default), never anything to run.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

constexpr int maximo = 64;                // servers at once, over every connection
constexpr qsizetype maiorpedido = 16384;  // bytes of one request line

QString servidor;
QByteArray chave;
int vivos = 0;

// The options a test may give, and whether each takes a number (else an existing file).
const std::map<QString, bool>& opcoes() {
  static const std::map<QString, bool> o = {
      {"--mesas", true},    {"--conexoes", true}, {"--por-endereco", true},
      {"--mensagem", true}, {"--por-segundo", true}, {"--rajada", true},
      {"--ociosa", true},   {"--certificado", false}, {"--chave", false}};
  return o;
}

// Empty when the arguments are the server's own options with sound values; else why not.
QString confere(const QJsonArray& a) {
  static const QRegularExpression numero(QStringLiteral("^[0-9]{1,9}$"));
  std::set<QString> vistas;
  for (qsizetype i = 0; i < a.size(); i += 2) {
    if (!a[i].isString()) return QStringLiteral("an argument that is not a string");
    const QString o = a[i].toString();
    const auto k = opcoes().find(o);
    if (k == opcoes().end()) return QStringLiteral("not an option it passes: %1").arg(o);
    if (!vistas.insert(o).second) return QStringLiteral("%1 given twice").arg(o);
    if (i + 1 >= a.size() || !a[i + 1].isString())
      return QStringLiteral("%1 without its value").arg(o);
    const QString v = a[i + 1].toString();
    if (k->second && !numero.match(v).hasMatch())
      return QStringLiteral("%1 takes a number, not %2").arg(o, v);
    if (!k->second && (!QFileInfo(v).isAbsolute() || !QFileInfo(v).isFile()))
      return QStringLiteral("%1 takes an existing file, not %2").arg(o, v);
  }
  return {};
}

class ligacao : public QObject {
 public:
  ligacao(QTcpSocket* s, QObject* pai) : QObject(pai), s_(s) {
    s_->setParent(this);
    connect(s_, &QTcpSocket::readyRead, this, &ligacao::le);
    connect(s_, &QTcpSocket::disconnected, this, [this] {
      mata();
      deleteLater();
    });
  }
  ~ligacao() override { mata(); }

 private:
  void le() {
    while (s_->canReadLine()) {
      const QByteArray linha = s_->readLine(maiorpedido);
      if (!linha.endsWith('\n')) return fecha();
      QJsonParseError e{};
      const QJsonObject o = QJsonDocument::fromJson(linha, &e).object();
      if (e.error != QJsonParseError::NoError || o.value("chave").toString().toUtf8() != chave)
        return fecha();
      const QString pede = o.value("pede").toString();
      if (pede == "sobe")
        responde(sobe(o.value("argumentos").toArray(), o.value("porta").toInt(-1)));
      else if (pede == "mata") {
        mata();
        responde({{"morto", true}});
      } else {
        responde({{"erro", QStringLiteral("unknown request %1").arg(pede)}});
      }
    }
    if (s_->bytesAvailable() > maiorpedido) fecha();
  }

  QJsonObject sobe(const QJsonArray& argumentos, int porta) {
    mata();
    if (porta < 0 || porta > 65535) return {{"erro", QStringLiteral("no port from 0 to 65535")}};
    if (const QString e = confere(argumentos); !e.isEmpty()) return {{"erro", e}};
    if (vivos >= maximo) return {{"erro", QStringLiteral("%1 servers up already").arg(maximo)}};
    QStringList a;
    for (const QJsonValue& v : argumentos) a << v.toString();
    a << "--porta" << QString::number(porta);
    p_ = std::make_unique<QProcess>();
    p_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_->setStandardInputFile(QProcess::nullDevice());
    // Whatever ends the helper ends its servers.
    p_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p_->start(servidor, a);
    ++vivos;
    if (!p_->waitForStarted(5000)) return {{"erro", "the server did not start"}};
    const QDeadlineTimer prazo(10000);
    while (!p_->canReadLine() && p_->state() == QProcess::Running && !prazo.hasExpired())
      p_->waitForReadyRead(static_cast<int>(prazo.remainingTime()));
    const QByteArray linha = p_->readLine().trimmed();
    const QByteArray prefixo = "zumbar-servidor: listening on ";
    if (!linha.startsWith(prefixo)) {
      mata();
      return {{"erro", QStringLiteral("the server said: %1").arg(QString::fromUtf8(linha))}};
    }
    // Nothing more is expected on its output; whatever comes is read and dropped.
    connect(p_.get(), &QProcess::readyReadStandardOutput, p_.get(),
            [p = p_.get()] { p->readAllStandardOutput(); });
    return {{"url", QString::fromUtf8(linha.mid(prefixo.size()))}};
  }

  void mata() {
    if (!p_) return;
    p_->kill();
    p_->waitForFinished(5000);
    p_.reset();
    --vivos;
  }

  void responde(const QJsonObject& o) {
    s_->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
  }
  void fecha() {
    s_->abort();
  }

  QTcpSocket* s_;
  std::unique_ptr<QProcess> p_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  bool ok = a.size() == 3 || a.size() == 4;
  const int segundos = a.size() == 4 ? a[3].toInt(&ok) : 1800;
  if (!ok || segundos <= 0) {
    std::fprintf(stderr, "usage: zumbar-hospedeiro SERVIDOR ARQUIVO [SEGUNDOS]\n");
    return 2;
  }
  servidor = a[1];
  if (!QFileInfo(servidor).isExecutable()) {
    std::fprintf(stderr, "zumbar-hospedeiro: %s is not a program\n", qPrintable(servidor));
    return 2;
  }
  QTcpServer escuta;
  if (!escuta.listen(QHostAddress::LocalHost, 0)) {
    std::fprintf(stderr, "zumbar-hospedeiro: %s\n", qPrintable(escuta.errorString()));
    return 1;
  }
  QObject::connect(&escuta, &QTcpServer::newConnection, &escuta, [&escuta] {
    while (QTcpSocket* s = escuta.nextPendingConnection()) new ligacao(s, &escuta);
  });
  for (int i = 0; i < 4; ++i)
    chave += QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
  // Written whole, and for its owner only, before anyone can read it.
  QSaveFile f(a[2]);
  if (!f.open(QIODevice::WriteOnly) ||
      !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      f.write(QByteArray::number(escuta.serverPort()) + ' ' + chave + '\n') < 0 || !f.commit()) {
    std::fprintf(stderr, "zumbar-hospedeiro: cannot write %s\n", qPrintable(a[2]));
    return 1;
  }
  QTimer::singleShot(segundos * 1000, &app, &QCoreApplication::quit);
  // The connections, and with them their servers, go with the listener.
  return app.exec();
}
