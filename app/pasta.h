#pragma once
// Where the game looks for its recordings.

#include <string>

namespace pasta {

extern const char* const instalacao;  // "c:\quorel\domino"

// The folder to work in when started in atual: the install folder for any folder on drive C
// (the drive letter in either case), atual itself otherwise (other drives, network paths, and
// every path of a system without drive letters).
std::string pastadojogo(const std::string& atual);

// Makes pastadojogo(current folder) the current folder; stays put silently if it can't.
void ajusta();

}  // namespace pasta
