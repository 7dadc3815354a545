#pragma once
// Whether a screen reader runs, and what the game does then: its sentences go to the desktop's
// speech service, which speaks them and the screen reader's words one after the other, and it
// leaves out what the screen reader already reads (the focused tile's values, the list items,
// the buttons). Without a screen reader nothing changes.
// Thread rule: UI thread only.

#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>

#include "mplib.h"

namespace mplib {

bool leitorativo();
// Tests, and the detection below: sets the state and tells whoever follows it.
void defineleitorativo(bool ativo);
// Starts following the desktop's screen-reader status: on Linux the accessibility bus's
// ScreenReaderEnabled (and its changes), on Windows the system's screen-reader flag.
void vigialeitor();

class avisoleitor : public QObject {
  Q_OBJECT
 signals:
  void mudou(bool ativo);
};
avisoleitor* avisosleitor();

// The queue's player in the program: while a screen reader runs, a clip that has words is
// spoken by the desktop's speech service (the clips queued right behind it in the same
// utterance); effects, and every clip when no screen reader runs, play through clipes.
// Where the service is missing, everything plays through clipes.
std::unique_ptr<tocador> tocadorleitor(std::unique_ptr<tocador> clipes);

// The speech rate the player gave the screen reader, from its settings file (the JSON of
// user-settings.conf), on the speech service's scale of -100 to 100, so that the game's sentences
// go as fast as the screen reader's own. Nothing when the file does not say.
std::optional<int> ritmodoleitor(const QByteArray& configuracao);

}  // namespace mplib
