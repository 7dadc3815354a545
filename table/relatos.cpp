// The spoken reports of the table: the match winner, the open ends, the tiles in every hand and
// the points of every seat, or of every pair.

#include <QString>
#include <algorithm>
#include <string>

#include "mplib.h"
#include "nomes.h"
#include "pedradomino.h"
#include "pessdomino.h"
#include "regras.h"

// Who plays with whom is the rules' to say: partners face each other, 1 and 3, 2 and 4.
int tdomino::parceiro(int s) {
  static const regras::partida duplas(4, true);
  return duplas.parceiro(s);
}

// The seat nearer seat 1 is named first, so a pair always sounds the same.
QString tdomino::dupla(int s) const {
  const int a = std::min(s, parceiro(s)), b = std::max(s, parceiro(s));
  return QStringLiteral("a dupla de ") + QString::fromStdString(jogador[a]->nome) +
         QStringLiteral(" e ") + QString::fromStdString(jogador[b]->nome);
}

void tdomino::faladupla(int s) {
  mplib::falar("dupla.wav");
  mplib::falar(nomes::clipnome(jogador[std::min(s, parceiro(s))]->nome));
  mplib::falar("e.wav");
  mplib::falar(nomes::clipnome(jogador[std::max(s, parceiro(s))]->nome));
}

void tdomino::falavencedor() {
  const int v = partida_.vencedora();
  // Nobody to name: better silence than a sentence without its winner.
  if (v == 0) return;
  if (partida_.duplas()) {
    // The pair's seats, the one nearer seat 1 first.
    const int a = std::min(v, partida_.parceiro(v)), b = std::max(v, partida_.parceiro(v));
    mplib::falar("vencedup.wav");
    mplib::falar(nomes::clipnome(jogador[a]->nome));
    mplib::falar("e.wav");
    mplib::falar(nomes::clipnome(jogador[b]->nome));
    mplib::falar("palmas.wav");
    return;
  }
  mplib::falar("vencedor.wav");
  mplib::falar(nomes::clipnome(jogador[v]->nome));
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
  if (duplas && jogadores == 4) {
    // Partners share their points: one sentence a pair, seat 1's first.
    for (int s = 1; s <= 2; ++s) {
      faladupla(s);
      mplib::falar("tem.wav");
      mplib::falar(nomes::clipn(jogador[s]->pontos()));
      mplib::falar(jogador[s]->pontos() == 1 ? "ponto.wav" : "pontos.wav");
    }
    return;
  }
  for (int s = 1; s <= jogadores && s <= 4; ++s) {
    const tpessdomino* j = jogador[s];
    mplib::falar(nomes::clipnome(j->nome));
    mplib::falar("tem.wav");
    mplib::falar(nomes::clipn(j->pontos()));
    mplib::falar(j->pontos() == 1 ? "ponto.wav" : "pontos.wav");
  }
}
