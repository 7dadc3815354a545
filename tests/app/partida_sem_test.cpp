// Started where it cannot play: with no screen, or in a folder without its recordings. Either
// way the player is told so in one plain line on stderr.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "apoio.h"
#include "mplib.h"
#include "roteiro.h"
#include "udom.h"

namespace {

// Everything written to stderr while it lives.
class capturaerro {
 public:
  capturaerro() {
    std::fflush(stderr);
    char modelo[] = "/tmp/erroXXXXXX";
    arquivo_ = mkstemp(modelo);
    unlink(modelo);
    salvo_ = dup(2);
    dup2(arquivo_, 2);
  }
  ~capturaerro() {
    std::fflush(stderr);
    dup2(salvo_, 2);
    close(salvo_);
    close(arquivo_);
  }
  std::string texto() const {
    std::fflush(stderr);
    std::string r(1 << 16, '\0');
    r.resize(std::size_t(std::max<ssize_t>(0, pread(arquivo_, r.data(), r.size(), 0))));
    return r;
  }

 private:
  int arquivo_ = -1;
  int salvo_ = -1;
};

struct programa {
  const char* nome;
  const char* caminho;
};
const programa programas[] = {{"zumbar", ZUMBAR_BIN}, {"zumbarino", ZUMBARINO_BIN}};

#ifndef _WIN32
// No display at all, or one that is named but not there: Qt would end the program with its page
// about plugins and reinstalling; the game says it needs a screen and exits with 1.
TEST(SemTela, DizQuePrecisaDeUmaTelaESaiComErro) {
  struct caso {
    const char* titulo;
    const char* display;
  };
  for (const programa& p : programas) {
    for (const caso& c : {caso{"no display", nullptr}, caso{"display not there", ":1023"}}) {
      SCOPED_TRACE(std::string(p.nome) + ", " + c.titulo);
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
      if (c.display) env.insert("DISPLAY", c.display);
      env.insert("SDL_AUDIODRIVER", "dummy");
      QProcess pr;
      pr.setProcessEnvironment(env);
      pr.start(p.caminho, {});
      ASSERT_TRUE(pr.waitForFinished(20000));
      EXPECT_EQ(pr.exitStatus(), QProcess::NormalExit) << "no abort";
      EXPECT_EQ(pr.exitCode(), 1);
      const QString erro = QString::fromUtf8(pr.readAllStandardError());
      EXPECT_EQ(erro.count('\n'), 1) << erro.toStdString();
      EXPECT_TRUE(erro.startsWith(QString(p.nome) + ": o jogo precisa de uma tela"))
          << erro.toStdString();
    }
  }
}

// A platform asked for by name that cannot be opened: the message names it, not the X11 and
// Wayland variables, which have nothing to do with it.
TEST(SemTela, APlataformaPedidaENomeada) {
  for (const programa& p : programas) {
    SCOPED_TRACE(p.nome);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "nenhuma");
    env.insert("SDL_AUDIODRIVER", "dummy");
    QProcess pr;
    pr.setProcessEnvironment(env);
    pr.start(p.caminho, {});
    ASSERT_TRUE(pr.waitForFinished(20000));
    EXPECT_EQ(pr.exitCode(), 1);
    const QString erro = QString::fromUtf8(pr.readAllStandardError());
    EXPECT_TRUE(erro.startsWith(QString(p.nome) + ": o jogo precisa de uma tela"))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains("QT_QPA_PLATFORM=nenhuma")) << erro.toStdString();
    EXPECT_FALSE(erro.contains("DISPLAY")) << erro.toStdString();
  }
}

#endif

// A folder with none of the recordings: one line that names the folder, at the first question;
// the dialogue goes on. With the recordings there, nothing is said.
TEST(SemGravacoes, AvisaUmaVezNaPastaSemGravacoes) {
  for (edicao e : {edicao::zumbar, edicao::zumbarino}) {
    for (bool vazia : {true, false}) {
      SCOPED_TRACE(std::string(e == edicao::zumbar ? "zumbar" : "zumbarino") +
                   (vazia ? ", empty folder" : ", recordings there"));
      auto clipes = vazia ? std::make_unique<apoio::pastaclipes>(std::vector<std::string>{})
                          : std::make_unique<apoio::pastaclipes>(1);
      roteiro::preparasom(e, clipes->caminho("calaboca.$$$"));
      std::string saida;
      {
        capturaerro erro;
        ambiente a;
        TForm1 f(e, std::move(a));
        f.show();
        ASSERT_TRUE(roteiro::ate([&] { return f.label1->text() == "Quantos jogadores?"; }));
        roteiro::ate([] { return mplib::calado(); });
        f.reinicia();  // the question asked again says nothing more
        // The game's own lines only; the offscreen platform has its own complaints.
        std::istringstream linhas(erro.texto());
        for (std::string l; std::getline(linhas, l);)
          if (l.starts_with(e == edicao::zumbar ? "zumbar:" : "zumbarino:")) saida += l + "\n";
        f.hide();
      }
      if (vazia) {
        const std::string esperado = std::string(e == edicao::zumbar ? "zumbar" : "zumbarino") +
                                     ": nenhuma gravação encontrada na pasta " +
                                     std::filesystem::current_path().string() +
                                     "; o jogo segue sem voz\n";
        EXPECT_EQ(saida, esperado);
      } else {
        EXPECT_EQ(saida, "");
      }
      mplib::reinicia();
    }
  }
}

}  // namespace
