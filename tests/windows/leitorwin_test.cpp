// Windows' screen readers for real, under wine: the system's flag turned on and off while the
// game runs, its announcement reaching the game's window; a process called Narrator.exe; and the
// notification call, which wine lacks, so that the sentences stay recordings there.

#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apoio.h"
#include "leitortela.h"
#include "leitorwindows.h"
#include "mplib.h"

namespace {

using namespace std::chrono;

// A real window: the announcement goes to top-level windows, and the offscreen platform makes
// none. Set before anything makes the application object.
const bool plataforma = qputenv("QT_QPA_PLATFORM", "windows");

bool bandeira() {
  BOOL b = FALSE;
  SystemParametersInfoW(SPI_GETSCREENREADER, 0, &b, 0);
  return b != FALSE;
}

// As a reader does it: set, and announced to every window. From a thread of its own, so that the
// announcement reaches the game through its message loop, as from another program.
void poebandeira(bool ligada) {
  std::thread([ligada] {
    SystemParametersInfoW(SPI_SETSCREENREADER, ligada ? TRUE : FALSE, nullptr, SPIF_SENDCHANGE);
    // Windows announces the change itself; wine 8 does not for this setting (measured), so the
    // announcement is also sent as Windows sends it.
    DWORD_PTR r = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETSCREENREADER, 0,
                        SMTO_ABORTIFHUNG, 2000, &r);
  }).detach();
}

bool ate(bool (*cond)(), milliseconds limite) {
  const auto fim = steady_clock::now() + limite;
  while (!cond()) {
    if (steady_clock::now() >= fim) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

bool ativo() { return mplib::leitorativo(); }
bool inativo() { return !mplib::leitorativo(); }

class leitorwin : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plataforma);
    apoio::aplicacao();
    original_ = bandeira();
    SystemParametersInfoW(SPI_SETSCREENREADER, FALSE, nullptr, 0);
    mplib::defineleitorativo(false);
    ASSERT_FALSE(mplib::narradorrodando()) << "a Narrator.exe was left over";
    janela_.setWindowTitle(QStringLiteral("Zumbarel - mesa de jogo"));
    janela_.show();
    ASSERT_TRUE(janela_.windowHandle() && janela_.winId());
  }
  void TearDown() override {
    mplib::paravigialeitorwindows();
    if (narrador_.state() != QProcess::NotRunning) {
      narrador_.kill();
      narrador_.waitForFinished(10000);
    }
    // Left as it was found, and without telling the other programs of the prefix.
    SystemParametersInfoW(SPI_SETSCREENREADER, original_ ? TRUE : FALSE, nullptr, 0);
    mplib::defineleitorativo(false);
    janela_.hide();
  }
  bool original_ = false;
  QWidget janela_;
  QProcess narrador_;
};

// The announcement alone (the look every second left out) turns the game's reader state on and
// off; a game that did not follow it stays as it started.
TEST_F(leitorwin, SegueABandeiraAnunciada) {
  mplib::vigialeitorwindows(false);
  EXPECT_FALSE(mplib::leitorativo());
  poebandeira(true);
  EXPECT_TRUE(ate(ativo, seconds(10))) << "the flag's announcement did not reach the game";
  EXPECT_TRUE(bandeira());
  poebandeira(false);
  EXPECT_TRUE(ate(inativo, seconds(10)));

  // Not following: the change is not seen.
  mplib::paravigialeitorwindows();
  poebandeira(true);
  ASSERT_TRUE(ate(bandeira, seconds(10)));
  QCoreApplication::processEvents();
  std::this_thread::sleep_for(milliseconds(300));
  QCoreApplication::processEvents();
  EXPECT_FALSE(mplib::leitorativo());
}

// Narrator sets no flag: its process is looked for every second, and its end is seen too.
TEST_F(leitorwin, AchaONarradorPeloProcesso) {
  mplib::vigialeitorwindows();
  EXPECT_FALSE(mplib::leitorativo());
  narrador_.start(QStringLiteral(NARRADOR), {});
  ASSERT_TRUE(narrador_.waitForStarted(20000));
  while (!narrador_.canReadLine()) ASSERT_TRUE(narrador_.waitForReadyRead(20000));
  EXPECT_TRUE(mplib::narradorrodando());
  EXPECT_FALSE(bandeira());
  const auto inicio = steady_clock::now();
  EXPECT_TRUE(ate(ativo, seconds(10)));
  // Within the look's period, with room for a loaded machine.
  EXPECT_LT(steady_clock::now() - inicio, seconds(3));
  narrador_.kill();
  ASSERT_TRUE(narrador_.waitForFinished(10000));
  EXPECT_FALSE(mplib::narradorrodando());
  EXPECT_TRUE(ate(inativo, seconds(10)));
}

// The recordings, each start written down.
struct gravacoes : mplib::tocador {
  explicit gravacoes(std::shared_ptr<std::vector<std::string>> t) : tocadas(std::move(t)) {}
  bool abre(const std::string& arquivo, std::string& erro) override {
    aberto = arquivo;
    return p->abre(arquivo, erro);
  }
  bool toca(std::string& erro) override {
    if (!p->toca(erro)) return false;
    tocadas->push_back(aberto);
    return true;
  }
  void para() override { p->para(); }
  bool tocando() override { return p->tocando(); }
  std::shared_ptr<std::vector<std::string>> tocadas;
  std::unique_ptr<mplib::tocador> p = mplib::tocadorsemsom();
  std::string aberto;
};

// The program loads whether or not the system has the call (this test runs at all), and the
// game finds it exactly where the system has it. Where it is missing (wine), a reader running
// changes nothing of what is heard: the sentences stay recordings.
TEST_F(leitorwin, SemNotificacaoFicamAsGravacoes) {
  HMODULE m = LoadLibraryW(L"uiautomationcore.dll");
  const bool tem = m && GetProcAddress(m, "UiaRaiseNotificationEvent") != nullptr;
  EXPECT_EQ(mplib::temnotificacaouia(), tem);
  apoio::pastaclipes clipes({"mexe1.wav", "mexe2.wav", "dom1.wav"}, 50);
  mplib::reinicia();
  auto tocadas = std::make_shared<std::vector<std::string>>();
  mplib::usatocador(mplib::tocadorleitor(std::make_unique<gravacoes>(tocadas)));
  mplib::defineleitorativo(true);
  for (const char* n : {"mexe1.wav", "dom1.wav", "mexe2.wav"}) mplib::falar(n);
  mplib::esperacalado();
  const std::vector<std::string> todas = {"mexe1.wav", "dom1.wav", "mexe2.wav"};
  EXPECT_EQ(mplib::iniciados(), todas);
  // With the call and a window of the game, only the effect is a recording.
  EXPECT_EQ(*tocadas, tem ? std::vector<std::string>{"dom1.wav"} : todas);
  mplib::reinicia();
}

}  // namespace
