// zumbar-servidor: hosts tables of people over WebSockets. Headless: no window, no sound.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

#include "servidor.h"
#ifdef Q_OS_LINUX
#include "laco.h"
#endif

namespace {

// Ends the program with status 2. Callers rely on it not coming back: the code after a failed
// check uses the value as if it had passed.
[[noreturn]] void sai(const QString& porque) {
  std::fprintf(stderr, "zumbar-servidor: %s\n", qPrintable(porque));
  std::exit(2);
}

// Both bounds are accepted, so 65535 is a valid port and 65536 is not. Text that is not an int,
// the empty string included, leaves ok false and ends the program just as a value out of range
// does.
int numero(const QCommandLineParser& p, const QString& opcao, int menor, int maior) {
  bool ok = false;
  const int n = p.value(opcao).toInt(&ok);
  if (!ok || n < menor || n > maior)
    sai(QStringLiteral("--%1 must be a number from %2 to %3").arg(opcao).arg(menor).arg(maior));
  return n;
}

// oque names the file's role in the message, so the user learns which of the two files could not
// be read.
QByteArray le(const QString& caminho, const char* oque) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly))
    sai(QStringLiteral("cannot read the %1 %2: %3")
            .arg(QLatin1String(oque), caminho, f.errorString()));
  return f.readAll();
}

// Every connection is a file descriptor; the usual soft limit of 1024 would cap the tables.
void maisarquivos() {
  // A process may raise its soft limit up to the hard one without privileges. If either call
  // fails, the server carries on with the limit it had.
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
}

// A key that is not the certificate's fails every client's handshake while the server says it
// listens: one handshake with itself over the loopback tells before it starts. Empty when it
// went through, or when there is no loopback to try it on.
QString provatls(const QSslConfiguration& c) {
  // Runs a server with the configuration c and a client on this same thread, turning a local event
  // loop until the handshake succeeds, fails or takes five seconds. The QCoreApplication must
  // exist by then. Port 0 lets the system pick a free port, so the trial does not collide with the
  // real one.
  QSslServer s;
  s.setSslConfiguration(c);
  if (!s.listen(QHostAddress::LocalHost, 0)) return {};
  QSslSocket cliente;
  QSslConfiguration k = QSslConfiguration::defaultConfiguration();
  // The trial is about the key, not about name or issuer: a self-signed certificate, or one made
  // for a public name, would not verify for 127.0.0.1.
  k.setPeerVerifyMode(QSslSocket::VerifyNone);
  cliente.setSslConfiguration(k);
  QEventLoop laco;
  bool feito = false;
  // This stays the answer when the timer ends the loop before either signal arrives.
  QString falha = QStringLiteral("no answer");
  QObject::connect(&cliente, &QSslSocket::encrypted, &laco, [&] {
    feito = true;
    laco.quit();
  });
  QObject::connect(&cliente, &QAbstractSocket::errorOccurred, &laco, [&] {
    falha = cliente.errorString();
    laco.quit();
  });
  // With laco as its context the timer is dropped when this function returns.
  QTimer::singleShot(5000, &laco, &QEventLoop::quit);
  cliente.connectToHostEncrypted(QStringLiteral("127.0.0.1"), s.serverPort());
  laco.exec();
  return feito ? QString() : falha;
}

}  // namespace

// Checks the options before the real port opens, so a bad value ends in a message rather than a
// half-started server. Then it builds the TLS configuration if one is asked for, raises the
// descriptor limit, listens, and hands the thread to the event loop.
int main(int argc, char** argv) {
#ifdef Q_OS_LINUX
  // Thousands of sockets on one thread: Qt's loop on Unix polls every one of them on every
  // pass (and glib's keeps even more books), where epoll hears only from those that speak.
  QCoreApplication::setEventDispatcher(new servidor::laco);
#endif
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("zumbar-servidor"));
  // Its initial values become the option defaults; the same fields then take the parsed values.
  servidor::limites l;
  QCommandLineParser p;
  p.setApplicationDescription(QStringLiteral("Hosts tables of dominoes for people over the network."));
  p.addHelpOption();
  const auto opcao = [&p](const char* nome, const char* ajuda, const QString& valor) {
    p.addOption({QLatin1String(nome), QLatin1String(ajuda), QStringLiteral("valor"), valor});
  };
  opcao("endereco", "Address to listen on (default 127.0.0.1; 0.0.0.0 for every interface).",
        QStringLiteral("127.0.0.1"));
  opcao("porta", "Port to listen on (default 7412; 0 picks a free one).", QStringLiteral("7412"));
  opcao("certificado", "PEM certificate: the server then speaks wss only.", {});
  opcao("chave", "PEM private key of the certificate.", {});
  opcao("mesas", "Most tables at once.", QString::number(l.mesas));
  opcao("conexoes", "Most connections at once.", QString::number(l.conexoes));
  opcao("por-endereco", "Most connections from one address, and most open tables made from it.",
        QString::number(l.porendereco));
  opcao("mensagem", "Largest message, in bytes.", QString::number(l.mensagem));
  opcao("por-segundo", "Messages a connection may send each second.", QString::number(l.porsegundo));
  opcao("rajada", "Messages a connection may send in a burst.", QString::number(l.rajada));
  opcao("codigos-errados",
        "Wrong table codes and tickets one address may send in the window before it may not "
        "join for a while.",
        QString::number(l.errados));
  opcao("janela-codigos", "Seconds over which wrong codes from one address are counted.",
        QString::number(l.janela / 1000));
  opcao("ociosa", "Seconds a table may stay with nobody connected.",
        QString::number(l.ociosa / 1000));
  // Ends the program by itself for --help and for an unknown option.
  p.process(app);
  if (!p.positionalArguments().isEmpty())
    sai(QStringLiteral("unexpected argument %1").arg(p.positionalArguments().first()));

  // Defaults pass through the same checks as typed values, since p.value returns either.
  l.mesas = numero(p, QStringLiteral("mesas"), 1, 1'000'000);
  l.conexoes = numero(p, QStringLiteral("conexoes"), 1, 1'000'000);
  l.porendereco = numero(p, QStringLiteral("por-endereco"), 1, 1'000'000);
  l.mensagem = numero(p, QStringLiteral("mensagem"), 256, 60'000);
  l.porsegundo = numero(p, QStringLiteral("por-segundo"), 1, 100'000);
  l.rajada = numero(p, QStringLiteral("rajada"), 1, 100'000);
  l.errados = numero(p, QStringLiteral("codigos-errados"), 1, 1'000'000);
  // Given in seconds, kept in milliseconds. The upper bounds keep the int product in range: one
  // day is 86,400,000 and the seven days of ociosa are 604,800,000, both under 2,147,483,647.
  l.janela = numero(p, QStringLiteral("janela-codigos"), 1, 24 * 3600) * 1000;
  l.ociosa = numero(p, QStringLiteral("ociosa"), 1, 7 * 24 * 3600) * 1000;
  const int porta = numero(p, QStringLiteral("porta"), 0, 65535);
  // QHostAddress parses numeric addresses and looks up no names, so localhost gives a null address
  // and is refused.
  const QHostAddress endereco(p.value(QStringLiteral("endereco")));
  if (endereco.isNull()) sai(QStringLiteral("--endereco is not an address"));

  std::optional<QSslConfiguration> tls;
  const QString certificado = p.value(QStringLiteral("certificado"));
  const QString chave = p.value(QStringLiteral("chave"));
  // True when exactly one of the two is given; neither means ws, both mean wss.
  if (certificado.isEmpty() != chave.isEmpty())
    sai(QStringLiteral("--certificado and --chave go together"));
  if (!certificado.isEmpty()) {
    const auto cadeia = QSslCertificate::fromData(le(certificado, "certificate"), QSsl::Pem);
    if (cadeia.isEmpty()) sai(QStringLiteral("no PEM certificate in %1").arg(certificado));
    // QSslKey has to be told the algorithm, so the file is tried as RSA and, if that gives a null
    // key, as EC.
    QSslKey k(le(chave, "key"), QSsl::Rsa, QSsl::Pem);
    if (k.isNull()) k = QSslKey(le(chave, "key"), QSsl::Ec, QSsl::Pem);
    if (k.isNull()) sai(QStringLiteral("no PEM private key (RSA or EC) in %1").arg(chave));
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificateChain(cadeia);
    c.setPrivateKey(k);
    c.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients are not asked for certificates
    if (const QString f = provatls(c); !f.isEmpty())
      sai(QStringLiteral("the key %1 does not go with the certificate %2: a handshake failed (%3)")
              .arg(chave, certificado, f));
    tls = c;
  }

  maisarquivos();
  servidor::servidor s(l, tls);
  if (!s.escuta(endereco, static_cast<quint16>(porta)))
    sai(QStringLiteral("cannot listen on %1 port %2: %3")
            .arg(endereco.toString())
            .arg(porta)
            .arg(s.erro()));
  // The first line says where it listens, so a script that asked for port 0 learns the port.
  std::printf("zumbar-servidor: listening on %s://%s:%u\n", tls ? "wss" : "ws",
              qPrintable(endereco.toString()), static_cast<unsigned>(s.porta()));
  // Into a pipe or a file stdout is fully buffered; without the flush a waiting script would not
  // see the line while the server runs.
  std::fflush(stdout);
  return app.exec();
}
