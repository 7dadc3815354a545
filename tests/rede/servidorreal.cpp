/*
 * Starts, stops and locates a real server for a test, in one of two ways chosen at build time.
 * With ZUMBAR_HOSPEDEIRO defined, requests go as JSON lines over a socket to a helper that owns
 * the process; otherwise a QProcess is run here. Either way sobe clears url, and fills it only
 * once a listening address is known, while mata leaves it as it was.
 */
#include "servidorreal.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

#ifdef ZUMBAR_HOSPEDEIRO
#include <QTcpSocket>
#else
#include <QProcess>

#include <sys/prctl.h>

#include <csignal>
#endif

namespace teste {

namespace {

void diz(const QString& porque) {
  std::fprintf(stderr, "teste::servidor: %s\n", qPrintable(porque));
}

}  // namespace

#ifdef ZUMBAR_HOSPEDEIRO

namespace {
QString& endereco() {
  static QString e = QStringLiteral(ZUMBAR_HOSPEDEIRO);
  return e;
}
}  // namespace

// Must come before the first sobe of a servidor: an open connection is not moved to the new file's
// helper.
void servidor::usahospedeiro(const QString& arquivo) { endereco() = arquivo; }

// One connection to the helper for the object's life: the helper kills the server it started
// for this connection when the connection goes, with the test or when the test dies.
struct servidor::processo {
  QTcpSocket s;
  QByteArray chave;

  // Reads the address file anew for each connection. A content of "40123 ab12" gives port 40123
  // and key ab12; anything but two fields fails.
  bool liga() {
    if (s.state() == QAbstractSocket::ConnectedState) return true;
    QFile f(endereco());
    if (!f.open(QIODevice::ReadOnly)) {
      diz(QStringLiteral("no helper of the build machine: no %1").arg(f.fileName()));
      return false;
    }
    const QList<QByteArray> v = f.readAll().trimmed().split(' ');
    if (v.size() != 2) return false;
    chave = v[1];
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(v[0].toUInt()));
    if (!s.waitForConnected(5000)) {
      diz(QStringLiteral("the helper does not answer: %1").arg(s.errorString()));
      return false;
    }
    return true;
  }

  // The helper's answer to one request; empty when none came.
  QJsonObject pede(QJsonObject o) {
    if (!liga()) return {};
    o.insert("chave", QString::fromLatin1(chave));
    s.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    // Longer than a single wait of the helper's own, such as its 10 seconds for the server's first
    // line.
    const QDeadlineTimer prazo(20000);
    while (!s.canReadLine() && s.state() == QAbstractSocket::ConnectedState && !prazo.hasExpired())
      s.waitForReadyRead(static_cast<int>(prazo.remainingTime()));
    if (!s.canReadLine()) {
      diz(QStringLiteral("no answer from the helper: %1").arg(s.errorString()));
      // Drops the connection so that a late answer is not taken for the next request's; the next
      // pede connects again.
      s.abort();
      return {};
    }
    return QJsonDocument::fromJson(s.readLine()).object();
  }
};

// Keeps the connection from one start to the next, as the helper itself kills this connection's
// earlier server first.
bool servidor::sobe(int porta) {
  if (!p_) p_ = std::make_unique<processo>();
  url = QUrl();
  const QJsonObject r = p_->pede({{"pede", "sobe"},
                                  {"porta", porta},
                                  {"argumentos", QJsonArray::fromStringList(argumentos_)}});
  if (!r.contains("url")) {
    diz(QStringLiteral("the helper did not start it: %1").arg(r.value("erro").toString()));
    return false;
  }
  url = QUrl(r.value("url").toString() + "/");
  return true;
}

// Without a connection there is nothing to ask, since the helper kills the server when it closes.
void servidor::mata() {
  if (p_ && p_->s.state() == QAbstractSocket::ConnectedState) p_->pede({{"pede", "mata"}});
}

QString servidor::caminho(const QString& arquivo) {
  // Wine's drive Z: is the host's root.
  const QString c = QDir::fromNativeSeparators(arquivo);
  // "Z:\tmp\s.crt" becomes "Z:/tmp/s.crt" above, then "/tmp/s.crt" here.
  if (c.size() > 2 && c[1] == u':' && c[0].toUpper() == u'Z') return c.mid(2);
  return c;
}

#else

struct servidor::processo {
  QProcess p;
};

namespace {
const QByteArray escutando = "zumbar-servidor: listening on ";
}

// The earlier server goes first, so that its port can be taken again.
bool servidor::sobe(int porta) {
  mata();
  url = QUrl();
  p_ = std::make_unique<processo>();
  QProcess& p = p_->p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // A test that crashes takes its server with it.
  p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  p.start(QStringLiteral(ZUMBAR_SERVIDOR), QStringList(argumentos_)
                                               << "--porta" << QString::number(porta));
  if (!p.waitForStarted(5000)) {
    diz(QStringLiteral("%1 did not start: %2").arg(ZUMBAR_SERVIDOR, p.errorString()));
    return false;
  }
  const QDeadlineTimer prazo(10000);
  // Stops at a whole line, at the server's exit or at the deadline; the prefix check below tells
  // which starts succeeded.
  while (!p.canReadLine() && p.state() == QProcess::Running && !prazo.hasExpired())
    p.waitForReadyRead(static_cast<int>(prazo.remainingTime()));
  const QByteArray linha = p.readLine().trimmed();
  if (!linha.startsWith(escutando)) {
    diz(QStringLiteral("the server said: %1").arg(QString::fromUtf8(linha)));
    return false;
  }
  url = QUrl(QString::fromUtf8(linha.mid(escutando.size())) + "/");
  return true;
}

void servidor::mata() {
  if (!p_) return;
  p_->p.kill();
  // Waits for the exit, up to 5 seconds, before the QProcess is destroyed.
  p_->p.waitForFinished(5000);
  p_.reset();
}

QString servidor::caminho(const QString& arquivo) { return arquivo; }

#endif

servidor::servidor(QStringList argumentos, int porta) : argumentos_(std::move(argumentos)) {
  // ASSERT_ macros cannot be used in a constructor, so the failure is recorded and the test goes
  // on with an empty url.
  if (!sobe(porta)) ADD_FAILURE() << "the server did not start";
}

// Defined here, where processo is complete, as unique_ptr needs to delete it.
servidor::~servidor() { mata(); }

}  // namespace teste
