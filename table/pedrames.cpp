#include "pedrames.h"

#include "regras.h"

namespace pedrames {

std::array<casa, 28> casas1{};
std::array<casa, 28> casas2{};
int ncasas1 = 0;
int ncasas2 = 0;

namespace {

// The ponta1 side: left along the top row from the opening tile, down the left edge, right
// along the bottom, up at the right, left, up at the left and right again.
constexpr std::array<casa, 28> caminho1{{
    {173, 20, 0, false},  {113, 20, 0, false},  {53, 20, 0, false},   {27, 20, 0, true},
    {27, 80, 0, true},    {27, 140, 0, true},   {27, 200, 0, true},   {27, 260, 0, false},
    {87, 260, 0, false},  {147, 260, 0, false}, {207, 260, 0, false}, {267, 260, 0, false},
    {327, 260, 0, false}, {387, 260, 0, false}, {447, 224, 0, true},  {387, 224, 0, false},
    {327, 224, 0, false}, {267, 224, 0, false}, {207, 224, 0, false}, {147, 224, 0, false},
    {87, 224, 0, false},  {61, 188, 0, true},   {87, 188, 0, false},  {147, 188, 0, false},
    {207, 188, 0, false}, {267, 188, 0, false}, {327, 188, 0, false}, {387, 188, 0, false},
}};

// The ponta2 side: right along the top row, then back and forth down the table, turning
// upright at each edge.
constexpr std::array<casa, 28> caminho2{{
    {259, 20, 0, false},  {319, 20, 0, false},  {379, 20, 0, false},  {439, 20, 0, true},
    {403, 80, 0, false},  {343, 80, 0, false},  {283, 80, 0, false},  {223, 80, 0, false},
    {163, 80, 0, false},  {103, 80, 0, false},  {77, 80, 0, true},    {77, 140, 0, false},
    {137, 140, 0, false}, {197, 140, 0, false}, {257, 140, 0, false}, {317, 140, 0, false},
    {377, 140, 0, false}, {437, 140, 0, true},  {437, 200, 0, false}, {377, 200, 0, false},
    {317, 200, 0, false}, {257, 200, 0, false}, {197, 200, 0, false}, {137, 200, 0, false},
    {77, 200, 0, false},  {77, 226, 0, true},   {103, 262, 0, false}, {163, 262, 0, false},
}};

}  // namespace

void montacasas() {
  ncasas1 = 0;
  ncasas2 = 0;
  casas1 = caminho1;
  casas2 = caminho2;
  // Which half of each place shows the value matched is a rule of how the tiles then lie.
  for (int n = 1; n <= static_cast<int>(casas1.size()); ++n) {
    casas1[static_cast<std::size_t>(n - 1)].ordem = regras::metade(1, n);
    casas2[static_cast<std::size_t>(n - 1)].ordem = regras::metade(2, n);
  }
}

}  // namespace pedrames
