// The spoken reports of the table: the match winner, the open ends, the tiles in every hand and
// the points of every seat.

#include <string>
#include <vector>

#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pessdomino.h"

void tdomino::falavencedor() {
  std::vector<const tpessdomino*> vencedores;
  for (int s = 1; s <= jogadores && s <= 4; ++s) {
    if (jogador[s]->venceu) vencedores.push_back(jogador[s]);
  }
  // Nobody to name: better silence than a sentence without its winner.
  if (vencedores.empty()) return;
  for (std::size_t i = 0; i + 1 < vencedores.size(); ++i) {
    mplib::falar(nomes::clipnome(vencedores[i]->nome));
  }
  mplib::falar(vencedores.size() == 1 ? "vencedor.wav" : "e.wav");
  mplib::falar(nomes::clipnome(vencedores.back()->nome));
  mplib::falar("palmas.wav");
}

void tdomino::falapontas() {
  if (ponta1 == -1 || ponta2 == -1) return;
  mplib::falar("namesaha.wav");
  mplib::falar(nomes::clipvalor(ponta1));
  mplib::falar("e.wav");
  mplib::falar(nomes::clipvalor(ponta2));
}

void tdomino::falapedras() {
  for (int s = 1; s <= jogadores && s <= 4; ++s) {
    const tpessdomino* j = jogador[s];
    mplib::falar(nomes::clipnome(j->nome));
    mplib::falar("tem.wav");
    mplib::falar(nomes::clipcontagem(j->npedras));
    mplib::falar(j->npedras == 1 ? "pedra.wav" : "pedras.wav");
  }
}

void tdomino::falapontos() {
  for (int s = 1; s <= jogadores && s <= 4; ++s) {
    const tpessdomino* j = jogador[s];
    mplib::falar(nomes::clipnome(j->nome));
    mplib::falar("tem.wav");
    mplib::falar(nomes::clipn(j->pontos()));
    mplib::falar(j->pontos() == 1 ? "ponto.wav" : "pontos.wav");
  }
}
