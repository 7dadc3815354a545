#pragma once
// Whether a screen reader runs, and what the game does then: its sentences go to the desktop's
// speech service, which speaks them and the screen reader's words one after the other, and it
// leaves out what the screen reader already reads (the focused tile's values, the list items,
// the buttons). Without a screen reader nothing changes.
// Thread rule: UI thread only.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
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

// The bounds on the speech service: past any of them it counts as gone, and the voice plays its
// recordings until it answers again.
struct limitesfala {
  using ms = std::chrono::milliseconds;
  ms resposta{2000};  // a command's reply
  ms abertura{3000};  // the connection and the settings sent on it
  ms pulso{1000};     // while a sentence is in flight, the service is asked this often if it lives
  ms fimbase{5000};   // a sentence's end: from its queuing (or its start), this much
  ms porletra{150};   //   and this much per character, room for the slowest rate
  ms nova{2000};      // the wait before trying a lost service again; while the service takes the
  ms novamax{10000};  //   connection and fails again, it doubles up to this
};

// The queue's player in the program: while a screen reader runs, a clip that has words is
// spoken by the desktop's speech service (the rest of its sentence, queued behind it, in the same
// utterance); effects, and every clip when no screen reader runs, play through clipes.
// Where the service is missing, or while it is gone or does not answer, the sentences play
// through clipes.
std::unique_ptr<tocador> tocadorleitor(std::unique_ptr<tocador> clipes, limitesfala l = {});

// The speech rate the player gave the screen reader, from its settings file (the JSON of
// user-settings.conf), on the speech service's scale of -100 to 100, so that the game's sentences
// go as fast as the screen reader's own. Nothing when the file does not say.
std::optional<int> ritmodoleitor(const QByteArray& configuracao);
// The same from the file itself: only a regular file is read, and only up to
// maiorconfiguracao bytes (a larger one is not a settings file); nothing otherwise.
constexpr qsizetype maiorconfiguracao = 1024 * 1024;
std::optional<int> ritmodoarquivo(const QString& caminho);

}  // namespace mplib
