/*
 * Takes the same two steps as zumbar, for edicao::zumbarino.
 */
#include "programa.h"
#include "unica.h"

int main(int argc, char** argv) {
  unica::vigia(edicao::zumbarino);
  return principal(argc, argv, edicao::zumbarino);
}
