#pragma once
// Helpers shared by the test targets: fixture clips in a temporary folder and the one Qt
// application object of a test binary.

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

namespace apoio {

// A complete PCM WAV image at 22050 Hz, 16 bits: ms milliseconds of silence, or of a 440 Hz tone.
QByteArray wav(int ms, bool tom = false, int canais = 1);
// Writes wav(ms, tom) to caminho; false when the file cannot be written.
bool escrevewav(const std::string& caminho, int ms, bool tom = false);

// A temporary folder of clips that is the current folder for as long as the object lives; the
// previous folder comes back and the folder is removed on destruction.
class pastaclipes {
 public:
  explicit pastaclipes(const std::vector<std::string>& nomes, int ms = 20);
  // Every clip of nomes::catalogo().
  explicit pastaclipes(int ms = 20);
  ~pastaclipes();
  pastaclipes(const pastaclipes&) = delete;
  pastaclipes& operator=(const pastaclipes&) = delete;

  // Adds or replaces one clip.
  void poe(const std::string& nome, int ms, bool tom = false);
  // Writes any bytes under a clip name, for clips that must be bad.
  void poebytes(const std::string& nome, const QByteArray& conteudo);
  void tira(const std::string& nome);
  std::string caminho(const std::string& nome) const;
  const std::string& pasta() const { return pasta_; }

 private:
  std::string pasta_;
  std::string anterior_;
};

// Runs the current test again in a child process as the unprivileged user nobody, and reports
// its outcome as this test's: for cases that root cannot make (a file with no permissions can
// still be read by root). The test binary is copied to a folder of its own first, since nobody
// may not be allowed into the build folder. Skips when the machine has no way to drop to nobody.
void comoninguem();
// Whether this process runs as root.
bool root();

// Creates the application object on the first call (a QApplication, so widget tests work under
// the offscreen platform) and keeps it until the process ends. Sets QT_QPA_PLATFORM=offscreen and
// SDL_AUDIODRIVER=dummy when they are unset, so a test binary also runs by hand.
void aplicacao();

class ambienteqt : public ::testing::Environment {
 public:
  void SetUp() override { aplicacao(); }
};
// Any test binary that includes this header has the application before its first test.
inline ::testing::Environment* const ambiente = ::testing::AddGlobalTestEnvironment(new ambienteqt);

}  // namespace apoio
