#pragma once
// What the parts of the sound module share and nobody else needs.

#include <chrono>
#include <cstdint>
#include <string>

namespace mplib::interno {

// Reads a WAV image the way a strict player would: RIFF/WAVE, a fmt chunk before the data chunk,
// a data chunk that is all there. Gives the playing time (data bytes over byte rate).
bool lewav(const char* dados, std::size_t tamanho, std::chrono::microseconds& duracao,
           std::string& erro);
// The same for a file; a missing, unreadable or non-regular file is an error.
bool learquivo(const std::string& arquivo, std::chrono::microseconds& duracao, std::string& erro);

// A spoken clip is a word or a short sentence; a file far larger would hold the game silent for
// minutes (100 MB of silence is ten minutes) and take its size in memory at every opening.
constexpr std::uintmax_t maiorclipe = 16u * 1024 * 1024;
// True, with a reason, when the file is larger than any clip may be.
bool grandedemais(const std::string& arquivo, std::string& erro);

// Says once per name on stderr that a sound could not be played.
void relata(const std::string& nome, const std::string& erro);

// The embedded-sound channel.
void paraembutido();
// A read-out sounds now (not merely waiting for the queue).
bool leiturasoando();
// Starts a read-out that waits, if the queue is silent; the queue's tick calls it.
void avancaleitura();
// The queue is empty and nothing plays, whatever the edition.
bool filasilenciosa();

// The queue's tick, counted so that a scatter runs at most one pass per tick.
unsigned long tiques();
// Whether a running timer will wake a sleeping wait; when not, the wait ticks by itself.
bool timerativo();
void avancasemtimer();

void reinicialeitor();
void anotaembutido(const std::string& nome);

}  // namespace mplib::interno
