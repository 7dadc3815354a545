#pragma once
// Helpers of the table tests: a table in a window of its own, tiles named as "3-5", hands
// handed out directly and random legal moves.

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "edicao.h"
#include "pedradomino.h"

class tpedradomino;

namespace apoiomesa {

// The index in pedra of the tile with these two values, in either order.
int indice(int a, int b);
// "3-5" for a tile as it holds its values now.
std::string nome(const tpedradomino* t);
// The tiles of a hand, "0-5 1-3".
std::string mao(const tdomino& d, int seat);

// A table in a shown, active top-level window, so focus and Tab work offscreen.
class mesateste : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void cria(edicao e = edicao::zumbar, int jogadores = 4);
  void mostra();
  // A shuffle, then exactly these hands ("6-6 1-2" for seat 1 first, and so on); the round's
  // ends and count start as after a deal.
  void arruma(const std::vector<std::string>& maos);
  tpedradomino* pedra(int a, int b) const;

  std::unique_ptr<QWidget> janela;
  tdomino* d = nullptr;
};

// A legal move on the table as it stands, drawn at random from every seat's hand: the tile and
// the end to ask for (-1 or an open end that it carries); false when no seat can play.
bool jogaaleatorio(tdomino& d, std::mt19937& g);

// Played tiles that overlap or lie outside the scrolled table area, empty when none.
std::string sobrepostas(const tdomino& d);

}  // namespace apoiomesa
