/*
 * Makes the small world the tests run in: WAV clips built in memory and written to a temporary
 * folder, a rerun of the current test without root's rights, and the one QApplication. While a
 * pastaclipes lives, its folder is the current folder of the whole process, so clips opened by
 * bare name are found there. Its destructor goes back to the folder that was current before, so
 * two of them must be destroyed in reverse order of creation.
 */
#include "apoio.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "nomes.h"

namespace apoio {

namespace {

// Low byte first, as RIFF wants: 22050, which is 0x5622, goes out as 22 56.
void poe16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xff));
  b.append(static_cast<char>((v >> 8) & 0xff));
}

void poe32(QByteArray& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool gravabytes(const std::string& caminho, const QByteArray& conteudo) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(conteudo.constData(), conteudo.size());
  return static_cast<bool>(f);
}

}  // namespace

QByteArray wav(int ms, bool tom, int canais) {
  const int taxa = 22050;
  // Multiplied before dividing, so that even 1 ms gives 22 samples and not none. The product is an
  // int, which holds up to 97391 ms.
  const int amostras = ms * taxa / 1000;
  const std::uint32_t dados = static_cast<std::uint32_t>(amostras) * 2u * canais;
  QByteArray b;
  b.reserve(44 + static_cast<int>(dados));
  b.append("RIFF");
  // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the data
  // header make 36. One mono millisecond has 44 data bytes, so 80 is written and the file has 88.
  poe32(b, 36 + dados);
  b.append("WAVE");
  b.append("fmt ");
  poe32(b, 16);
  poe16(b, 1);  // PCM
  poe16(b, canais);
  poe32(b, taxa);
  poe32(b, taxa * 2u * canais);
  poe16(b, 2 * canais);
  poe16(b, 16);
  b.append("data");
  poe32(b, dados);
  for (int i = 0; i < amostras; ++i) {
    const int v =
        tom ? static_cast<int>(8000 * std::sin(2 * std::numbers::pi * 440.0 * i / taxa)) : 0;
    for (int c = 0; c < canais; ++c) poe16(b, v);
  }
  return b;
}

bool escrevewav(const std::string& caminho, int ms, bool tom) {
  return gravabytes(caminho, wav(ms, tom));
}

pastaclipes::pastaclipes(const std::vector<std::string>& nomes, int ms) {
  QTemporaryDir d(QDir::tempPath() + QStringLiteral("/clipesXXXXXX"));
  if (!d.isValid()) throw std::runtime_error("could not create a temporary folder");
  d.setAutoRemove(false);  // removed by the destructor, after leaving it
  pasta_ = d.path().toStdString();
  // Taken before the change of folder below, since the destructor returns to it.
  anterior_ = std::filesystem::current_path().string();
  for (const auto& n : nomes) poe(n, ms);
  std::filesystem::current_path(pasta_);
}

pastaclipes::pastaclipes(int ms) : pastaclipes(nomes::catalogo(), ms) {}

pastaclipes::~pastaclipes() {
  std::error_code e;
  // Left before it is removed, because Windows does not delete a current folder. The error_code
  // forms keep the destructor from throwing.
  std::filesystem::current_path(anterior_, e);
  std::filesystem::remove_all(pasta_, e);
}

void pastaclipes::poe(const std::string& nome, int ms, bool tom) { poebytes(nome, wav(ms, tom)); }

void pastaclipes::poebytes(const std::string& nome, const QByteArray& conteudo) {
  if (!gravabytes(caminho(nome), conteudo))
    throw std::runtime_error("could not write the clip " + caminho(nome));
}

// A clip that is not there is no error.
void pastaclipes::tira(const std::string& nome) {
  std::error_code e;
  std::filesystem::remove_all(caminho(nome), e);
}

std::string pastaclipes::caminho(const std::string& nome) const {
  return (std::filesystem::path(pasta_) / nome).string();
}

bool root() {
#ifdef _WIN32
  return false;  // no account there reads a file whatever its permissions
#else
  return geteuid() == 0;
#endif
}

// Must be called from inside a running test. The skip and fail macros return from this function
// only, so the caller has to return by itself afterwards.
void comoninguem() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filtro = QString::fromUtf8(t->test_suite_name()) + "." + t->name();
  const QString setpriv = QStandardPaths::findExecutable("setpriv");
  if (setpriv.isEmpty()) GTEST_SKIP() << "running as root, and setpriv is not installed";
  QTemporaryDir pasta;
  if (!pasta.isValid()) FAIL() << "no temporary folder";
  const QString copia = pasta.filePath("teste");
  if (!QFile::copy(QStringLiteral("/proc/self/exe"), copia)) FAIL() << "could not copy the test";
  const auto todos = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                     QFileDevice::ExeOther;
  // QTemporaryDir opens its folder to the owner alone; without this the other user could not reach
  // the copy.
  QFile::setPermissions(pasta.path(), todos);
  QFile::setPermissions(copia, todos);
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Root's runtime folder is not nobody's; Qt makes one of its own.
  env.remove("XDG_RUNTIME_DIR");
  env.insert("HOME", pasta.path());
  // A sanitized build's leak suppressions live in the clone, which nobody may not enter.
  QStringList lsan = env.value("LSAN_OPTIONS").split(':', Qt::SkipEmptyParts);
  for (QString& o : lsan) {
    if (!o.startsWith("suppressions=")) continue;
    const QString copiasupp = pasta.filePath("lsan.supp");
    // 13 is the length of "suppressions=", so what remains is the path.
    QFile::copy(o.mid(13), copiasupp);
    QFile::setPermissions(copiasupp, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    o = "suppressions=" + copiasupp;
  }
  if (!lsan.isEmpty()) env.insert("LSAN_OPTIONS", lsan.join(':'));
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(pasta.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(setpriv,
          {"--reuid=65534", "--regid=65534", "--clear-groups", copia, "--gtest_filter=" + filtro});
  if (!p.waitForFinished(10 * 60 * 1000)) FAIL() << "the run as nobody did not end";
  const std::string saida = p.readAll().toStdString();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    FAIL() << "as nobody:\n" << saida;
  // A skipped test also exits with 0, so only the output tells it from a pass.
  if (saida.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << "as nobody:\n" << saida;
  // A filter that matches nothing exits with 0 too, hence the demand for exactly one passed test.
  if (saida.find("[  PASSED  ] 1 test.") == std::string::npos)
    FAIL() << "the run as nobody did not run this test:\n" << saida;
}

void aplicacao() {
  // Static because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char nome[] = "testes";
  static char* argv[] = {nome, nullptr};
  if (QCoreApplication::instance()) return;
  // Set before the application is built, which is when Qt picks its platform; a value already in
  // the environment wins.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  // Kept for the whole process: widgets and the sound queue's timer may outlive any one test.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace apoio
