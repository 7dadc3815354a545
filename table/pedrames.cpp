#include "pedrames.h"

namespace pedrames {

std::array<casa, 28> casas1{};
std::array<casa, 28> casas2{};
int ncasas1 = 0;
int ncasas2 = 0;

namespace {

// The ponta1 side: left along the top row from the opening tile, down the left edge, right
// along the bottom, up at the right, left, up at the left and right again.
constexpr std::array<casa, 28> caminho1{{
    {173, 20, 2, false},  {113, 20, 2, false},  {53, 20, 2, false},   {27, 20, 1, true},
    {27, 80, 1, true},    {27, 140, 1, true},   {27, 200, 1, true},   {27, 260, 1, false},
    {87, 260, 1, false},  {147, 260, 1, false}, {207, 260, 1, false}, {267, 260, 1, false},
    {327, 260, 1, false}, {387, 260, 1, false}, {447, 224, 2, true},  {387, 224, 2, false},
    {327, 224, 2, false}, {267, 224, 2, false}, {207, 224, 2, false}, {147, 224, 2, false},
    {87, 224, 2, false},  {61, 188, 2, true},   {87, 188, 1, false},  {147, 188, 1, false},
    {207, 188, 1, false}, {267, 188, 1, false}, {327, 188, 1, false}, {387, 188, 1, false},
}};

// The ponta2 side: right along the top row, then back and forth down the table, turning
// upright at each edge.
constexpr std::array<casa, 28> caminho2{{
    {259, 20, 1, false},  {319, 20, 1, false},  {379, 20, 1, false},  {439, 20, 1, true},
    {403, 80, 2, false},  {343, 80, 2, false},  {283, 80, 2, false},  {223, 80, 2, false},
    {163, 80, 2, false},  {103, 80, 2, false},  {77, 80, 1, true},    {77, 140, 1, false},
    {137, 140, 1, false}, {197, 140, 1, false}, {257, 140, 1, false}, {317, 140, 1, false},
    {377, 140, 1, false}, {437, 140, 1, true},  {437, 200, 2, false}, {377, 200, 2, false},
    {317, 200, 2, false}, {257, 200, 2, false}, {197, 200, 2, false}, {137, 200, 2, false},
    {77, 200, 2, false},  {77, 226, 1, true},   {103, 262, 1, false}, {163, 262, 1, false},
}};

}  // namespace

void montacasas() {
  ncasas1 = 0;
  ncasas2 = 0;
  casas1 = caminho1;
  casas2 = caminho2;
}

}  // namespace pedrames
