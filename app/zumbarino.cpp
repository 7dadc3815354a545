#include "programa.h"

int main(int argc, char** argv) { return principal(argc, argv, edicao::zumbarino); }
