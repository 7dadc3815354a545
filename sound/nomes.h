#pragma once
// How clip names are composed from names and numbers.

#include <string>
#include <vector>

namespace nomes {

std::string clipnome(const std::string& nome);  // "bambu" -> "bambu.wav"
std::string clipvalor(int v);                   // 3 -> "3.wav"
std::string clipn(int n);                       // 3 -> "3n.wav" (points, players)
std::string clipcontagem(int n);                // tiles counted: 0..2 -> "Na.wav", 3.. -> "Nn.wav"
std::string clipopo(int k);                     // 2 -> "opo2.wav"; 5, the partner -> "opo5.wav"

// The 13 roster names in alphabetical order.
const std::vector<std::string>& elenco();
// Every clip file the game may queue: exactly 119 names (the 71 of the game's events, the help
// key's, the open copy's, the four of a game in pairs, the eight of a table at a server and the
// 34 of the way to one).
const std::vector<std::string>& catalogo();

}  // namespace nomes
