#pragma once
// Helpers of the round-flow tests: a table on screen (the human's move reads the keyboard focus),
// tiles written as "3-5", and the human's seat moved as the game window moves it.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "apoio.h"
#include "edicao.h"

// Readable test names: ".../zumbar" rather than the bytes of the value.
inline void PrintTo(edicao e, std::ostream* os) {
  *os << (e == edicao::zumbar ? "zumbar" : "zumbarino");
}

class tdomino;
class tpedradomino;

namespace rodadateste {

using frase = std::vector<std::string>;

// A shown, active table with the seats named in order; jogadores is the number of names.
std::unique_ptr<tdomino> mesaativa(edicao e, const std::vector<std::string>& nomes);

// Gives the table a match at these points, seat 1 first, scored round by round by the rules of
// the table's size and pairing (in pairs partners carry the pair's points); a score the rules
// cannot reach fails the test.
void pontua(tdomino& d, const std::vector<int>& pontos);

// The tile with these two values, in either order.
tpedradomino* pedrade(const tdomino& d, const std::string& texto);

// Gives a tile the focus in silence: face down for the instant it takes the focus, as the game
// window does before its end choice, so neither the built-in sounds nor the earlier edition's
// read-out (which would cut the queue) get in the way of what is being checked.
void focaquieto(tpedradomino* t);
// The human's move through the focus, in silence: the hand lies face down while the tile takes
// the focus, so it reads nothing aloud; t null means no tile holds the focus. Nothing holds the
// focus afterwards.
void jogaquieto(tdomino& d, tpedradomino* t, int ponta);
// No tile holds the focus: the human's move then counts as a pass.
void tirafoco();

// The clips queued since the journal was last cleared.
frase fila();

// A fixture for both editions: the device-less player, a folder of every clip a millisecond
// long, and the table each test builds in d.
class mesaedicao : public ::testing::TestWithParam<edicao> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Everything queued since the journal was last cleared, once the queue is silent; then clears it.
  frase ouve();

  std::unique_ptr<apoio::pastaclipes> clipes;
  std::unique_ptr<tdomino> d;
};

}  // namespace rodadateste
