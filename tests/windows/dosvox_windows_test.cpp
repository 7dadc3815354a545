// The start-up's Windows side through the real files of drive C: the games-menu entry in
// "c:\windows\dosvox.ini" (read back by the platform's own INI reader), the message box when the
// file cannot be written (once, remembered in the registry), the working folder, and none of it in
// the earlier edition.

#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apoio.h"
#include "dosvox.h"
#include "mplib.h"
#include "pasta.h"
#include "udom.h"

namespace {

namespace fs = std::filesystem;

const std::string ini = "c:\\windows\\dosvox.ini";
const std::string marcador = "c:\\calaboca.$$$";
const std::string E = dosvox::entrada;

void grava(const std::string& caminho, const std::string& texto) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << texto;
}

std::string le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// What the platform's INI reader gives for the key, with the empty string as default.
std::string doperfil(const std::string& caminho, const std::string& secao,
                     const std::string& chave) {
  char b[512] = {};
  GetPrivateProfileStringA(secao.c_str(), chave.c_str(), "", b, sizeof b, caminho.c_str());
  return b;
}

std::string semmaiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : s) if (c == '\\') c = '/';
  return s;
}

// The user's settings where the game remembers what it has said.
QSettings configuracoes() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zumbar"),
                   QStringLiteral("zumbar"));
}

// Puts the current folder back when it goes, before any temporary folder made earlier is
// removed: Windows cannot remove a folder that is a current folder.
class voltapasta {
 public:
  voltapasta() : antes_(QDir::currentPath()) {}
  ~voltapasta() { QDir::setCurrent(antes_); }

 private:
  QString antes_;
};

class dosvoxreal : public ::testing::Test {
 protected:
  void SetUp() override {
    apoio::aplicacao();
    mplib::reinicia();
    mplib::usatocador(mplib::tocadorsemsom());
    std::error_code e;
    fs::remove(marcador, e);
    ASSERT_TRUE(fs::is_directory("c:\\windows"));
    if (fs::exists(ini)) {
      guardado_ = le(ini);
      tinha_ = true;
    }
    tinhaquorel_ = fs::exists("c:\\quorel");
    antes_ = QDir::currentPath();
    QSettings c = configuracoes();
    for (const QString& k : c.allKeys()) lembrado_.emplace_back(k, c.value(k));
    c.clear();
  }
  void TearDown() override {
    QDir::setCurrent(antes_);
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code e;
    fs::remove(ini, e);
    if (tinha_) grava(ini, guardado_);
    fs::remove(marcador, e);
    if (!tinhaquorel_) {
      fs::remove_all("c:\\quorel", e);
      EXPECT_FALSE(fs::exists("c:\\quorel")) << "the prefix is left as it was found";
    }
    QSettings c = configuracoes();
    c.clear();
    for (const auto& [k, v] : lembrado_) c.setValue(k, v);
    mplib::reinicia();
  }
  // The program's own surroundings, but no music and no way to end the event loop.
  static ambiente dojogo() {
    ambiente a = ambientepadrao();
    a.mmp2.reset();
    a.encerra = nullptr;
    return a;
  }

  bool tinha_ = false;
  bool tinhaquorel_ = false;
  std::string guardado_;
  QString antes_;
  std::vector<std::pair<QString, QVariant>> lembrado_;
};

TEST_F(dosvoxreal, TheEntryGoesIntoTheRealMenuFileAndThePlatformReadsIt) {
  grava(ini, "[progjogos]\r\njogo25=y,c:\\xadrez.exe,-a,Xadrez\r\njogo26\r\n[outra]\r\nx=1\r\n");
  {
    TForm1 f(edicao::zumbar, dojogo());
    EXPECT_TRUE(fs::exists(marcador));
  }
  EXPECT_EQ(le(ini), "[progjogos]\r\njogo25=y,c:\\xadrez.exe,-a,Xadrez\r\njogo26=" + E +
                         "\r\n[outra]\r\nx=1\r\n");
  EXPECT_EQ(doperfil(ini, "progjogos", "jogo26"), E);
  EXPECT_EQ(doperfil(ini, "progjogos", "jogo25"), "y,c:\\xadrez.exe,-a,Xadrez");
  // Started again: the entry is found and nothing is written.
  const std::string uma = le(ini);
  { TForm1 f(edicao::zumbar, dojogo()); }
  EXPECT_EQ(le(ini), uma);
}

// Once in all starts: a player without the rights to the file hears it the first time only.
TEST_F(dosvoxreal, AFileThatCannotBeWrittenGivesTheMessageBoxOnceAndStartUpGoesOn) {
  const std::string antes = "[progjogos]\r\njogo25=y,c:\\xadrez.exe,-a,Xadrez\r\n";
  grava(ini, antes);
  ASSERT_TRUE(SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY));
  std::vector<std::string> caixas;
  // The box is modal: it is read and closed from inside its own event loop.
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* m = qobject_cast<QMessageBox*>(w);
      if (!m || !m->isVisible()) continue;
      caixas.push_back(m->text().toStdString());
      m->done(QMessageBox::Ok);
    }
  });
  vigia.start(20);
  for (int partida = 0; partida < 3; ++partida) {
    SCOPED_TRACE(partida);
    std::error_code e;
    fs::remove(marcador, e);
    TForm1 f(edicao::zumbar, dojogo());
    EXPECT_TRUE(fs::exists(marcador));
  }
  vigia.stop();
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0], "Unable to write to " + ini);
  EXPECT_EQ(le(ini), antes);
  EXPECT_FALSE(configuracoes().allKeys().isEmpty()) << "remembered in the registry";
}

TEST_F(dosvoxreal, TheEarlierEditionTouchesNeitherTheMenuNorTheMarkerNorTheFolder) {
  const std::string antes = "[progjogos]\r\njogo25=y,c:\\xadrez.exe,-a,Xadrez\r\n";
  grava(ini, antes);
  QTemporaryDir emc;  // the temporary folder is on drive C:
  voltapasta volta;
  ASSERT_TRUE(QDir::setCurrent(emc.path()));
  {
    TForm1 f(edicao::zumbarino, dojogo());
    f.FormActivate();
    EXPECT_EQ(QDir::currentPath(), QDir(emc.path()).absolutePath());
  }
  EXPECT_EQ(le(ini), antes);
  EXPECT_FALSE(fs::exists(marcador));
}

// The game works where its recordings are, beside the program. The test program has none
// beside it: started from a folder of drive C:, the game stays there even with an install
// folder holding recordings (it used to move there, and then spoke the wrong clips or none).
TEST_F(dosvoxreal, TheWorkingFolderIsTheProgramsOwnWhenItHoldsTheRecordings) {
  QTemporaryDir emc;
  ASSERT_EQ(std::toupper(static_cast<unsigned char>(emc.path().toStdString()[0])), 'C')
      << emc.path().toStdString();
  fs::create_directories("c:\\quorel\\domino");
  ASSERT_TRUE(apoio::escrevewav("c:\\quorel\\domino\\inic1.wav", 20));
  voltapasta volta;
  for (const QString& onde : {emc.path(), QStringLiteral("c:/windows"), QStringLiteral("C:/")}) {
    SCOPED_TRACE(onde.toStdString());
    ASSERT_TRUE(QDir::setCurrent(onde));
    pasta::ajusta();
    EXPECT_EQ(semmaiusculas(QDir::currentPath().toStdString()),
              semmaiusculas(QDir(onde).absolutePath().toStdString()));
  }
  // A folder of C: that holds them, as the program's own: the game goes there.
  ASSERT_TRUE(QDir::setCurrent(emc.path()));
  pasta::ajusta("c:\\quorel\\domino");
  EXPECT_EQ(semmaiusculas(QDir::currentPath().toStdString()), "c:/quorel/domino");
  // And through the selection window's first activation, from the temporary folder.
  ASSERT_TRUE(QDir::setCurrent(emc.path()));
  {
    TForm1 f(edicao::zumbar, dojogo());
    f.FormActivate();
    EXPECT_EQ(QDir::currentPath(), QDir(emc.path()).absolutePath());
  }
}

TEST_F(dosvoxreal, FromAnotherDriveTheFolderStays) {
  // Under wine the host's root is drive Z:.
  QTemporaryDir emz(QStringLiteral("Z:/tmp/zumbarXXXXXX"));
  ASSERT_TRUE(emz.isValid());
  voltapasta volta;
  ASSERT_TRUE(QDir::setCurrent(emz.path()));
  pasta::ajusta();
  EXPECT_EQ(QDir::currentPath(), QDir(emz.path()).absolutePath());
}

// Our reader against the platform's on the same files, key by key.
TEST_F(dosvoxreal, OurReaderReadsAsThePlatformDoes) {
  const std::vector<std::string> arquivos = {
      "[progjogos]\r\njogo25=a\r\njogo26=b\r\n",
      "[progjogos]\njogo25=a\njogo26=b\n",
      "[progjogos]\rjogo25=a\rjogo26=b\r[outra]\rjogo27=c\r",
      "[progjogos]\r\njogo25\r\njogo26=b\r\n",
      "[progjogos]\r\n  JOGO25 =   x y  \r\n",
      "[ProgJogos]\r\njogo25=a\r\n[progjogos]\r\njogo26=segunda\r\n",
      "[progjogos]\r\njogo25=a\r\njogo25=segunda\r\n",
      "[progjogos]\r\n;jogo25=comentario\r\njogo26=b\r\n",
      "[progjogos]\r\njogo25=a",
      "jogo25=fora\r\n[progjogos]\r\njogo26=b\r\n",
  };
  for (const std::string& t : arquivos) {
    SCOPED_TRACE(testing::PrintToString(t));
    grava(ini, t);
    for (const char* chave : {"jogo25", "jogo26", "jogo27"})
      EXPECT_EQ(dosvox::levalor(t, "progjogos", chave).value_or(""),
                doperfil(ini, "progjogos", chave))
          << chave;
  }
}

}  // namespace
