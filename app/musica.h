#pragma once
// The earlier edition's background music (the invisible player mmp2 of the selection window).
// Thread rule: UI thread only; playing returns at once.

#include <memory>
#include <string>

namespace musica {

class tocador {
 public:
  virtual ~tocador() = default;
  // Opens the file (closing what is open) and plays it once from the beginning.
  // False with a reason when it cannot.
  virtual bool toca(const std::string& arquivo, std::string& erro) = 0;
  virtual void para() = 0;
  virtual bool tocando() = 0;
};

// SDL2_mixer's music channel; MIDI goes through FluidSynth with the small General MIDI
// soundfont unless SDL_SOUNDFONTS says otherwise.
std::unique_ptr<tocador> tocadorsdl();

// The tune's file in the working folder: the MIDI file on Linux; on Windows the same tune
// rendered at build time to OGG, which SDL_mixer plays without a MIDI device.
#ifdef _WIN32
inline constexpr const char* tema = "dom.ogg";
#else
inline constexpr const char* tema = "dom.mid";
#endif

}  // namespace musica
