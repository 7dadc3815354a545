#pragma once
// The computer's move choice and the counting on a hand and a memory of plays.
// Plain C++: no widget, so it can be swept by tables of cases and run fast in the match runner.

#include <string>
#include <vector>

#include "regras.h"

namespace escolha {

// A tile's valor1 and valor2 as the tile holds it now: the rules' own pair.
using valores = regras::valores;

// One seat as the move choice sees it.
struct situacao {
  std::vector<valores> mao;      // the hand, in hand order
  std::vector<valores> jogadas;  // the tiles played this round, in order (entry 1 first)
  std::string nome;
  int pontaescolhida = -1;
};

// Seat `assento` of a round as the move choice sees it: its hand as it holds the tiles and the
// tiles played this round. The name and the vectors' room are kept, so a runner can reuse one
// situacao for a seat move after move without allocating.
void le(situacao& s, const regras::rodada& r, int assento);

// Tile results are indices into mao, -1 for none.
int contanamao(const situacao& s, int v);
int contajogadas(const situacao& s, int v);
int somamao(const situacao& s);
bool temcarroca(const situacao& s, int v);
int pegacarroca(const situacao& s, int v);
int carrocaboa(situacao& s, int a, int b);
int trancaponta(situacao& s, int a, int b);
int escolhepedra(situacao& s, int a, int b);

// The strategy a name plays, looked up once: escolhecom(estrategiade(s.nome), s, a, b) is
// escolhepedra(s, a, b) without reading the name on every move.
using estrategia = int (*)(situacao&, int, int);
estrategia estrategiade(const std::string& nome);
int escolhecom(estrategia e, situacao& s, int a, int b);

int primeirapedra(situacao& s, int a, int b);
int ultimapedra(situacao& s, int a, int b);
int pontacheia(situacao& s, int a, int b);
int pontaconhecida(situacao& s, int a, int b);
int pontatrancada(situacao& s, int a, int b);
int pontafavorita(situacao& s, int a, int b);
int carrocafavorita(situacao& s, int a, int b);

// Text notation for tests and tools: "3-5" and hands as "0-5 1-3 2-5 5-5".
// lemao throws std::invalid_argument on a token that is not a tile "x-y" with x, y in 0..6.
std::vector<valores> lemao(const std::string& texto);
std::string escreve(const valores& v);
std::string escreve(const std::vector<valores>& mao);  // the same notation, one space apart

}  // namespace escolha
