#pragma once
// Positions written as game records, so a failing case prints tiles a person can read.

#include <string>

#include "escolha.h"

namespace teste {

inline escolha::situacao monta(const std::string& mao, const std::string& jogadas,
                               const std::string& nome = "dardo") {
  escolha::situacao s;
  s.mao = escolha::lemao(mao);
  s.jogadas = escolha::lemao(jogadas);
  s.nome = nome;
  return s;
}

// The chosen tile as text, "none" when the seat passes.
inline std::string pedra(const escolha::situacao& s, int i) {
  if (i < 0) return "none";
  return escolha::escreve(s.mao.at(static_cast<std::size_t>(i)));
}

}  // namespace teste
