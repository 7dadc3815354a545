#include "programa.h"

#include <QApplication>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "leitortela.h"
#include "mplib.h"
#include "udom2.h"
#include "uscore.h"
#include "usec.h"

programa::programa(edicao e, ambiente amb) {
  Form1 = std::make_unique<TForm1>(e, std::move(amb));
  frmjogo = std::make_unique<Tfrmjogo>(e);
  Form1->frmjogo = frmjogo.get();
  Form2 = std::make_unique<TForm2>(e);
  Form3 = std::make_unique<TForm3>();
  frmjogo->Form2 = Form2.get();
  frmjogo->Form3 = Form3.get();
  Form3->volta = frmjogo.get();
  // The scoreboard is shown while the game window runs modally; as the game window's own
  // window it still takes keys then.
  Form3->setParent(frmjogo.get(), Form3->windowFlags());
}

programa::~programa() = default;

int programa::executa() {
  Form1->show();
  return QApplication::exec();
}

namespace {

// Qt's messages while it looks for the screen, kept back: when none is found Qt ends the program
// with a page about plugins and reinstalling, which tells a player nothing.
std::vector<std::pair<QtMsgType, std::string>>* retidas = nullptr;
const char* nomeprograma = "zumbar";

void retem(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
  if (tipo != QtFatalMsg) {
    retidas->emplace_back(tipo, texto.toStdString());
    return;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool nenhuma = (!display || !*display) && (!wayland || !*wayland);
  std::fprintf(stderr, "%s: o jogo precisa de uma tela e não conseguiu abrir nenhuma (%s)\n",
               nomeprograma,
               nenhuma ? "DISPLAY e WAYLAND_DISPLAY vazias"
                       : (std::string("DISPLAY=") + (display ? display : "") +
                          " WAYLAND_DISPLAY=" + (wayland ? wayland : ""))
                             .c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int principal(int argc, char** argv, edicao e) {
  nomeprograma = e == edicao::zumbarino ? "zumbarino" : "zumbar";
  std::vector<std::pair<QtMsgType, std::string>> mensagens;
  retidas = &mensagens;
  const QtMessageHandler anterior = qInstallMessageHandler(retem);
  QApplication app(argc, argv);
  qInstallMessageHandler(anterior);
  retidas = nullptr;
  // A screen was found: what Qt said on the way is passed on as it would have been.
  for (const auto& [tipo, texto] : mensagens)
    qt_message_output(tipo, QMessageLogContext(), QString::fromStdString(texto));
  QApplication::setApplicationName(e == edicao::zumbarino ? "zumbarino" : "zumbar");
  // SDL would turn SIGTERM and SIGINT into events nobody reads, and the game could then not be
  // stopped from outside (a logout, a terminal's Ctrl+C).
  if (!qEnvironmentVariableIsSet("SDL_NO_SIGNAL_HANDLERS")) qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
  mplib::defineedicao(e);
  // With a screen reader the sentences are said by the desktop's speech service, one voice
  // after the other with the screen reader's.
  mplib::usatocador(mplib::tocadorleitor(mplib::tocadorsdl()));
  mplib::vigialeitor();
  programa p(e, ambientepadrao());
  return p.executa();
}
