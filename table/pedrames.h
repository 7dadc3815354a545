#pragma once
// The fixed places of the chain on the table area: one path per side, one copy for the program.

#include <array>

namespace pedrames {

struct casa {
  int left;
  int top;
  int ordem;  // 1: matching value on the top/left half; 2: on the bottom/right half (the rules')
  bool vertical;
};

extern std::array<casa, 28> casas1;  // the ponta1 side
extern std::array<casa, 28> casas2;  // the ponta2 side
extern int ncasas1;
extern int ncasas2;

void montacasas();

}  // namespace pedrames
