#pragma once
// Windows' screen readers: which one runs, followed while the game runs, and the way the game's
// sentences reach it (UI Automation notifications).
// Thread rule: UI thread only.

#include <memory>

#include "notificacao.h"

namespace mplib {

// NVDA and JAWS set the system's screen-reader flag, and its change is announced to every window;
// Narrator does not set it and is known by its process. Reads both now and follows them: the
// announcement at once, and a look every second for Narrator and for a reader that changed
// the flag without announcing it. periodico false leaves the look out (tests of the
// announcement).
void vigialeitorwindows(bool periodico = true);
// Stops following (tests).
void paravigialeitorwindows();
// Whether a process of Narrator runs now.
bool narradorrodando();

// The notifications of UI Automation, raised on the game's window. The call came with
// Windows 10 1709 and is looked up when the game starts: where it is missing (older systems,
// wine) the anunciador is never pronto and the voice keeps its recordings.
std::unique_ptr<anunciador> anunciadoruia();
// Whether the system has the call at all.
bool temnotificacaouia();

}  // namespace mplib
