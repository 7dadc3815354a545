// The screen-reader hand-off with real windows: a helper program opens top-level windows titled
// "monitvox" that close when asked, or ignore the request; the marker is the real
// "c:\calaboca.$$$".

#include <gtest/gtest.h>
#include <windows.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio.h"
#include "edicao.h"
#include "mplib.h"

namespace {

using namespace std::chrono;

const std::string marcador = "c:\\calaboca.$$$";

BOOL CALLBACK conta(HWND h, LPARAM l) {
  char t[64] = {};
  GetWindowTextA(h, t, sizeof t);
  if (std::string(t) == "monitvox") reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
  return TRUE;
}

std::vector<HWND> leitores() {
  std::vector<HWND> r;
  EnumWindows(conta, reinterpret_cast<LPARAM>(&r));
  return r;
}

struct caso {
  const char* titulo;
  int janelas;
  const char* modo;  // obedece, ignora, primeiraignora
  edicao e;
};

void PrintTo(const caso& c, std::ostream* os) { *os << c.titulo; }

class leitorreal : public ::testing::TestWithParam<caso> {
 protected:
  void SetUp() override {
    apoio::aplicacao();
    mplib::reinicia();  // the real finder and the real marker
    mplib::usatocador(mplib::tocadorsemsom());
    std::error_code e;
    std::filesystem::remove(marcador, e);
    ASSERT_TRUE(leitores().empty()) << "a reader window was left over";
  }
  void TearDown() override {
    for (HWND h : leitores()) PostMessageA(h, WM_APP, 0, 0);
    if (ajudante_.state() != QProcess::NotRunning && !ajudante_.waitForFinished(5000))
      ajudante_.kill();
    ajudante_.waitForFinished(5000);
    mplib::reinicia();
    std::error_code e;
    std::filesystem::remove(marcador, e);
  }

  // Opens the helper's windows and waits until they all exist.
  void abre(int n, const char* modo) {
    ajudante_.start(QStringLiteral(LEITORFALSO),
                    {QStringLiteral("abre"), QString::number(n), QString::fromLatin1(modo)});
    ASSERT_TRUE(ajudante_.waitForStarted(20000));
    while (!ajudante_.canReadLine()) ASSERT_TRUE(ajudante_.waitForReadyRead(20000));
    ASSERT_EQ(ajudante_.readLine().trimmed(), QByteArray("pronto"));
    ASSERT_EQ(leitores().size(), static_cast<std::size_t>(n));
  }

  // The close requests each window received, as the helper reports them when it ends.
  std::vector<int> pedidos() {
    if (!ajudante_.waitForFinished(10000)) return {};
    std::vector<int> r;
    for (const QByteArray& l : ajudante_.readAllStandardOutput().split('\n'))
      if (l.startsWith("pedidos ")) r.push_back(l.mid(8).trimmed().toInt());
    return r;
  }

  QProcess ajudante_;
};

TEST_P(leitorreal, EveryWindowIsAskedToCloseAndTheMarkerIsCreated) {
  const caso& c = GetParam();
  if (c.janelas > 0) abre(c.janelas, c.modo);
  if (HasFatalFailure()) return;
  mplib::defineedicao(c.e);

  const auto t0 = steady_clock::now();
  mplib::calaleitor();
  const auto d = steady_clock::now() - t0;

  if (c.e == edicao::zumbarino) {
    EXPECT_EQ(leitores().size(), static_cast<std::size_t>(c.janelas));
    EXPECT_FALSE(std::filesystem::exists(marcador));
    for (HWND h : leitores()) PostMessageA(h, WM_APP, 0, 0);
    EXPECT_EQ(pedidos(), std::vector<int>(static_cast<std::size_t>(c.janelas), 0));
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(marcador));
  EXPECT_EQ(std::filesystem::file_size(marcador), 0u);
  const std::string modo = c.modo;
  const std::size_t teimosas = modo == "obedece" ? 0 : modo == "ignora" ? c.janelas : 1;
  // The whole hand-off is bounded, however many windows ignore the request.
  if (teimosas == 0) {
    EXPECT_LT(d, milliseconds(3000));
  } else {
    EXPECT_GE(d, milliseconds(3000));
    EXPECT_LT(d, milliseconds(5000));
  }
  EXPECT_EQ(leitores().size(), teimosas) << "every window that goes is gone";
  for (HWND h : leitores()) PostMessageA(h, WM_APP, 0, 0);
  const std::vector<int> p = pedidos();
  ASSERT_EQ(p.size(), static_cast<std::size_t>(c.janelas));
  // Asked at a human pace: every half second at most, a few times in all.
  for (int n : p) {
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 8);
  }
  mplib::liberaleitor();
  EXPECT_FALSE(std::filesystem::exists(marcador));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, leitorreal,
    ::testing::Values(caso{"NoWindow", 0, "obedece", edicao::zumbar},
                      caso{"OneWindow", 1, "obedece", edicao::zumbar},
                      caso{"TwoWindows", 2, "obedece", edicao::zumbar},
                      caso{"OneWindowThatIgnoresTheRequest", 1, "ignora", edicao::zumbar},
                      caso{"ThreeWindowsTheFirstIgnores", 3, "primeiraignora", edicao::zumbar},
                      caso{"EarlierEditionLeavesThemAlone", 2, "obedece", edicao::zumbarino}),
    [](const auto& i) { return std::string(i.param.titulo); });

TEST(LeitorWindows, TheMarkerIsOnDriveC) {
  apoio::aplicacao();
  mplib::reinicia();
  mplib::defineedicao(edicao::zumbar);
  mplib::calaleitor();
  // The same file as the platform sees it, by its own call.
  const DWORD a = GetFileAttributesA("C:\\CALABOCA.$$$");
  EXPECT_NE(a, INVALID_FILE_ATTRIBUTES);
  mplib::liberaleitor();
  EXPECT_EQ(GetFileAttributesA("C:\\CALABOCA.$$$"), INVALID_FILE_ATTRIBUTES);
  mplib::liberaleitor();  // a missing marker is no error
  mplib::reinicia();
}

}  // namespace
