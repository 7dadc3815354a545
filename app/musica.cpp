#include "musica.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

namespace musica {

namespace {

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

  // The sound queue may have opened the device already; then the music shares it.
  bool abreaudio(std::string& erro) {
    if (aberto_) return true;
    setenv("SDL_SOUNDFONTS", "/usr/share/sounds/sf2/TimGM6mb.sf2", 0);
    int freq = 0, canais = 0;
    Uint16 formato = 0;
    if (Mix_QuerySpec(&freq, &formato, &canais) == 0) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
          Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        erro = SDL_GetError();
        return false;
      }
    }
    Mix_Init(MIX_INIT_MID);
    aberto_ = true;
    return true;
  }

  Mix_Music* musica_ = nullptr;
  bool aberto_ = false;
};

}  // namespace

std::unique_ptr<tocador> tocadorsdl() { return std::make_unique<tocadormixer>(); }

}  // namespace musica
