#pragma once
// The game's voice: one process-wide queue of clip file names, one player, one 50 ms timer.
// Thread rule: call everything here from the UI thread only; the waits re-enter the event loop,
// so any handler may run inside them.

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edicao.h"

namespace mplib {

// The player of the queue: opens a named WAV from the working folder, plays without blocking,
// stops synchronously and says whether it is playing.
class tocador {
 public:
  virtual ~tocador() = default;
  // Opens the file (closing any clip still open). False with a reason when it cannot.
  virtual bool abre(const std::string& arquivo, std::string& erro) = 0;
  // Starts the open clip and returns at once. False with a reason when it cannot.
  virtual bool toca(std::string& erro) = 0;
  // Stops the clip; done when it returns.
  virtual void para() = 0;
  virtual bool tocando() = 0;
  // A player that speaks words may take the clip at the head of the queue into the utterance it
  // has started but not yet begun to say; true: the clip has started with it.
  virtual bool junta(const std::string& /*nome*/) { return false; }
};

// The real back end on SDL2_mixer (falls back to SDL's dummy driver without a sound card).
std::unique_ptr<tocador> tocadorsdl();
// A device-less player for tests: a clip "plays" for the length its WAV header gives.
std::unique_ptr<tocador> tocadorsemsom();

// Must be called before the first queuing operation; both default to the later edition and
// the SDL player. Tests call reinicia() between cases.
void defineedicao(edicao e);
edicao edicaoatual();
void usatocador(std::unique_ptr<tocador> p);
// Drops the queue, the player and the timer and clears the journal, as at process start.
void reinicia();
// Opens the audio device once for the process; without a sound card SDL's dummy driver keeps
// the game at the pace of its clips, and that is said once on stderr. False only when not even
// that opens. The queue calls it itself; the earlier edition's music plays on the same device.
bool abreaudio();

extern bool mudo;

void falar(const std::string& nome);
void falarsempre(const std::string& nome);
void falaragora(const std::string& nome = std::string());
bool falando();
bool calado();
// How many clips wait behind the one playing; tests use it to keep a storm of report keys from
// queuing speech faster than it can be said.
std::size_t nafila();

// Waits for the voice. Each processes events at least once before its first test, and sleeps
// between events instead of spinning.
void esperacalado();                                         // until the queue is silent
void esperafalando();                                        // while a clip plays
void animaatecalado(const std::function<void()>& passo);     // repeat passo until silent
void animaenquantofala(const std::function<void()>& passo);  // repeat passo while a clip plays

// Owns the timer's handler. Thread rule: lives on the UI thread; its tick runs inside any wait.
class tavanca : public QObject {
  Q_OBJECT
 public slots:
  void avanca();
};

// The journal, through which tests hear the queue.
struct registro {
  enum tipo { enfileirado, iniciado, falhou, embutido };
  tipo t;
  std::string nome;
  std::chrono::steady_clock::time_point quando{};  // when it happened, for tests of pacing
};
const std::vector<registro>& diario();
std::vector<std::string> iniciados();     // names of the clips started, in order
std::vector<std::string> enfileirados();  // names of the clips queued, in order
void limpadiario();

// The tile's read-out: its built-in sounds one after another, as one sound, on a channel of
// their own, apart from the queue and from mudo. Nothing waits for it. A newer read-out cuts it,
// and so do calaleitura and falaragora. It and the queue never sound together: a read-out asked
// for while the queue speaks starts when the queue falls silent, and the queue starts no clip
// while a read-out sounds. Each sound is in the journal as it starts.
struct som {
  std::string nome;
  QByteArray wav;
};
void le(std::vector<som> sons);
// Cuts the read-out, sounding or waiting; in the earlier edition drops its clips from the queue.
void calaleitura();
// Drops every clip of that name from the queue and stops it if it is sounding; the rest of the
// queue goes on.
void calaclipe(const std::string& nome);
// The earlier edition's tile speaks through the queue: falaragora of the first clip, falar of
// the others, marked as a read-out so that calaleitura drops them and nothing else.
void falaleitura(const std::vector<std::string>& nomes);
// A read-out waits for the queue or sounds.
bool embutidotocando();
// One built-in sound at once, cutting any read-out; espera: return only when it ends.
void tocaembutido(const std::string& nome, const QByteArray& wav, bool espera);
// Tests of the tiles: the embedded sounds take the time their WAV header gives, with no device.
void embutidossemsom(bool sim);

// Every clip queued gets a number, counting up for the whole process; a window that asks a
// question learns from it when its question began to sound.
unsigned long ultimonumero();
// False while the clip numbered n waits in the queue; true once it has started (quando is then
// its start) or left the queue without sounding (quando: when it left, or long ago).
bool jacomecou(unsigned long n, std::chrono::steady_clock::time_point& quando);

// Screen-reader hand-off (real on Windows, nothing elsewhere unless a finder is injected).
class buscajanela {
 public:
  virtual ~buscajanela() = default;
  virtual bool existe(const std::string& titulo) = 0;
  virtual void pedefechar(const std::string& titulo) = 0;
  // Every open top-level window of that title, each by an id of the finder's own; by default
  // the one that existe sees.
  virtual std::vector<std::uintptr_t> janelas(const std::string& titulo) {
    return existe(titulo) ? std::vector<std::uintptr_t>{0} : std::vector<std::uintptr_t>{};
  }
  virtual void pedefecharjanela(std::uintptr_t, const std::string& titulo) { pedefechar(titulo); }
  // The clock that paces the requests; a fake may keep its own time.
  virtual std::chrono::steady_clock::time_point agora() { return std::chrono::steady_clock::now(); }
  virtual void espera(std::chrono::milliseconds d);
};
void defineleitor(std::unique_ptr<buscajanela> b, std::string marcador);
void calaleitor();
void liberaleitor();

}  // namespace mplib
