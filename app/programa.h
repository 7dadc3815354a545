#pragma once
// The program: its four windows, created hidden in order, and the event loop.

#include <memory>

#include "edicao.h"
#include "udom.h"

class TForm2;
class TForm3;
class Tfrmjogo;

struct programa {
  // Form1 (the main window), frmjogo with its table, Form2, Form3.
  programa(edicao e, ambiente amb);
  ~programa();

  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<Tfrmjogo> frmjogo;
  std::unique_ptr<TForm2> Form2;
  std::unique_ptr<TForm3> Form3;

  // Shows the main window and runs the event loop until the game ends; the exit code.
  int executa();
};

// The whole of main() for either edition: the sound queue on the SDL player, then the program.
int principal(int argc, char** argv, edicao e);
