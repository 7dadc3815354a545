#pragma once
// Driving the windows as a player would: keys through the window, waits on what is shown.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edicao.h"

class Tfrmjogo;

namespace roteiro {

// A fresh sound queue on the device-less player, embedded sounds with no device, and a
// screen reader with no windows whose marker is the file marcador.
void preparasom(edicao e, const std::string& marcador);

// Processes events until cond holds or ms pass; whether it holds.
bool ate(const std::function<bool()>& cond, int ms = 5000);

// Makes w the active window and waits for it.
bool ativa(QWidget* w);

// The game window set for two players with these names, shown and active; whether it is.
bool mesadedois(Tfrmjogo& j, const char* um, const char* dois);

// One key, pressed and released through the window that is active now (or w's window).
void tecla(QWidget* w, int key, Qt::KeyboardModifiers m = Qt::NoModifier);

// The clips started, from the journal, after position desde.
std::vector<std::string> ouvidos(std::size_t desde = 0);
std::vector<std::string> enfileirados(std::size_t desde = 0);

// Whether the first question, "Quantos jogadores?", has begun to sound: its clip inic1.wav has
// started, as the journal tells. A key typed before that is rightly dropped as typed ahead.
bool perguntasoou();

// Whether seq appears in todos in this order, not necessarily next to each other.
bool emordem(const std::vector<std::string>& todos, const std::vector<std::string>& seq);

std::string junta(const std::vector<std::string>& v);

}  // namespace roteiro
