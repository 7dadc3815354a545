// The figures of the voice, measured on the real SDL back end (SDL's dummy or disk driver): how
// soon a key is answered, the silence between the clips of a sentence, the time to open a clip,
// the processor spent waiting on a sentence, how soon the program first speaks, and the largest
// resident memory through a whole match. Prints one table; exits 2 when a goal is missed.
//
// What "reaching the device" means here: the mixer hands the device one buffer at a time, and a
// postmix hook sees each buffer as it goes; a sample's moment is the buffer's hand-over plus its
// place in the buffer. A real sound card then plays that buffer after the one before it, so it
// adds up to one more buffer (512 frames, 23 ms) on top of every latency below.

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mplib.h"
#include "pedradomino.h"
#include "pedras.h"
#include "pessdomino.h"

namespace {

namespace fs = std::filesystem;
using relogio = std::chrono::steady_clock;
constexpr int taxa = 22050;  // the clips' rate, and the rate the queue opens the device at

double ms(relogio::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void poe(std::ofstream& f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A clip in the game's format (22050 Hz, 16 bits, stereo) that sounds from its first sample to
// its last: a square wave, so no sample of it is zero and silence in the mix means no clip.
bool escreveclip(const fs::path& caminho, int milis, int periodo) {
  const std::uint32_t quadros = static_cast<std::uint32_t>(milis) * taxa / 1000;
  std::ofstream f(caminho, std::ios::binary);
  f.write("RIFF", 4);
  poe(f, 36 + quadros * 4, 4);
  f.write("WAVEfmt ", 8);
  poe(f, 16, 4);
  poe(f, 1, 2);
  poe(f, 2, 2);
  poe(f, taxa, 4);
  poe(f, taxa * 4, 4);
  poe(f, 4, 2);
  poe(f, 16, 2);
  f.write("data", 4);
  poe(f, quadros * 4, 4);
  for (std::uint32_t i = 0; i < quadros; ++i) {
    const std::uint16_t v = (i / periodo) % 2 ? static_cast<std::uint16_t>(-6000) : 6000;
    poe(f, v, 2);
    poe(f, v, 2);
  }
  return static_cast<bool>(f);
}

struct resumo {
  double mediana = 0, p99 = 0, pior = 0;
  std::size_t n = 0;
};

resumo resume(std::vector<double> v) {
  resumo r;
  r.n = v.size();
  if (v.empty()) return r;
  std::sort(v.begin(), v.end());
  r.mediana = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  r.p99 = v[(v.size() - 1) * 99 / 100];
  r.pior = v.back();
  return r;
}

// What the postmix hook hears. The hook runs on SDL's audio thread; the UI thread only arms it
// and reads the atomics, and asks for a reset instead of touching the thread's own counters.
struct ouvido {
  std::atomic<bool> armado{false};              // catch the next sounding sample
  std::atomic<long long> primeiro{0};           // its moment, in steady-clock ticks
  std::atomic<bool> contalacunas{false};        // measure the silent runs between sounds
  std::atomic<bool> zera{false};                // the UI thread asks for a fresh count
  std::array<std::atomic<int>, 1024> lacuna{};  // silent runs, in frames
  std::atomic<int> nlacunas{0};
  // Audio thread only.
  bool ouviu = false;
  long long silencio = 0;
};
ouvido ouv;

void posmix(void*, Uint8* stream, int len) {
  const auto agora = relogio::now();
  if (ouv.zera.exchange(false)) {
    ouv.ouviu = false;
    ouv.silencio = 0;
    ouv.nlacunas = 0;
  }
  const bool armado = ouv.armado.load();
  const bool conta = ouv.contalacunas.load();
  if (!armado && !conta) return;
  const auto* s = reinterpret_cast<const Sint16*>(stream);
  const int quadros = len / 4;
  bool pegou = false;
  for (int i = 0; i < quadros; ++i) {
    const bool som = s[2 * i] != 0 || s[2 * i + 1] != 0;
    if (som && armado && !pegou) {
      pegou = true;
      const auto t = agora + std::chrono::duration_cast<relogio::duration>(
                                 std::chrono::duration<double>(static_cast<double>(i) / taxa));
      ouv.primeiro = t.time_since_epoch().count();
      ouv.armado = false;
    }
    if (!conta) continue;
    if (som) {
      if (ouv.ouviu && ouv.silencio > 0) {
        const int k = ouv.nlacunas.load();
        if (k < static_cast<int>(ouv.lacuna.size())) {
          ouv.lacuna[static_cast<std::size_t>(k)] = static_cast<int>(ouv.silencio);
          ouv.nlacunas = k + 1;
        }
      }
      ouv.ouviu = true;
      ouv.silencio = 0;
    } else if (ouv.ouviu) {
      ++ouv.silencio;
    }
  }
}

// The queue's own SDL player, timed where it opens a clip.
class cronometrado : public mplib::tocador {
 public:
  explicit cronometrado(std::unique_ptr<mplib::tocador> real) : real_(std::move(real)) {}
  bool abre(const std::string& arquivo, std::string& erro) override {
    const auto t0 = relogio::now();
    const bool ok = real_->abre(arquivo, erro);
    aberturas.push_back(ms(relogio::now() - t0));
    return ok;
  }
  bool toca(std::string& erro) override { return real_->toca(erro); }
  void para() override { real_->para(); }
  bool tocando() override { return real_->tocando(); }
  std::vector<double> aberturas;

 private:
  std::unique_ptr<mplib::tocador> real_;
};

// A window whose key handler answers with a clip, as the game window's report keys do.
class alvo : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent* e) override {
    mplib::falar("tecla.wav");
    e->accept();
  }
};

struct linha {
  std::string medida, valor, meta;
  bool ok;
};
std::vector<linha> tabela;

std::string fmt(const char* f, double a, double b = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

std::string fmt3(const char* f, double a, double b, double c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

void tecla(alvo& w, int vezes) {
  std::mt19937 g(20261218u);
  std::uniform_int_distribution<int> pausa(0, 40);
  std::vector<double> v;
  int perdidas = 0;
  for (int i = 0; i < vezes; ++i) {
    // A key comes at any moment of the mixer's cycle and of the queue's tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(pausa(g)));
    ouv.primeiro = 0;
    ouv.armado = true;
    const auto t0 = relogio::now();
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    mplib::esperacalado();
    // The clip has ended, so its first sample has long been mixed; a short grace for the hook.
    for (int k = 0; k < 100 && ouv.primeiro.load() == 0; ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const long long p = ouv.primeiro.load();
    ouv.armado = false;
    if (p == 0) {
      ++perdidas;
      continue;
    }
    v.push_back(ms(relogio::time_point(relogio::duration(p)) - t0));
  }
  const resumo r = resume(v);
  std::string valor = fmt("median %.1f ms, worst %.1f ms", r.mediana, r.pior);
  valor += " (" + std::to_string(r.n) + " keys";
  if (perdidas) valor += ", " + std::to_string(perdidas) + " never heard";
  valor += ")";
  tabela.push_back({"key event -> first sample of the answer at the device", valor, "<= 30 ms",
                    perdidas == 0 && r.n > 0 && r.pior <= 30.0});
}

void lacunas(cronometrado& c, int nclipes) {
  // Clips of unequal lengths, so each ends at a different moment of the 50 ms tick.
  const int duracoes[] = {73, 88, 97, 111, 123, 136, 149, 158, 81, 104};
  for (int i = 0; i < 10; ++i)
    escreveclip("frase" + std::to_string(i) + ".wav", duracoes[i], 25 + i);
  c.aberturas.clear();
  mplib::limpadiario();
  ouv.zera = true;
  ouv.contalacunas = true;
  for (int i = 0; i < nclipes; ++i) mplib::falar("frase" + std::to_string(i % 10) + ".wav");
  mplib::esperacalado();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ouv.contalacunas = false;
  std::vector<double> v;
  for (int i = 0; i < ouv.nlacunas.load(); ++i)
    v.push_back(1000.0 * ouv.lacuna[static_cast<std::size_t>(i)] / taxa);
  const auto iniciados = mplib::iniciados().size();
  const resumo r = resume(v);
  std::string valor = fmt("median %.1f ms, worst %.1f ms", r.mediana, r.pior);
  valor += " (" + std::to_string(r.n) + " gaps, " + std::to_string(iniciados) + " clips)";
  // The bound of the design: one tick, the opening of the clip, and the mixer's buffer in which
  // the end of the last clip and the start of the next are each noticed.
  const resumo a = resume(c.aberturas);
  const double limite = 50.0 + a.pior + 2 * 512.0 * 1000 / taxa;
  tabela.push_back({"silence between two clips of a sentence", valor,
                    fmt("<= 50 ms tick + open + 2 buffers = %.0f ms", limite),
                    r.n + 1 == static_cast<std::size_t>(nclipes) &&
                        iniciados == static_cast<std::size_t>(nclipes) && r.pior <= limite});
  tabela.push_back({"opening a clip in the queue (these short clips)",
                    fmt3("median %.2f ms, 99%% %.2f ms, worst %.2f ms", a.mediana, a.p99, a.pior) +
                        std::string(" (") + std::to_string(a.n) + " opens)",
                    "< 2 ms", a.n > 0 && a.pior < 2.0});
}

void aberturas(const fs::path& voz) {
  std::vector<fs::path> clipes;
  std::error_code e;
  for (const auto& f : fs::directory_iterator(voz, e))
    if (f.path().extension() == ".wav") clipes.push_back(f.path());
  if (clipes.empty()) {
    tabela.push_back({"opening a clip (the game's recordings)", "no recordings in " + voz.string(),
                      "< 2 ms", false});
    return;
  }
  auto p = mplib::tocadorsdl();
  std::vector<double> v;
  double pior = 0;
  std::string qual;
  std::uintmax_t maior = 0;
  for (int volta = 0; volta < 5; ++volta) {
    for (const auto& f : clipes) {
      std::string erro;
      const auto t0 = relogio::now();
      const bool ok = p->abre(f.string(), erro);
      const double d = ms(relogio::now() - t0);
      if (!ok) continue;
      v.push_back(d);
      if (d > pior) {
        pior = d;
        qual = f.filename().string();
      }
      maior = std::max(maior, fs::file_size(f, e));
    }
  }
  p.reset();
  const resumo r = resume(v);
  std::string valor = fmt3("median %.2f ms, 99%% %.2f ms, worst %.2f ms", r.mediana, r.p99, r.pior);
  valor += " (" + qual + "; " + std::to_string(clipes.size()) + " clips x5, largest " +
           std::to_string(maior / 1024) + " KB)";
  tabela.push_back({"opening a clip (the game's recordings)", valor, "< 2 ms",
                    r.n == 5 * clipes.size() && r.pior < 2.0});
}

double processador() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void processo() {
  for (int i = 0; i < 5; ++i) escreveclip("longa" + std::to_string(i) + ".wav", 1000, 50 + i);
  const auto t0 = relogio::now();
  const double c0 = processador();
  for (int i = 0; i < 5; ++i) mplib::falar("longa" + std::to_string(i) + ".wav");
  mplib::esperacalado();
  const double cpu = processador() - c0;
  const double parede = std::chrono::duration<double>(relogio::now() - t0).count();
  const double parte = 100.0 * cpu / parede;
  tabela.push_back({"processor while waiting on a 5-second sentence",
                    fmt("%.2f%% of one core (%.3f s", parte, cpu) +
                        fmt(" in %.2f s, mixer thread included)", parede),
                    "< 5%", parede >= 4.9 && parte < 5.0});
}

// The first sounding sample of a clip's data, and the data itself.
std::optional<std::vector<Sint16>> amostras(const fs::path& wav) {
  std::ifstream f(wav, std::ios::binary);
  std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (std::size_t p = 12; p + 8 <= b.size();) {
    std::uint32_t n;
    std::memcpy(&n, &b[p + 4], 4);
    if (std::memcmp(&b[p], "data", 4) == 0) {
      n = static_cast<std::uint32_t>(std::min<std::size_t>(n, b.size() - p - 8));
      std::vector<Sint16> s(n / 2);
      std::memcpy(s.data(), &b[p + 8], s.size() * 2);
      return s;
    }
    p += 8 + n + (n & 1u);
  }
  return std::nullopt;
}

// The peak resident memory of a process, in kB, from its status file.
long vmhwm(const std::string& status = "/proc/self/status") {
  std::ifstream f(status);
  std::string l;
  while (std::getline(f, l))
    if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
  return -1;
}

// What the program held at its peak by its first question, over the starts timed.
long hwmprograma = -1;

// The clip whose opening samples stand at escutado[j...], if any of the recordings does.
std::string qualclipe(const std::vector<std::pair<std::string, std::vector<Sint16>>>& inicios,
                      const std::vector<Sint16>& escutado, std::size_t j) {
  std::string r;
  for (const auto& [nome, ini] : inicios)
    if (j + ini.size() <= escutado.size() &&
        std::equal(ini.begin(), ini.end(), escutado.begin() + static_cast<long>(j)))
      r += (r.empty() ? "" : " or ") + nome;  // some recordings share their words
  return r.empty() ? "?" : r;
}

// Starts the program in its recordings' folder with SDL writing its output into a pipe, and
// times when the opening samples of inic1.wav come out of it, compared sample for sample with
// the file; the first sound of all is timed too, and named by the recording it starts.
void arranque(const fs::path& programa, const fs::path& voz, int vezes) {
  const std::string nome = "start -> first sample of \"inic1.wav\"";
  // The first 128 frames of each recording from its first sounding sample on.
  std::vector<std::pair<std::string, std::vector<Sint16>>> inicios;
  std::vector<Sint16> inic1;
  std::error_code e;
  for (const auto& f : fs::directory_iterator(voz, e)) {
    if (f.path().extension() != ".wav") continue;
    auto a = amostras(f.path());
    if (!a) continue;
    std::size_t k = 0;
    while (k < a->size() && (*a)[k] == 0) ++k;
    k &= ~std::size_t{1};
    if (k + 256 > a->size()) continue;
    std::vector<Sint16> ini(a->begin() + static_cast<long>(k),
                            a->begin() + static_cast<long>(k) + 256);
    if (f.path().filename() == "inic1.wav") inic1 = ini;
    inicios.emplace_back(f.path().filename().string(), std::move(ini));
  }
  if (!fs::exists(programa, e) || inic1.empty()) {
    tabela.push_back(
        {nome, "not measured: no " + programa.string() + " or no inic1.wav in " + voz.string(),
         "< 500 ms", false});
    return;
  }
  const fs::path cano = fs::current_path() / "saida.pcm";
  std::vector<double> v, primeiros;
  std::string primeiroclipe;
  int falhas = 0;
  std::string porque;
  for (int i = 0; i < vezes; ++i) {
    fs::remove(cano, e);
    if (mkfifo(cano.c_str(), 0600) != 0) {
      porque = "no pipe";
      ++falhas;
      continue;
    }
    // Opened before the program so its writer does not wait; no writer yet reads as empty.
    const int fd = open(cano.c_str(), O_RDONLY | O_NONBLOCK);
    const auto t0 = relogio::now();
    const pid_t filho = fork();
    if (filho == 0) {
      close(fd);
      if (chdir(voz.c_str()) != 0) _exit(127);
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", cano.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      const int nulo = open("/dev/null", O_WRONLY);
      dup2(nulo, 1);
      dup2(nulo, 2);
      execl(programa.c_str(), programa.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::vector<Sint16> escutado;
    std::vector<std::pair<std::size_t, double>> blocos;  // first sample of each read, its moment
    std::optional<std::size_t> som, achado;
    std::size_t procurado = 0;  // inic1 was looked for up to here
    const auto limite = t0 + std::chrono::seconds(10);
    bool escreveu = false;
    while (!achado && relogio::now() < limite) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char bloco[65536];
      const ssize_t n = read(fd, bloco, sizeof bloco);
      if (n <= 0) {
        if (escreveu) break;  // the program went away
        continue;
      }
      escreveu = true;
      const std::size_t antes = escutado.size();
      blocos.emplace_back(antes, ms(relogio::now() - t0));
      escutado.resize(antes + static_cast<std::size_t>(n) / 2);
      std::memcpy(escutado.data() + antes, bloco, (static_cast<std::size_t>(n) / 2) * 2);
      for (std::size_t j = antes; !som && j < escutado.size(); ++j)
        if (escutado[j] != 0) som = j & ~std::size_t{1};
      for (; procurado + inic1.size() <= escutado.size(); procurado += 2) {
        if (std::equal(inic1.begin(), inic1.end(),
                       escutado.begin() + static_cast<long>(procurado))) {
          achado = procurado;
          break;
        }
      }
    }
    hwmprograma = std::max(hwmprograma, vmhwm("/proc/" + std::to_string(filho) + "/status"));
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    close(fd);
    // A sample's moment: the read that brought it, plus its place after that read's start.
    const auto momento = [&blocos](std::size_t j) {
      auto b = std::upper_bound(blocos.begin(), blocos.end(), std::make_pair(j, 1e300));
      --b;
      return b->second + static_cast<double>(j - b->first) / 2.0 / taxa * 1000.0;
    };
    if (!achado) {
      porque = escreveu ? "inic1.wav never heard in 10 s" : "no sound came out";
      ++falhas;
      continue;
    }
    v.push_back(momento(*achado));
    if (som) {
      primeiros.push_back(momento(*som));
      primeiroclipe = qualclipe(inicios, escutado, *som);
    }
  }
  fs::remove(cano, e);
  const resumo r = resume(v);
  std::string valor = fmt("median %.0f ms, worst %.0f ms", r.mediana, r.pior);
  valor += " (" + std::to_string(r.n) + " starts";
  if (falhas) valor += ", " + std::to_string(falhas) + " failed: " + porque;
  valor += ")";
  tabela.push_back({nome, valor, "< 500 ms", falhas == 0 && r.n > 0 && r.pior < 500.0});
  if (!primeiros.empty() && primeiroclipe.find("inic1.wav") == std::string::npos) {
    const resumo q = resume(primeiros);
    tabela.push_back({"start -> first sound of all",
                      fmt("median %.0f ms, worst %.0f ms", q.mediana, q.pior) +
                          (" (" + primeiroclipe + ", before inic1.wav)"),
                      "-", true});
  }
}

// A whole match with the real recordings, the real player and the table on screen; the human's
// seat plays by its name's own strategy, through the focus as the game window does.
int partida(const fs::path& voz, int argc, char** argv) {
  QApplication app(argc, argv);
  std::error_code e;
  fs::current_path(voz, e);
  if (e) return 1;
  mplib::usatocador(mplib::tocadorsdl());
  tdomino::sementefixa(42u);
  tdomino d(nullptr, edicao::zumbar);
  d.jogadores = 2;
  d.jogador[1]->nome = "quati";
  d.jogador[2]->nome = "lontra";
  d.show();
  d.activateWindow();
  if (!QTest::qWaitForWindowActive(&d)) return 1;
  int rodadas = 1;
  bool acabou = false;
  d.OnTerminateRodada = [&](tdomino* t) {
    ++rodadas;
    t->novarodada();
  };
  d.OnTerminatejogo = [&](tdomino*) { acabou = true; };
  const auto t0 = relogio::now();
  d.novapartida();
  for (int lances = 0; !acabou && lances < 2000; ++lances) {
    tpessdomino* h = d.jogador[1];
    tpedradomino* t = h->npedras > 0 ? h->escolhepedra(d.ponta1, d.ponta2) : nullptr;
    if (!t && h->npedras > 0) t = h->pedra(0);  // fits nowhere: Enter on any tile passes
    if (t) {
      const bool aberta = t->aberta();
      t->setaberta(false);
      t->setFocus(Qt::OtherFocusReason);
      t->setaberta(aberta);
    }
    d.jogahumano(t ? h->pontaescolhida : -1);
    d.jogamaquinas();
  }
  mplib::esperacalado();
  std::printf("%d %d %.0f %ld\n", acabou ? 1 : 0, rodadas,
              std::chrono::duration<double>(relogio::now() - t0).count(), vmhwm());
  std::fflush(stdout);
  tdomino::sementefixa(std::nullopt);
  return acabou ? 0 : 1;
}

void memoria(const fs::path& voz) {
  const std::string nome = "largest resident memory through a whole match";
  int tubo[2];
  if (pipe(tubo) != 0) return;
  const pid_t filho = fork();
  if (filho == 0) {
    dup2(tubo[1], 1);
    close(tubo[0]);
    close(tubo[1]);
    const std::string voz_ = voz.string();
    execl("/proc/self/exe", "medevoz", "--partida", voz_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(tubo[1]);
  std::string saida;
  char b[256];
  for (ssize_t n; (n = read(tubo[0], b, sizeof b)) > 0;) saida.append(b, static_cast<size_t>(n));
  close(tubo[0]);
  int status = 0;
  rusage r{};
  wait4(filho, &status, 0, &r);
  int acabou = 0, rodadas = 0;
  double segundos = 0;
  long hwm = -1;
  std::sscanf(saida.c_str(), "%d %d %lf %ld", &acabou, &rodadas, &segundos, &hwm);
  const double mb = static_cast<double>(r.ru_maxrss) / 1024.0;
  std::string valor = fmt("%.1f MB (ru_maxrss; VmHWM %.1f MB", mb, static_cast<double>(hwm) / 1024);
  valor += "; " + std::to_string(rodadas) + " rounds, " + fmt("%.0f s of play", segundos) + ")";
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && acabou == 1;
  if (!ok) valor += " - the match did not finish";
  tabela.push_back({nome, valor, "< 80 MB", ok && mb < 80.0});
}

// The program itself, with its four windows, as far as its first question.
void memoriaprograma() {
  if (hwmprograma < 0) return;
  tabela.push_back({"resident memory of zumbar by its first question",
                    fmt("%.1f MB (VmHWM, the largest of the starts timed)",
                        static_cast<double>(hwmprograma) / 1024),
                    "< 80 MB", hwmprograma < 80 * 1024});
}

void imprime() {
  std::size_t a = 7, b = 5, c = 4;
  for (const auto& l : tabela) {
    a = std::max(a, l.medida.size());
    b = std::max(b, l.valor.size());
    c = std::max(c, l.meta.size());
  }
  std::printf("| %-*s | %-*s | %-*s | ok? |\n", static_cast<int>(a), "Measure", static_cast<int>(b),
              "Value", static_cast<int>(c), "Goal");
  std::printf("|%s|%s|%s|-----|\n", std::string(a + 2, '-').c_str(),
              std::string(b + 2, '-').c_str(), std::string(c + 2, '-').c_str());
  for (const auto& l : tabela)
    std::printf("| %-*s | %-*s | %-*s | %-3s |\n", static_cast<int>(a), l.medida.c_str(),
                static_cast<int>(b), l.valor.c_str(), static_cast<int>(c), l.meta.c_str(),
                l.ok ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--partida") return partida(argv[2], 1, argv);

  fs::path voz = "voz";
  fs::path programa = "app/zumbar";
  bool compartida = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--voz" && i + 1 < argc) {
      voz = argv[++i];
    } else if (a == "--programa" && i + 1 < argc) {
      programa = argv[++i];
    } else if (a == "--sem-partida") {
      compartida = false;
    } else {
      std::fprintf(stderr, "usage: medevoz [--voz DIR] [--programa ZUMBAR] [--sem-partida]\n");
      return 1;
    }
  }
  voz = fs::absolute(voz);
  programa = fs::absolute(programa);

  QApplication app(argc, argv);
  std::string modelo = (fs::temp_directory_path() / "medevozXXXXXX").string();
  if (!mkdtemp(modelo.data())) {
    std::fprintf(stderr, "medevoz: could not create a temporary folder\n");
    return 1;
  }
  fs::current_path(modelo);
  escreveclip("tecla.wav", 60, 20);

  auto c = std::make_unique<cronometrado>(mplib::tocadorsdl());
  cronometrado* crono = c.get();
  mplib::usatocador(std::move(c));
  if (!mplib::abreaudio()) {
    std::fprintf(stderr, "medevoz: SDL audio does not open\n");
    return 1;
  }
  Mix_SetPostMix(posmix, nullptr);
  const char* driver = SDL_GetCurrentAudioDriver();

  alvo w;
  w.resize(200, 100);
  w.show();
  w.activateWindow();
  if (!QTest::qWaitForWindowActive(&w))
    std::fprintf(stderr, "medevoz: the window never became active\n");
  w.setFocus();

  tecla(w, 100);
  lacunas(*crono, 101);
  aberturas(voz);
  processo();
  Mix_SetPostMix(nullptr, nullptr);
  mplib::reinicia();
  arranque(programa, voz, 10);
  memoriaprograma();
  if (compartida) memoria(voz);

  std::error_code e;
  fs::current_path(voz.parent_path(), e);
  fs::remove_all(modelo, e);

  std::printf("The voice on SDL's %s driver (22050 Hz, 512-frame buffers):\n\n",
              driver ? driver : "?");
  imprime();
  std::printf(
      "\nA sample counts from the moment the mixer hands its buffer to the device; a sound card\n"
      "adds up to one more buffer (23 ms). Between two clips the queue notices the end at its\n"
      "next 50 ms tick and opens the next clip; the mixer adds up to one buffer at each side.\n");
  const bool todos = std::all_of(tabela.begin(), tabela.end(), [](const linha& l) { return l.ok; });
  return todos ? 0 : 2;
}
