/*
 * Calls vigia before principal, whose result becomes the exit code.
 */
#include "programa.h"
#include "unica.h"

int main(int argc, char** argv) {
  unica::vigia(edicao::zumbar);
  return principal(argc, argv, edicao::zumbar);
}
