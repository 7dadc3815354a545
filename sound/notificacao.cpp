#include "notificacao.h"

#include <QObject>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <string>

#include "interno.h"
#include "leitortela.h"
#include "texto.h"

namespace mplib {

namespace {

using relogio = std::chrono::steady_clock;

// Measured with espeak-ng's Brazilian voice at its usual 175 words a minute over every sentence
// of the game: 14.0 characters a second, the spaces and the pauses of the punctuation included,
// within 0.3 s on every sentence. A reader set faster says it sooner and the game merely waits
// a little; one set slower still gets every sentence, queued by the reader itself.
constexpr double caracterespseg = 14.0;
// The reader takes the notification from its queue of events and starts its voice.
constexpr std::chrono::milliseconds arranque{150};

class tocadoraviso_ : public tocador {
 public:
  tocadoraviso_(std::unique_ptr<tocador> clipes, std::unique_ptr<anunciador> a)
      : clipes_(std::move(clipes)), a_(std::move(a)) {}

  bool abre(const std::string& arquivo, std::string& erro) override {
    const texto::fala* f = leitorativo() ? texto::falade(arquivo) : nullptr;
    if (f && !f->efeito && !f->palavras.isEmpty() && !recusou_ && a_->pronto()) {
      porfala_ = true;
      aberto_ = f->palavras;
      abertonome_ = arquivo;
      abertoliga_ = f->liga;
      return true;
    }
    porfala_ = false;
    return clipes_->abre(arquivo, erro);
  }

  // The notification is given when the event loop next runs, so the rest of the sentence,
  // queued in the same handler, joins it. Clips that already wait behind this one are offered
  // at the queue's next tick: the notification goes once that tick has offered them.
  bool toca(std::string& erro) override {
    if (!porfala_) return clipes_->toca(erro);
    frase_ = aberto_;
    nomes_ = {abertonome_};
    liga_ = abertoliga_;
    enviado_ = false;
    falando_ = true;
    ++vez_;
    esperatique_ = nafila() > 0;
    tique_ = interno::tiques();
    if (!esperatique_) agenda();
    return true;
  }

  // One notification a sentence: a clip that begins a sentence waits for the one before to end
  // (unless that one asked for it on the same line), and so goes as a notification of its own.
  bool junta(const std::string& nome) override {
    if (!porfala_ || !falando_ || enviado_) return false;
    const texto::fala* f = texto::falade(nome);
    if (!f || f->efeito || f->palavras.isEmpty()) return false;
    if (f->abre && !liga_) return false;
    frase_ += QLatin1Char(' ') + f->palavras;
    nomes_.push_back(nome);
    liga_ = f->liga;
    return true;
  }

  // A sentence already handed over is the reader's: the player silences it with the reader's
  // own key. What the game still held is dropped.
  void para() override {
    clipes_->para();
    if (!porfala_ || !falando_) return;
    ++vez_;
    falando_ = false;
    esperatique_ = false;
    nomes_.clear();
  }

  bool tocando() override {
    if (!porfala_) return clipes_->tocando();
    if (!falando_) return false;
    if (!enviado_) {
      // The tick asks whether the voice still speaks before it offers the waiting clips.
      if (esperatique_ && interno::tiques() != tique_) {
        esperatique_ = false;
        agenda();
      }
      return true;
    }
    if (!recitando_) {
      if (relogio::now() >= fim_) falando_ = false;
      return falando_;
    }
    // The sentence the reader refused is said by its recordings, one after the other.
    while (!clipes_->tocando()) {
      if (nomes_.empty()) return falando_ = false;
      const std::string nome = nomes_.front();
      nomes_.pop_front();
      std::string erro;
      if (!clipes_->abre(nome, erro) || !clipes_->toca(erro)) {
        std::fprintf(stderr, "zumbar: %s: %s\n", nome.c_str(), erro.c_str());
        std::fflush(stderr);
      }
    }
    return true;
  }

 private:
  void agenda() {
    const unsigned long vez = vez_;
    // Tied to the player: a player replaced before the event loop runs sends nothing.
    QTimer::singleShot(0, &contexto_, [this, vez] {
      if (vez == vez_) envia();
    });
  }

  void envia() {
    if (!falando_ || enviado_) return;
    enviado_ = true;
    fim_ = relogio::now() + duracaofala(frase_);
    recitando_ = false;
    if (a_->anuncia(frase_)) return;
    // A system that refuses one notification refuses the next: the voice goes back to its
    // recordings, starting with this sentence.
    recusou_ = true;
    recitando_ = true;
    std::fprintf(stderr,
                 "zumbar: the screen reader refused a notification; the voice plays its "
                 "recordings\n");
    std::fflush(stderr);
  }

  std::unique_ptr<tocador> clipes_;
  std::unique_ptr<anunciador> a_;
  QObject contexto_;
  bool porfala_ = false;
  QString aberto_;
  std::string abertonome_;
  bool abertoliga_ = false;
  std::deque<std::string> nomes_;  // the clips of the sentence
  QString frase_;
  bool liga_ = false;
  bool falando_ = false;
  bool enviado_ = false;
  bool esperatique_ = false;
  unsigned long tique_ = 0;
  bool recusou_ = false;
  bool recitando_ = false;
  relogio::time_point fim_{};
  unsigned long vez_ = 0;
};

}  // namespace

std::chrono::milliseconds duracaofala(const QString& frase) {
  const QString t = frase.trimmed();
  if (t.isEmpty()) return std::chrono::milliseconds(0);
  return arranque + std::chrono::milliseconds(static_cast<long long>(
                        1000.0 * static_cast<double>(t.size()) / caracterespseg + 0.5));
}

std::unique_ptr<tocador> tocadoraviso(std::unique_ptr<tocador> clipes,
                                      std::unique_ptr<anunciador> a) {
  return std::make_unique<tocadoraviso_>(std::move(clipes), std::move(a));
}

}  // namespace mplib
