#pragma once
// Where the game looks for its recordings.

#include <functional>
#include <string>

namespace pasta {

// The folder to work in: the program's own folder when it holds the recordings (where the
// installer or the zip put them, wherever that is), else the current folder, where a launcher
// that keeps the recordings elsewhere has already gone.
std::string pastadojogo(const std::string& atual, const std::string& propria,
                        const std::function<bool(const std::string&)>& temgravacoes);

// Whether the folder holds any clip of the catalogue.
bool temgravacoes(const std::string& pasta);

// Makes pastadojogo(current folder, propria) the current folder; stays put silently if it
// can't. Without propria, the program's own folder.
void ajusta(const std::string& propria);
void ajusta();

}  // namespace pasta
