// The voice through the desktop's speech service, against a service of the test's own on a Unix
// socket: one utterance per sentence, whole; the service's end of a sentence paces the queue;
// a sentence cut is cancelled there before the next is sent, at the screen reader's priority;
// and a service that dies, stops or hangs never holds the game: its lost sentence is heard from
// the recordings, and the voice goes back to the service once it answers again.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "apoio.h"
#include "leitortela.h"
#include "mplib.h"
#include "texto.h"

// The service of the test is a Unix socket, and the game speaks to the service only where it is.
#if !defined(_WIN32) && defined(ZUMBAR_SPEECHD)
namespace {

using strings = std::vector<std::string>;
using relogio = std::chrono::steady_clock;

std::string junta(const strings& v) {
  std::string r;
  for (const auto& s : v) r += (r.empty() ? "" : " | ") + s;
  return r;
}

// Runs the event loop until cond holds or ms pass.
bool ate(const std::function<bool()>& cond, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void espera(int ms) {
  ate([] { return false; }, ms);
}

// The longest the event loop went without running a 10 ms timer: how long the game froze.
class vigia {
 public:
  vigia() {
    t_.setInterval(10);
    QObject::connect(&t_, &QTimer::timeout, [this] {
      const auto agora = relogio::now();
      maior_ = std::max(maior_, agora - ultimo_);
      ultimo_ = agora;
    });
    ultimo_ = relogio::now();
    t_.start();
  }
  long long maior() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::max(maior_, relogio::now() - ultimo_))
        .count();
  }

 private:
  QTimer t_;
  relogio::time_point ultimo_;
  relogio::duration maior_{};
};

// The clips' player, with a record of the recordings it was asked to play.
class gravacoes : public mplib::tocador {
 public:
  explicit gravacoes(strings* tocadas) : p_(mplib::tocadorsemsom()), tocadas_(tocadas) {}
  bool abre(const std::string& a, std::string& e) override {
    aberto_ = a;
    return p_->abre(a, e);
  }
  bool toca(std::string& e) override {
    if (!p_->toca(e)) return false;
    tocadas_->push_back(aberto_);
    return true;
  }
  void para() override { p_->para(); }
  bool tocando() override { return p_->tocando(); }

 private:
  std::unique_ptr<mplib::tocador> p_;
  strings* tocadas_;
  std::string aberto_;
};

// A speech service of the test's: takes connections on a Unix socket, answers each command with
// a plain OK, keeps the commands and the text of each SPEAK (numbered from 1 over all
// connections, as the real service numbers its messages), and says an utterance has ended when
// told to. It can also die (the socket closes and the address goes), come back, stop as a
// stopped process stops (reads and answers nothing), or hang after the first few commands of
// each connection.
class servicofalso {
 public:
  explicit servicofalso(std::string caminho) : caminho_(std::move(caminho)) {
    escuta();
    t_ = std::thread([this] { atende(); });
  }
  ~servicofalso() {
    fim_ = true;
    t_.join();
    std::lock_guard<std::mutex> l(m_);
    fecha();
  }
  bool pronto() {
    std::lock_guard<std::mutex> l(m_);
    return s_ >= 0;
  }
  strings comandos() {
    std::lock_guard<std::mutex> l(m_);
    return comandos_;
  }
  strings falas() {
    std::lock_guard<std::mutex> l(m_);
    return falas_;
  }
  int conexoes() {
    std::lock_guard<std::mutex> l(m_);
    return conexoes_;
  }
  // The number of the last utterance; a service started again numbers them from 1 again.
  int ultimo() {
    std::lock_guard<std::mutex> l(m_);
    return static_cast<int>(falas_.size() - base_);
  }
  // The utterance numbered n has been said.
  void termina(int n) { responde("702-" + std::to_string(n) + "\r\n702-1\r\n702 END\r\n"); }
  void comeca(int n) { responde("701-" + std::to_string(n) + "\r\n701-1\r\n701 BEGIN\r\n"); }
  void morre() {
    std::lock_guard<std::mutex> l(m_);
    fecha();
  }
  void renasce() {
    std::lock_guard<std::mutex> l(m_);
    base_ = falas_.size();
    escuta();
  }
  void parado(bool p) { parado_ = p; }
  // From the next connection on, only the first n commands of each are answered.
  void respondeate(int n) { limite_ = n; }

 private:
  void escuta() {
    ::unlink(caminho_.c_str());
    s_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    std::strncpy(end.sun_path, caminho_.c_str(), sizeof(end.sun_path) - 1);
    if (s_ < 0 || ::bind(s_, reinterpret_cast<sockaddr*>(&end), sizeof(end)) != 0 ||
        ::listen(s_, 8) != 0) {
      if (s_ >= 0) ::close(s_);
      s_ = -1;
    }
  }
  void fecha() {
    if (c_ >= 0) ::close(c_);
    if (s_ >= 0) ::close(s_);
    c_ = s_ = -1;
    ::unlink(caminho_.c_str());
  }
  void responde(const std::string& r) {
    std::lock_guard<std::mutex> l(m_);
    if (c_ >= 0 && ::write(c_, r.data(), r.size()) < 0) return;
  }

  void atende() {
    std::string linha, texto;
    bool dados = false;
    int respondidos = 0;
    while (!fim_) {
      if (parado_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      pollfd p[2];
      int n = 0;
      {
        std::lock_guard<std::mutex> l(m_);
        if (s_ >= 0) p[n++] = {s_, POLLIN, 0};
        if (c_ >= 0) p[n++] = {c_, POLLIN, 0};
      }
      if (n == 0 || ::poll(p, n, 10) <= 0) {
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      std::lock_guard<std::mutex> l(m_);
      for (int i = 0; i < n; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
        if (p[i].fd == s_ && s_ >= 0) {
          const int c = ::accept(s_, nullptr, nullptr);
          if (c < 0) continue;
          // One client at a time, as the game has one connection: a new one replaces the old.
          if (c_ >= 0) ::close(c_);
          c_ = c;
          ++conexoes_;
          respondidos = 0;
          linha.clear();
          texto.clear();
          dados = false;
        } else if (p[i].fd == c_ && c_ >= 0) {
          char b[4096];
          const ssize_t r = ::read(c_, b, sizeof b);
          if (r <= 0) {
            ::close(c_);
            c_ = -1;
            continue;
          }
          for (ssize_t k = 0; k < r; ++k) {
            if (b[k] != '\n') {
              if (b[k] != '\r') linha += b[k];
              continue;
            }
            std::string resposta;
            if (dados && linha == ".") {
              dados = false;
              falas_.push_back(texto);
              texto.clear();
              resposta =
                  "225-" + std::to_string(falas_.size() - base_) + "\r\n225 OK MESSAGE QUEUED\r\n";
            } else if (dados) {
              texto += texto.empty() ? linha : "\n" + linha;
            } else {
              comandos_.push_back(linha);
              dados = linha == "SPEAK" || linha == "speak";
              resposta = dados ? "230 OK RECEIVING DATA\r\n" : "200 OK\r\n";
            }
            linha.clear();
            if (!resposta.empty() && (limite_ < 0 || respondidos < limite_)) {
              ++respondidos;
              if (::write(c_, resposta.data(), resposta.size()) < 0) break;
            }
          }
        }
      }
    }
  }

  std::string caminho_;
  int s_ = -1;
  int c_ = -1;
  int conexoes_ = 0;
  std::atomic<bool> fim_{false};
  std::atomic<bool> parado_{false};
  std::atomic<int> limite_{-1};
  std::thread t_;
  std::mutex m_;
  strings comandos_;
  strings falas_;
  std::size_t base_ = 0;  // utterances before the service last started
};

// The voice with a screen reader, through the test's service; the recordings it falls back on
// are the clips of a temporary folder, 1 ms each.
class Servico : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servico.pronto());
    qputenv("SPEECHD_ADDRESS", QByteArray("unix_socket:") + caminho.c_str());
    mplib::reinicia();
    mplib::usatocador(mplib::tocadorleitor(std::make_unique<gravacoes>(&tocadas), limites()));
    mplib::embutidossemsom(true);
    mplib::defineleitorativo(true);
    // Each loss is said on stderr; the test reads what was said.
    std::fflush(stderr);
    erro_ = ::dup(2);
    std::FILE* f = std::fopen(pasta.caminho("erro.txt").c_str(), "w");
    ::dup2(::fileno(f), 2);
    std::fclose(f);
  }
  void TearDown() override {
    mplib::defineleitorativo(false);
    mplib::reinicia();
    std::fflush(stderr);
    ::dup2(erro_, 2);
    ::close(erro_);
    qunsetenv("SPEECHD_ADDRESS");
  }
  virtual mplib::limitesfala limites() {
    mplib::limitesfala l;
    l.resposta = std::chrono::milliseconds(400);
    l.abertura = std::chrono::milliseconds(600);
    l.pulso = std::chrono::milliseconds(200);
    l.fimbase = std::chrono::milliseconds(800);
    l.porletra = std::chrono::milliseconds(10);
    l.nova = std::chrono::milliseconds(300);
    l.novamax = std::chrono::milliseconds(600);
    return l;
  }
  // The lines the voice wrote on stderr.
  strings ditoerro() {
    std::fflush(stderr);
    std::ifstream f(pasta.caminho("erro.txt"));
    strings r;
    for (std::string l; std::getline(f, l);) r.push_back(l);
    return r;
  }
  static void diz(std::initializer_list<const char*> clipes) {
    for (const char* c : clipes) mplib::falar(c);
  }
  static QString palavras(std::initializer_list<const char*> clipes) {
    QString r;
    for (const char* c : clipes)
      r += (r.isEmpty() ? QString() : QStringLiteral(" ")) + texto::falade(c)->palavras;
    return r;
  }
  std::string fala(std::size_t i) {
    const strings f = servico.falas();
    return i < f.size() ? f[i] : std::string("(none)");
  }

  apoio::pastaclipes pasta{1};
  std::string caminho = pasta.caminho("fala.sock");
  servicofalso servico{caminho};
  strings tocadas;
  int erro_ = -1;
};

// A sentence queued while the one before it is still being said (the screen reader speaking,
// or a key's read-out waiting its turn) goes to the service whole when its turn comes, not a
// word at a time.
TEST_F(Servico, AFraseQueEsperaVaiInteira) {
  struct caso {
    const char* nome;
    bool leitura;  // a tile's read-out is asked for while the first sentence is said
  };
  for (const caso c : {caso{"behind a sentence", false}, caso{"behind a read-out", true}}) {
    SCOPED_TRACE(c.nome);
    const std::size_t antes = servico.falas().size();
    diz({"dardo.wav"});
    ASSERT_TRUE(ate([&] { return servico.falas().size() == antes + 1; }));
    diz({"namesaha.wav", "3.wav", "e.wav", "5.wav"});
    if (c.leitura) mplib::le({{"dom5", apoio::wav(30)}});
    QCoreApplication::processEvents();
    servico.termina(static_cast<int>(antes + 1));
    ASSERT_TRUE(ate([&] { return servico.falas().size() >= antes + 2; }));
    // Every word had its chance to be sent on its own by now.
    espera(300);
    EXPECT_EQ(servico.falas().size(), antes + 2) << junta(servico.falas());
    EXPECT_EQ(fala(antes + 1), palavras({"namesaha.wav", "3.wav", "e.wav", "5.wav"}).toStdString());
    servico.termina(static_cast<int>(antes + 2));
    ASSERT_TRUE(ate([] { return mplib::calado(); }));
  }
  EXPECT_TRUE(tocadas.empty()) << "recordings played: " << junta(tocadas);
}

// While a screen reader runs, a sentence queued in one handler goes to the service as one
// utterance in its words; the voice counts as speaking until the service says it has ended,
// and only then sends the next sentence.
TEST_F(Servico, UmaFraseUmaFalaAteOFim) {
  diz({"namesaha.wav", "3.wav", "e.wav", "5.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 1; })) << junta(servico.comandos());
  EXPECT_EQ(fala(0), "na mesa há três e cinco");
  // The next sentence comes while the first is being said.
  diz({"dardo.wav"});
  espera(300);
  EXPECT_TRUE(mplib::falando()) << "the sentence counted as said before the service said so";
  EXPECT_EQ(servico.falas().size(), 1u) << "the next sentence went before this one ended";
  servico.termina(1);
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 2; }));
  EXPECT_EQ(QString::fromStdString(fala(1)), palavras({"dardo.wav"}));
  servico.termina(2);
  EXPECT_TRUE(ate([] { return mplib::calado(); }));
  EXPECT_EQ(mplib::iniciados(), (strings{"namesaha.wav", "3.wav", "e.wav", "5.wav", "dardo.wav"}));
  // Two sentences queued together: two utterances, one after the other, each whole.
  diz({"namesaha.wav", "6.wav", "opo1.wav", "dardo.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 3; }));
  EXPECT_EQ(fala(2), palavras({"namesaha.wav", "6.wav"}).toStdString());
  espera(200);
  EXPECT_EQ(servico.falas().size(), 3u);
  servico.termina(3);
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 4; }));
  EXPECT_EQ(fala(3), palavras({"opo1.wav", "dardo.wav"}).toStdString());
  servico.termina(4);
  EXPECT_TRUE(ate([] { return mplib::calado(); }));
  EXPECT_TRUE(tocadas.empty()) << junta(tocadas);
  EXPECT_TRUE(ditoerro().empty()) << junta(ditoerro());
}

// A key that cuts the sentence being said (a report key, a move) cancels it at the service
// before the next sentence is sent, so that the service does not finish the old one first; a
// sentence cut before it was sent never reaches the service at all.
TEST_F(Servico, AFraseCortadaECanceladaAntesDaSeguinte) {
  diz({"namesaha.wav", "3.wav", "e.wav", "5.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 1; }));
  mplib::falaragora("dardo.wav");
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 2; }));
  EXPECT_EQ(QString::fromStdString(fala(1)), palavras({"dardo.wav"}));
  strings c = servico.comandos();
  const auto fala1 = std::find(c.begin(), c.end(), "SPEAK");
  ASSERT_NE(fala1, c.end());
  const auto fala2 = std::find(fala1 + 1, c.end(), "SPEAK");
  ASSERT_NE(fala2, c.end());
  const auto cancela = std::find_if(fala1, fala2, [](const std::string& l) {
    return QString::fromStdString(l).compare(QStringLiteral("CANCEL self"), Qt::CaseInsensitive) ==
           0;
  });
  EXPECT_NE(cancela, fala2) << "no cancel between the cut sentence and the next: " << junta(c);

  // Cut in the handler that queued it: only the new one is sent, and nothing is cancelled.
  servico.termina(2);
  ASSERT_TRUE(ate([] { return mplib::calado(); }));
  const std::size_t antes = servico.comandos().size();
  diz({"namesaha.wav", "6.wav"});
  mplib::falaragora("bambu.wav");
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 3; }));
  espera(200);
  EXPECT_EQ(servico.falas().size(), 3u) << junta(servico.falas());
  EXPECT_EQ(QString::fromStdString(fala(2)), palavras({"bambu.wav"}));
  c = servico.comandos();
  EXPECT_EQ(std::count(c.begin() + static_cast<long>(antes), c.end(), "SPEAK"), 1) << junta(c);
}

// The game's sentences go at the ordinary message priority, the screen reader's: a higher one
// would cut the screen reader off, the default one be cut by it. So on every connection,
// including one made again after the service came back.
TEST_F(Servico, NaPrioridadeDoLeitor) {
  diz({"namesaha.wav", "3.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 1; }));
  servico.termina(1);
  ASSERT_TRUE(ate([] { return mplib::calado(); }));
  servico.morre();
  espera(100);
  servico.renasce();
  ASSERT_TRUE(ate([&] {
    if (mplib::calado()) diz({"dardo.wav"});
    return servico.falas().size() >= 2;
  }));
  ASSERT_EQ(servico.conexoes(), 2);
  std::string prioridade = "(none)";
  int falas = 0;
  for (const std::string& l : servico.comandos()) {
    const QString q = QString::fromStdString(l).toUpper();
    if (q.startsWith(QStringLiteral("SET SELF CLIENT_NAME"))) prioridade = "(none)";
    if (q.startsWith(QStringLiteral("SET SELF PRIORITY "))) prioridade = q.mid(18).toStdString();
    if (q == QStringLiteral("SPEAK")) {
      ++falas;
      EXPECT_EQ(prioridade, "MESSAGE") << "SPEAK number " << falas;
    }
  }
  EXPECT_EQ(falas, 2);
}

// What happens to a sentence when the service goes away in the middle of it, for each way it
// can go: the game never freezes, says once on stderr that the service is gone, plays the lost
// sentence from its recordings, then the sentences after it, and speaks through the service
// again once it answers.
TEST_F(Servico, OServicoSomeEAVozVolta) {
  enum class como { morto, parado, mudo };
  struct caso {
    const char* nome;
    como c;
  };
  const strings frase = {"namesaha.wav", "3.wav", "e.wav", "5.wav"};
  for (const caso k : {caso{"killed", como::morto}, caso{"stopped", como::parado},
                       caso{"mute: answers, never ends a sentence", como::mudo}}) {
    SCOPED_TRACE(k.nome);
    mplib::reinicia();
    mplib::embutidossemsom(true);
    tocadas.clear();
    mplib::usatocador(mplib::tocadorleitor(std::make_unique<gravacoes>(&tocadas), limites()));
    const std::size_t antes = servico.falas().size();
    const std::size_t erros = ditoerro().size();
    vigia v;
    diz({"namesaha.wav", "3.wav", "e.wav", "5.wav"});
    ASSERT_TRUE(ate([&] { return servico.falas().size() == antes + 1; }));
    if (k.c == como::morto) servico.morre();
    if (k.c == como::parado) servico.parado(true);
    // A key that cuts it while the service is gone, and a report.
    if (k.c == como::parado) mplib::falaragora("dardo.wav");
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(ate([&] { return !tocadas.empty(); }, 4000)) << "no recording was heard";
    const qint64 ms = t.elapsed();
    ate([&] { return mplib::calado(); }, 2000);
    if (k.c == como::parado)
      EXPECT_EQ(tocadas, strings{"dardo.wav"}) << "the cut sentence, and then the key's";
    else
      EXPECT_EQ(tocadas, frase) << "the lost sentence from its start";
    // Within the bound that tells a service gone, and at once when its socket closes.
    EXPECT_LT(ms, k.c == como::morto ? 300 : 1500);
    diz({"bambu.wav"});
    ASSERT_TRUE(ate([] { return mplib::calado(); }, 3000));
    EXPECT_EQ(tocadas.back(), "bambu.wav");
    const strings e = ditoerro();
    ASSERT_EQ(e.size(), erros + 1) << junta(e);
    EXPECT_NE(e.back().find("the speech service"), std::string::npos) << e.back();

    if (k.c == como::morto) servico.renasce();
    if (k.c == como::parado) servico.parado(false);
    const std::size_t gravadas = tocadas.size();
    // The service back, the voice goes to it again within its wait between tries.
    ASSERT_TRUE(ate(
        [&] {
          if (mplib::calado()) diz({"dardo.wav"});
          return servico.falas().size() > antes + 1 &&
                 servico.falas().back() == palavras({"dardo.wav"}).toStdString();
        },
        4000))
        << junta(servico.falas());
    servico.termina(servico.ultimo());
    ASSERT_TRUE(ate([] { return mplib::calado(); }));
    EXPECT_GE(tocadas.size(), gravadas);
    EXPECT_LT(v.maior(), 250) << "the game froze for " << v.maior() << " ms";
    // Said once that it is gone, and once that it is back.
    ASSERT_TRUE(ate([&] { return ditoerro().size() == erros + 2; }, 1000)) << junta(ditoerro());
    EXPECT_NE(ditoerro().back().find("answers again"), std::string::npos);
  }
}

// A sentence begun by the recordings while the service was gone ends by them when the service
// comes back in the middle of it: no word of it goes to the service on its own.
TEST_F(Servico, AFraseDasGravacoesAcabaNelas) {
  const strings frase = {"namesaha.wav", "3.wav", "e.wav", "5.wav"};
  for (const std::string& c : frase) pasta.poe(c, 250);
  diz({"dardo.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 1; }));
  servico.morre();
  ASSERT_TRUE(ate([&] { return tocadas.size() == 1; }));
  diz({"namesaha.wav", "3.wav", "e.wav", "5.wav"});
  servico.renasce();
  ASSERT_TRUE(ate([&] { return tocadas.size() == 5; }, 4000)) << junta(tocadas);
  ASSERT_TRUE(ate([] { return mplib::calado(); }));
  EXPECT_EQ(tocadas, (strings{"dardo.wav", "namesaha.wav", "3.wav", "e.wav", "5.wav"}));
  EXPECT_EQ(servico.falas().size(), 1u) << junta(servico.falas());
  // The service is back for the next sentence, and its end, numbered from 1 again, is its own.
  ASSERT_TRUE(ate([&] {
    if (mplib::calado()) diz({"bambu.wav"});
    return servico.falas().size() == 2;
  }));
  EXPECT_EQ(fala(1), palavras({"bambu.wav"}).toStdString());
  servico.termina(servico.ultimo());
  EXPECT_TRUE(ate([] { return mplib::calado(); }, 1000)) << "the end of the sentence was not seen";
}

// A service that is not there at all is asked again at the short wait, however long it stays
// away: when it starts again the game goes back to it at once, not after a wait grown long.
TEST_F(Servico, OServicoQueVoltaDepoisDeMuitoTempo) {
  mplib::reinicia();
  mplib::embutidossemsom(true);
  mplib::limitesfala l = limites();
  l.nova = std::chrono::milliseconds(200);
  l.novamax = std::chrono::milliseconds(3000);
  mplib::usatocador(mplib::tocadorleitor(std::make_unique<gravacoes>(&tocadas), l));
  diz({"dardo.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 1; }));
  servico.morre();
  ASSERT_TRUE(ate([&] { return tocadas.size() == 1; }));
  // Long enough for waits that double from 0.2 s to have reached 1.6 s and then 3 s.
  espera(4000);
  servico.renasce();
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(ate(
      [&] {
        if (mplib::calado()) diz({"bambu.wav"});
        return servico.falas().size() == 2;
      },
      6000));
  EXPECT_LT(t.elapsed(), 1500) << "the game went back to the service only after its longest wait";
  servico.termina(servico.ultimo());
  ASSERT_TRUE(ate([] { return mplib::calado(); }));
}

// A service that takes the connection and answers its first commands, then nothing (stuck, or
// still starting): the first sentence is heard from the recordings within the bound, the game
// never freezes, and the voice goes to the service once it answers.
TEST_F(Servico, OServicoQueNaoAcabaDeAbrir) {
  for (const int n : {0, 3}) {
    SCOPED_TRACE("answers " + std::to_string(n) + " commands");
    mplib::reinicia();
    mplib::embutidossemsom(true);
    tocadas.clear();
    servico.respondeate(n);
    servico.morre();
    servico.renasce();
    mplib::usatocador(mplib::tocadorleitor(std::make_unique<gravacoes>(&tocadas), limites()));
    vigia v;
    QElapsedTimer t;
    t.start();
    diz({"namesaha.wav", "3.wav"});
    ASSERT_TRUE(ate([&] { return tocadas.size() == 2; }, 4000)) << junta(tocadas);
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(tocadas, (strings{"namesaha.wav", "3.wav"}));
    EXPECT_LT(v.maior(), 250) << "the game froze for " << v.maior() << " ms";
    servico.respondeate(-1);
    const std::size_t antes = servico.falas().size();
    ASSERT_TRUE(ate(
        [&] {
          if (mplib::calado()) diz({"dardo.wav"});
          return servico.falas().size() > antes;
        },
        4000));
    servico.termina(servico.ultimo());
    ASSERT_TRUE(ate([] { return mplib::calado(); }));
  }
}

// With the screen reader's rate in its settings, the game's connection asks the service for it.
TEST_F(Servico, AConexaoPedeORitmoDoLeitor) {
  const std::string dados = pasta.caminho("dados");
  std::filesystem::create_directories(dados + "/orca");
  std::ofstream(dados + "/orca/user-settings.conf")
      << R"({"general": {"voices": {"default": {"rate": 80}}}, "profiles": {}})";
  const QByteArray antes = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dados));
  diz({"inic1.wav"});
  ASSERT_TRUE(ate([&] { return servico.falas().size() == 1; }));
  const strings c = servico.comandos();
  EXPECT_NE(std::find(c.begin(), c.end(), "SET SELF RATE 62"), c.end()) << junta(c);
  if (antes.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", antes);
}

// The screen reader's settings file is read only when it is a regular file, and only up to a
// settings file's size: a FIFO in its place must not hold the start, a link to an endless
// device must not fill the memory.
TEST(RitmoDoArquivo, SoUmArquivoComumDeTamanhoDeConfiguracao) {
  apoio::pastaclipes pasta(std::vector<std::string>{});
  const std::string json = R"({"general": {"voices": {"default": {"rate": 80}}}})";
  const std::string comum = pasta.caminho("comum.conf");
  std::ofstream(comum) << json;
  const std::string fifo = pasta.caminho("fifo.conf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = pasta.caminho("zero.conf");
  std::filesystem::create_symlink("/dev/zero", zero);
  const std::string grande = pasta.caminho("grande.conf");
  {
    std::ofstream g(grande);
    g << json;
    g << std::string(static_cast<std::size_t>(mplib::maiorconfiguracao), ' ');
  }
  const std::string justo = pasta.caminho("justo.conf");
  {
    std::ofstream g(justo);
    g << json << std::string(static_cast<std::size_t>(mplib::maiorconfiguracao) - json.size(), ' ');
  }
  const std::string pastinha = pasta.caminho("pasta.conf");
  std::filesystem::create_directory(pastinha);
  struct caso {
    const char* nome;
    std::string caminho;
    std::optional<int> ritmo;
  };
  for (const caso& c :
       {caso{"a regular file", comum, 62}, caso{"a FIFO", fifo, std::nullopt},
        caso{"a link to /dev/zero", zero, std::nullopt},
        caso{"a file just over the bound", grande, std::nullopt},
        caso{"a file of exactly the bound", justo, 62}, caso{"a folder", pastinha, std::nullopt},
        caso{"nothing there", pasta.caminho("falta.conf"), std::nullopt}}) {
    SCOPED_TRACE(c.nome);
    std::atomic<bool> pronto{false};
    std::optional<int> r;
    std::thread t([&] {
      r = mplib::ritmodoarquivo(QString::fromStdString(c.caminho));
      pronto = true;
    });
    QElapsedTimer e;
    e.start();
    while (!pronto && e.elapsed() < 3000) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!pronto) {
      // Held by the FIFO: a writer lets it go, so that the test itself can end.
      const int w = ::open(c.caminho.c_str(), O_WRONLY | O_NONBLOCK);
      if (w >= 0) ::close(w);
    }
    t.join();
    EXPECT_LT(e.elapsed(), 3000) << "the read was held";
    EXPECT_EQ(r, c.ritmo);
  }
}

}  // namespace
#endif
