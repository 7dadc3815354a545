#pragma once
// The words of the voice as text: each clip that the queue starts adds its words to the line
// being spoken, and the lines of the round make its history, for a player who reads (a braille
// display, the screen) what the voice says.
// Thread rule: UI thread only; the queue calls iniciou as each clip starts.

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>

namespace texto {

// What the tables say of one clip.
struct fala {
  QString palavras;     // the words as text; empty for a sound effect
  bool efeito = false;  // a sound, not words
  bool abre = false;    // begins a sentence
  bool liga = false;    // the next clip goes on the same line
  bool rodada = false;  // a new round begins
};

// The clip's entry; null for a name the tables do not know.
const fala* falade(const std::string& clipe);
// Every clip the tables know, in their order.
QStringList clipes();

// The queue started a clip; aposilencio: the voice was silent (or was cut) just before.
void iniciou(const std::string& clipe, bool aposilencio);

QString linha();          // the line being spoken, or the last one
QStringList historico();  // the lines of this round and the one before, oldest first
void limpa();             // tests and a new process: nothing said yet

// Tells the windows of each change of the line being spoken.
class aviso : public QObject {
  Q_OBJECT
 signals:
  void linhamudou(const QString& linha);
};
aviso* avisos();

}  // namespace texto
