// Load on the game server: starts zumbar-servidor pinned to one core, opens many tables of four
// automatic players over the loopback and plays them at full speed. Prints the tables held, the
// moves per second, the time from a move being sent to its arrival at the other three players
// of the table (median, 99th percentile, worst), the server's memory per table, the server's
// and the players' CPU and the machine's load. The players run on every core but the server's.
//
// Usage: carga [--mesas N] [--segundos S] [--fios K] [--nucleo C] [--pausa MS] [--servidor PATH]
//        carga --so-envios [--acordados] ...: the bare sends alone (envios.cpp).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "envios.h"
#include "laco.h"

namespace {

using relogio = std::chrono::steady_clock;

const char* const nomes[] = {"bambu", "nevoa", "quati", "dardo"};

struct medida {
  std::vector<float> atrasos;  // ms, one per arrival of a move at another player
  qint64 lances = 0;
  qint64 partidas = 0;
  qint64 erros = 0;
  int prontas = 0;  // tables with four seated and playing
};

struct mesa;

// One automatic player: the first tile that fits, end 1 when it fits both.
struct jogador {
  mesa* m = nullptr;
  int indice = 0;
  QWebSocket s;
  int assento = 0;
  qint64 lance = 0;
  int vez = 0;
  int pontas[2] = {-1, -1};
  QStringList mao;
  bool ligado = false;
  bool entrou = false;
  qint64 partidas = 0;  // matches this player has seen end: moves are numbered afresh in each
  qint64 chave(qint64 n) const { return partidas * 1'000'000 + n; }
};

struct mesa {
  std::array<std::unique_ptr<jogador>, 4> j;
  QString codigo;
  int sentados = 0;
  bool jogando = false;
  std::map<qint64, relogio::time_point> enviado;  // jogador::chave -> when it was sent
};

struct contexto {
  QUrl url;
  int pausa;  // ms each player thinks before a move
  std::atomic<bool>* medindo;  // inside the measured window
  std::atomic<bool>* parar;
};

// Written at once, so the time taken as the move's sending is when it leaves.
void manda(QWebSocket& s, const QJsonObject& o) {
  s.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
  s.flush();
}

// A player other than the creator asks for its seat once it is connected and the code is known.
void entra(jogador& p) {
  if (p.indice == 0 || !p.ligado || p.entrou || p.m->codigo.isEmpty()) return;
  p.entrou = true;
  manda(p.s, {{"tipo", "entra"}, {"codigo", p.m->codigo}, {"nome", nomes[p.indice]}});
}

bool encaixa(const QString& t, int v) {
  return v >= 0 && (t[0].unicode() - u'0' == v || t[2].unicode() - u'0' == v);
}

void lanca(jogador& p) {
  if (p.vez != p.assento) return;
  for (const QString& t : p.mao) {
    const bool em1 = encaixa(t, p.pontas[0]);
    if (em1 || encaixa(t, p.pontas[1])) {
      p.m->enviado[p.chave(p.lance + 1)] = relogio::now();
      manda(p.s, {{"tipo", "joga"}, {"pedra", t}, {"ponta", em1 ? 1 : 2},
                  {"lance", static_cast<double>(p.lance)}});
      return;
    }
  }
  p.m->enviado[p.chave(p.lance + 1)] = relogio::now();
  manda(p.s, {{"tipo", "passa"}, {"lance", static_cast<double>(p.lance)}});
}

void joga(jogador& p, int pausa) {
  if (p.vez != p.assento) return;
  if (pausa <= 0) return lanca(p);
  const qint64 visto = p.lance;
  QTimer::singleShot(pausa, &p.s, [&p, visto] {
    if (p.lance == visto) lanca(p);
  });
}

void recebe(jogador& p, const QString& texto, medida& md, const contexto& cx) {
  const QJsonObject o = QJsonDocument::fromJson(texto.toUtf8()).object();
  const QString tipo = o.value("tipo").toString();
  mesa& m = *p.m;
  if (tipo == "lance") {
    const qint64 n = o.value("lance").toInteger();
    p.lance = n;
    p.vez = o.value("vez").toInt();
    const QJsonArray pt = o.value("pontas").toArray();
    p.pontas[0] = pt.at(0).toInt();
    p.pontas[1] = pt.at(1).toInt();
    const int quem = o.value("assento").toInt();
    if (quem == p.assento && o.value("acao") == "joga") {
      const QString t = o.value("pedra").toString();
      const QString inversa = QString(t[2]) + u'-' + t[0];
      p.mao.removeOne(t) || p.mao.removeOne(inversa);
    }
    const auto agora = relogio::now();
    const bool dentro = cx.medindo->load(std::memory_order_relaxed);
    if (quem != p.assento) {
      const auto e = m.enviado.find(p.chave(n));
      if (e != m.enviado.end() && dentro)
        md.atrasos.push_back(std::chrono::duration<float, std::milli>(agora - e->second).count());
    } else if (dentro) {
      ++md.lances;
    }
    // Once all four have it, the sending time is no longer needed.
    if (p.indice == 0) m.enviado.erase(m.enviado.begin(), m.enviado.lower_bound(p.chave(n) - 4));
    joga(p, cx.pausa);
  } else if (tipo == "rodada") {
    p.mao.clear();
    for (const QJsonValue& v : o.value("mao").toArray()) p.mao.append(v.toString());
  } else if (tipo == "sentado") {
    p.assento = o.value("assento").toInt();
    if (p.indice == 0) {
      m.codigo = o.value("codigo").toString();
      for (int i = 1; i < 4; ++i) entra(*m.j[i]);
    }
    if (++m.sentados == 4) manda(m.j[0]->s, {{"tipo", "comeca"}});
  } else if (tipo == "fim_partida") {
    ++p.partidas;
    if (p.indice == 0) {
      if (cx.medindo->load(std::memory_order_relaxed)) ++md.partidas;
      manda(p.s, {{"tipo", "comeca"}});
    }
  } else if (tipo == "erro") {
    ++md.erros;
    std::fprintf(stderr, "carga: error %s\n", qPrintable(texto));
  }
  if (tipo == "lance" && !m.jogando) {
    m.jogando = true;
    ++md.prontas;
  }
}

// One thread's share of the tables: opens them a few at a time, then plays until the end.
void fio(int mesas, const contexto& cx, medida& md, std::atomic<int>& prontas) {
  std::vector<std::unique_ptr<mesa>> todas;
  QEventLoop laco;
  int abertas = 0;
  int contadas = 0;
  QTimer abre;
  abre.setInterval(5);
  QObject::connect(&abre, &QTimer::timeout, [&] {
    // Few tables being set up at once, so the server's listening queue is not overrun.
    int montando = 0;
    for (const auto& m : todas) montando += m->jogando ? 0 : 1;
    while (abertas < mesas && montando < 16) {
      auto m = std::make_unique<mesa>();
      for (int i = 0; i < 4; ++i) {
        m->j[i] = std::make_unique<jogador>();
        jogador* p = m->j[i].get();
        p->m = m.get();
        p->indice = i;
        QObject::connect(&p->s, &QWebSocket::textMessageReceived,
                         [p, &md, &cx](const QString& t) { recebe(*p, t, md, cx); });
        QObject::connect(&p->s, &QWebSocket::connected, [p, i] {
          p->ligado = true;
          manda(p->s, {{"tipo", "ola"}, {"versao", 1}});
          if (i == 0) manda(p->s, {{"tipo", "cria"}, {"nome", nomes[0]}, {"jogadores", 4}});
          entra(*p);
        });
      }
      // The others connect at once and join once the table's code is known.
      for (int i = 0; i < 4; ++i) m->j[i]->s.open(cx.url);
      todas.push_back(std::move(m));
      ++abertas;
      ++montando;
    }
    if (md.prontas != contadas) {
      prontas += md.prontas - contadas;
      contadas = md.prontas;
    }
    if (cx.parar->load()) laco.quit();
  });
  abre.start();
  laco.exec();
  for (auto& m : todas)
    for (auto& p : m->j) p->s.abort();
}

long rsskb(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/status").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

double cpusegundos(qint64 pid) {
  QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray s = f.readAll();
  const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
  // Fields 14 and 15 of the file (user and system time), counted after the name.
  return (campos.value(11).toDouble() + campos.value(12).toDouble()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cargamedia() {
  double m[1] = {0};
  return getloadavg(m, 1) == 1 ? m[0] : -1;
}

// Every core but the server's, for this process and the threads it starts from now on.
void longedoservidor(int nucleo) {
  cpu_set_t c;
  if (sched_getaffinity(0, sizeof c, &c) != 0) return;
  CPU_CLR(nucleo, &c);
  if (CPU_COUNT(&c) > 0) sched_setaffinity(0, sizeof c, &c);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser p;
  p.addHelpOption();
  p.addOption({"mesas", "Tables of four (default 1000).", "n", "1000"});
  p.addOption({"segundos", "Seconds measured once every table plays (default 20).", "s", "20"});
  p.addOption({"fios", "Threads for the players (default 6).", "k", "6"});
  p.addOption({"nucleo", "The one core the server runs on (default 0).", "c", "0"});
  p.addOption({"servidor", "The server program.", "caminho", QStringLiteral(ZUMBAR_SERVIDOR)});
  p.addOption({"pausa", "Milliseconds each player thinks before a move (default 0).", "ms", "0"});
  p.addOption({"so-envios", "No server: only the bare loopback sends of four a move, measured on "
                            "the server's core."});
  p.addOption({"acordados", "With --so-envios: the readers never sleep, so no send wakes one."});
  p.process(app);
  const int mesas = p.value("mesas").toInt();
  const int segundos = p.value("segundos").toInt();
  const int fios = std::max(1, p.value("fios").toInt());
  if (mesas < 1 || segundos < 1) {
    std::fprintf(stderr, "carga: --mesas and --segundos must be positive\n");
    return 2;
  }
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) == 0) {
    r.rlim_cur = r.rlim_max;
    setrlimit(RLIMIT_NOFILE, &r);
  }
  if (p.isSet("so-envios"))
    return soenvios(mesas, segundos, fios, p.value("nucleo").toInt(), p.isSet("acordados"));

  const QString n = QString::number(mesas * 4 + 100);
  QProcess srv;
  srv.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The server goes with this program, however it ends.
  srv.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
  srv.start("taskset", {"-c", p.value("nucleo"), p.value("servidor"), "--porta", "0", "--mesas", n,
                        "--conexoes", n, "--por-endereco", n, "--por-segundo", "1000",
                        "--rajada", "1000"});
  if (!srv.waitForStarted(5000) || !srv.waitForReadyRead(5000)) {
    std::fprintf(stderr, "carga: the server did not start\n");
    return 1;
  }
  const QString linha = QString::fromUtf8(srv.readLine()).trimmed();
  const QString url = linha.mid(linha.indexOf("ws://"));
  QThread::msleep(200);
  const long rss0 = rsskb(srv.processId());
  // The players are measured too: they must not take the server's core from it.
  longedoservidor(p.value("nucleo").toInt());

  std::atomic<bool> medindo{false}, parar{false};
  const contexto cx{QUrl(url), p.value("pausa").toInt(), &medindo, &parar};
  std::vector<medida> medidas(static_cast<size_t>(fios));
  std::atomic<int> prontas{0};
  std::vector<std::unique_ptr<QThread>> threads;
  const auto comeco = relogio::now();
  for (int k = 0; k < fios; ++k) {
    const int minhas = mesas / fios + (k < mesas % fios ? 1 : 0);
    threads.emplace_back(QThread::create(
        [&, k, minhas] { fio(minhas, cx, medidas[static_cast<size_t>(k)], prontas); }));
    // The server's loop here too: a thousand sockets a thread would otherwise slow the players.
    threads.back()->setEventDispatcher(new servidor::laco);
    threads.back()->start();
  }
  // Waits for every table to play, then measures.
  while (prontas.load() < mesas && relogio::now() - comeco < std::chrono::seconds(120))
    QThread::msleep(50);
  const double montagem = std::chrono::duration<double>(relogio::now() - comeco).count();
  const long rss1 = rsskb(srv.processId());
  const double cpu0 = cpusegundos(srv.processId());
  const double jog0 = cpusegundos(QCoreApplication::applicationPid());
  const double carga0 = cargamedia();
  medindo = true;
  const auto inicio = relogio::now();
  QThread::sleep(static_cast<unsigned>(segundos));
  medindo = false;
  const double janela = std::chrono::duration<double>(relogio::now() - inicio).count();
  const double cpu1 = cpusegundos(srv.processId());
  const double jog1 = cpusegundos(QCoreApplication::applicationPid());
  const double carga1 = cargamedia();
  const long rss2 = rsskb(srv.processId());
  parar = true;
  for (auto& t : threads) t->wait();
  std::vector<float> atrasos;
  qint64 lances = 0, partidas = 0, erros = 0;
  for (const medida& m : medidas) {
    atrasos.insert(atrasos.end(), m.atrasos.begin(), m.atrasos.end());
    lances += m.lances;
    partidas += m.partidas;
    erros += m.erros;
  }
  std::sort(atrasos.begin(), atrasos.end());
  auto quantil = [&](double q) {
    return atrasos.empty() ? 0.0
                           : static_cast<double>(atrasos[static_cast<size_t>(q * (atrasos.size() - 1))]);
  };
  std::printf("tables held:        %d of %d (all playing after %.1f s)\n", prontas.load(), mesas,
              montagem);
  std::printf("moves per second:   %.0f (%lld moves, %lld matches in %.1f s)\n",
              static_cast<double>(lances) / janela, static_cast<long long>(lances),
              static_cast<long long>(partidas), janela);
  std::printf("move to arrival:    median %.2f ms, p99 %.2f ms, worst %.2f ms (%zu arrivals)\n",
              quantil(0.5), quantil(0.99), atrasos.empty() ? 0.0 : double(atrasos.back()),
              atrasos.size());
  // Its time a move, which other work landing on its core changes less than the moves a second.
  std::printf("server cpu:         %.0f%% of its one core (core %d), %.1f us a move\n",
              100.0 * (cpu1 - cpu0) / janela, p.value("nucleo").toInt(),
              lances ? 1e6 * (cpu1 - cpu0) / static_cast<double>(lances) : 0.0);
  std::printf("players' cpu:       %.0f%% of one core, %d threads on the other cores\n",
              100.0 * (jog1 - jog0) / janela, fios);
  std::printf("machine load:       %.1f at the start of the window, %.1f at its end\n", carga0,
              carga1);
  std::printf("server memory:      %ld KiB at start, %ld KiB with the tables, %ld KiB at the end: "
              "%.1f KiB per table (four connections each)\n",
              rss0, rss1, rss2, static_cast<double>(rss1 - rss0) / mesas);
  std::printf("errors:             %lld\n", static_cast<long long>(erros));
  std::fflush(stdout);
  srv.kill();
  srv.waitForFinished();
  return erros == 0 && prontas.load() == mesas ? 0 : 1;
}
