#pragma once
// The game's sentences handed to a screen reader that takes notifications (on Windows, UI
// Automation's): the reader says each one after what it is saying, in the player's own voice and
// rate, and shows it on the braille display; the sound effects stay recordings.
// Thread rule: UI thread only.

#include <QString>
#include <chrono>
#include <memory>

#include "mplib.h"

namespace mplib {

// The way to the reader. Tests put a fake here.
class anunciador {
 public:
  virtual ~anunciador() = default;
  // Whether a notification can be given now; when not, the sentence plays as a recording.
  virtual bool pronto() = 0;
  // Hands one sentence to the reader, queued behind any it has not said yet. False when the
  // system refused it.
  virtual bool anuncia(const QString& frase) = 0;
};

// How long a screen reader takes to say the words at its usual rate. A notification tells
// nothing of its end, and the game's waits (the next sentence, a sound after a sentence, the
// moment a question has been heard) must know it: so the words are timed by their length.
std::chrono::milliseconds duracaofala(const QString& frase);

// The queue's player while a screen reader runs and takes notifications: a clip that has words
// becomes part of a sentence, and the clips queued right behind it join it up to the start of
// the next sentence; each sentence is one notification, and it "plays" for duracaofala.
// Effects, every clip when no screen reader runs, and everything while the anunciador is not
// pronto, play through clipes.
std::unique_ptr<tocador> tocadoraviso(std::unique_ptr<tocador> clipes,
                                      std::unique_ptr<anunciador> a);

}  // namespace mplib
