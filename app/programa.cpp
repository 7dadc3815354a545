#include "programa.h"

#include <QApplication>
#include <cstdlib>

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

int principal(int argc, char** argv, edicao e) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(e == edicao::zumbarino ? "zumbarino" : "zumbar");
  // SDL would turn SIGTERM and SIGINT into events nobody reads, and the game could then not be
  // stopped from outside (a logout, a terminal's Ctrl+C).
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
  mplib::defineedicao(e);
  mplib::usatocador(mplib::tocadorsdl());
  programa p(e, ambientepadrao());
  return p.executa();
}
