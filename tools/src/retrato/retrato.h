#pragma once
// The pictures of retrato: each function builds what it shows offscreen, with no clip files
// so that nothing waits, and saves one PNG into the folder; false when it could not.

#include <QString>

// The table mid-round: a four-player deal, a chain turning the first corner of both paths and a
// focused tile in the human's hand. Saves mesa.png (630 x 430, times the screen's scale).
bool retratamesa(const QString& pasta);

// The windows (tools/src/retrato/janelas.cpp): the selection window asking for the human's name
// (selecao.png), the game window mid-round with the human to move (jogo.png), the play-again
// window over a finished match (fim.png) and the scoreboard during a match (placar.png).
bool retratoselecao(const QString& pasta);
bool retratojogo(const QString& pasta);
bool retratofim(const QString& pasta);
bool retratoplacar(const QString& pasta);
