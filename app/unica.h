#pragma once
// One copy of each edition per user. A second copy started while one runs asks the first to come
// to the front and say "o jogo já está aberto" (in its voice, after whatever it is saying, and in
// its status line), says why on stderr and ends: two copies never talk over each other.
// The first copy holds a lock file, which a copy that crashed leaves stale and the next copy
// takes over, and listens on a local socket; both live in the user's own runtime folder
// (XDG_RUNTIME_DIR on Linux).
// Thread rule: UI thread only.

#include "edicao.h"

namespace unica {

// Called by main() before the application object is made: the check runs while that object is
// made, once a screen has been found (a copy with no screen says that instead), and a second copy
// ends there. Where the lock cannot be made at all (no writable folder), the game runs as if
// alone.
void vigia(edicao e);

}  // namespace unica
