// One copy of each edition per user, tried with the real programs: a second copy brings the
// first to the front, which says "o jogo já está aberto", and ends saying why; the other edition
// runs beside it; a copy killed outright leaves a lock the next copy takes over.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

class Unica : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(runtime_.isValid()); }
  void TearDown() override {
    for (auto& p : processos_) {
      p->kill();
      p->waitForFinished(10000);
    }
  }

  // A copy started in the recordings' folder as the launcher does, on the offscreen screen,
  // with its own journal of the clips.
  QProcess* inicia(const char* programa, const QString& diario) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("ZUMBAR_DIARIO", diario);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(ZUMBAR_VOZ);
    p->start(programa, {});
    EXPECT_TRUE(p->waitForStarted(10000));
    processos_.push_back(std::move(p));
    return processos_.back().get();
  }
  QString diario(const char* nome) const { return runtime_.path() + "/" + nome + ".diario"; }

  // Whether the journal gets a line with these words within 20 s.
  static bool ouve(const QString& arquivo, const QByteArray& linha) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      QFile f(arquivo);
      if (f.open(QIODevice::ReadOnly) && f.readAll().contains(linha)) return true;
      QThread::msleep(50);
    }
    return false;
  }

  QTemporaryDir runtime_;
  std::vector<std::unique_ptr<QProcess>> processos_;
};

TEST_F(Unica, SegundaCopiaChamaAPrimeiraEAcabaDizendoPorque) {
  QProcess* primeira = inicia(ZUMBAR_BIN, diario("primeira"));
  ASSERT_TRUE(ouve(diario("primeira"), "iniciado inic1.wav"));
  // The other edition is another game: it runs beside.
  QProcess* outra = inicia(ZUMBARINO_BIN, diario("outra"));
  ASSERT_TRUE(ouve(diario("outra"), "iniciado inic1.wav"));

  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    QProcess* segunda = inicia(ZUMBAR_BIN, diario("segunda"));
    ASSERT_TRUE(segunda->waitForFinished(20000));
    EXPECT_EQ(segunda->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(segunda->readAllStandardError()).toStdString(),
              "zumbar: o jogo já está aberto; a janela dele veio para a frente\n");
    // Never a word of its own: the first copy says it, in turn.
    EXPECT_FALSE(QFile::exists(diario("segunda")));
  }
  QFile f(diario("primeira"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().count("enfileirado jaaberto.wav"), 2);
  EXPECT_EQ(primeira->state(), QProcess::Running);
  EXPECT_EQ(outra->state(), QProcess::Running);
}

TEST_F(Unica, CopiaMortaDeixaATravaParaAProxima) {
  QProcess* primeira = inicia(ZUMBAR_BIN, diario("primeira"));
  ASSERT_TRUE(ouve(diario("primeira"), "iniciado inic1.wav"));
  primeira->kill();  // SIGKILL: nothing is cleaned up
  ASSERT_TRUE(primeira->waitForFinished(10000));
  ASSERT_TRUE(QFile::exists(runtime_.path() + "/zumbar.lock"));

  QProcess* nova = inicia(ZUMBAR_BIN, diario("nova"));
  EXPECT_TRUE(ouve(diario("nova"), "iniciado inic1.wav"));
  EXPECT_EQ(nova->state(), QProcess::Running);
  QProcess* outra = inicia(ZUMBAR_BIN, diario("outra"));
  ASSERT_TRUE(outra->waitForFinished(20000));
  EXPECT_EQ(outra->exitCode(), 0);
  EXPECT_TRUE(ouve(diario("nova"), "enfileirado jaaberto.wav"));
}

}  // namespace
