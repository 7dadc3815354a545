#include "musica.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QtGlobal>

#include "mplib.h"

namespace musica {

namespace {

// About 13 dB under the first question, which it plays with (measured on the device).
constexpr int volume = MIX_MAX_VOLUME / 5;

class tocadormixer : public tocador {
 public:
  ~tocadormixer() override { fecha(); }

  bool toca(const std::string& arquivo, std::string& erro) override {
    fecha();
    if (!abreaudio(erro)) return false;
    musica_ = Mix_LoadMUS(arquivo.c_str());
    if (!musica_) {
      erro = Mix_GetError();
      return false;
    }
    // Well under the voice: the tune plays while the first question is asked.
    Mix_VolumeMusic(volume);
    if (Mix_PlayMusic(musica_, 1) != 0) {
      erro = Mix_GetError();
      fecha();
      return false;
    }
    return true;
  }

  void para() override {
    if (musica_) Mix_HaltMusic();
  }

  bool tocando() override { return musica_ && Mix_PlayingMusic(); }

 private:
  void fecha() {
    if (!musica_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(musica_);
    musica_ = nullptr;
  }

  // The queue's device, opened once for the process: without a sound card it falls back to the
  // silent driver and says so once, and the music then plays on that driver like the voice.
  bool abreaudio(std::string& erro) {
    if (aberto_) return true;
    if (!qEnvironmentVariableIsSet("SDL_SOUNDFONTS"))
      qputenv("SDL_SOUNDFONTS", "/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (!mplib::abreaudio()) {
      erro = SDL_GetError();
      return false;
    }
    Mix_Init(MIX_INIT_MID | MIX_INIT_OGG);
    aberto_ = true;
    return true;
  }

  Mix_Music* musica_ = nullptr;
  bool aberto_ = false;
};

}  // namespace

std::unique_ptr<tocador> tocadorsdl() { return std::make_unique<tocadormixer>(); }

}  // namespace musica
