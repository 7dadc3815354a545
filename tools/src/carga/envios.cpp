// The bare cost of the server's sends: the same number of loopback TCP connections as the
// tables would hold, and one thread on the server's core writing a move-sized WebSocket frame
// to the four connections of one table after another, as fast as it can, while threads on the
// other cores read them. Nothing else runs on that core, so the sends a second it reaches are
// a ceiling on the moves a second any server could carry there with four sends a move.

#include "envios.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

bool fixa(int nucleo) {
  cpu_set_t c;
  CPU_ZERO(&c);
  CPU_SET(nucleo, &c);
  return pthread_setaffinity_np(pthread_self(), sizeof c, &c) == 0;
}

double cputhread() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void fecha(std::vector<int>& fds) {
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
  fds.clear();
}

}  // namespace

int soenvios(int mesas, int segundos, int fios, int nucleo, bool acordados) {
  const int conexoes = mesas * 4;
  const int ouve = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (ouve < 0 || ::bind(ouve, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(ouve, 4096) != 0 || ::getsockname(ouve, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    std::fprintf(stderr, "carga: cannot listen on the loopback: %s\n", std::strerror(errno));
    return 1;
  }
  // The server's ends write; the players' ends read.
  std::vector<int> servidor, jogadores;
  for (int i = 0; i < conexoes; ++i) {
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      std::fprintf(stderr, "carga: connection %d failed: %s\n", i, std::strerror(errno));
      if (c >= 0) ::close(c);
      fecha(servidor);
      fecha(jogadores);
      ::close(ouve);
      return 1;
    }
    const int s = ::accept4(ouve, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) {
      std::fprintf(stderr, "carga: accept failed: %s\n", std::strerror(errno));
      ::close(c);
      fecha(servidor);
      fecha(jogadores);
      ::close(ouve);
      return 1;
    }
    // As the server sets its sockets.
    const int um = 1, buffer = 64 * 1024;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    servidor.push_back(s);
    jogadores.push_back(c);
  }
  ::close(ouve);

  std::atomic<bool> parar{false};
  std::vector<std::thread> leitores;
  std::atomic<long long> lidos{0};
  for (int k = 0; k < fios; ++k)
    leitores.emplace_back([&, k] {
      // Off the server's core, as the players are.
      cpu_set_t c;
      if (sched_getaffinity(0, sizeof c, &c) == 0) {
        CPU_CLR(nucleo, &c);
        pthread_setaffinity_np(pthread_self(), sizeof c, &c);
      }
      const int ep = epoll_create1(EPOLL_CLOEXEC);
      for (int i = k; i < conexoes; i += fios) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = jogadores[static_cast<size_t>(i)];
        epoll_ctl(ep, EPOLL_CTL_ADD, ev.data.fd, &ev);
      }
      char b[65536];
      epoll_event evs[512];
      long long meus = 0;
      while (!parar.load(std::memory_order_relaxed)) {
        // Awake readers never sleep, so a send never has to wake one: the cost of the wake-ups
        // measured apart.
        const int r = epoll_wait(ep, evs, 512, acordados ? 0 : 100);
        for (int e = 0; e < r; ++e)
          while (::recv(evs[e].data.fd, b, sizeof b, MSG_DONTWAIT) > 0) ++meus;
      }
      lidos += meus;
      ::close(ep);
    });

  // A move's message as the server writes it: a 4-byte frame header and its text.
  static const char texto[] =
      R"({"tipo":"lance","lance":144,"assento":2,"acao":"joga","pontas":[2,0],)"
      R"("pedras":[5,5,6,5],"vez":3,"computador":false,"pedra":"0-2","ponta":1})";
  std::string quadro = {'\x81', '\x7e', 0, static_cast<char>(sizeof texto - 1)};
  quadro.append(texto, sizeof texto - 1);

  long long envios = 0, cheios = 0;
  double cpu = 0, janela = 0;
  std::thread escritor([&] {
    if (!fixa(nucleo)) std::fprintf(stderr, "carga: cannot pin the writer to core %d\n", nucleo);
    const auto inicio = std::chrono::steady_clock::now();
    const auto fim = inicio + std::chrono::seconds(segundos);
    const double cpu0 = cputhread();
    size_t i = 0;
    while (std::chrono::steady_clock::now() < fim) {
      // One table's four sends, then the next table's.
      for (int s = 0; s < 4; ++s, i = (i + 1) % servidor.size()) {
        if (::send(servidor[i], quadro.data(), quadro.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0)
          ++envios;
        else
          ++cheios;
      }
    }
    cpu = cputhread() - cpu0;
    janela = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  });
  escritor.join();
  parar = true;
  for (auto& t : leitores) t.join();

  double carga[1] = {0};
  getloadavg(carga, 1);
  const double porsegundo = static_cast<double>(envios) / janela;
  std::printf("bare sends:         %d connections, one %zu-byte frame a send, readers %s\n",
              conexoes, quadro.size(), acordados ? "never asleep" : "waking on each message");
  std::printf("sends per second:   %.0f on core %d (%.0f%% of it), %.2f us a send\n", porsegundo,
              nucleo, 100.0 * cpu / janela, 1e6 * cpu / static_cast<double>(envios));
  std::printf("as moves:           %.0f moves a second at four sends a move, nothing else done\n",
              porsegundo / 4);
  std::printf("refused (full):     %lld; messages read: %lld\n", cheios, lidos.load());
  std::printf("machine load:       %.1f\n", carga[0]);
  fecha(servidor);
  fecha(jogadores);
  return 0;
}
