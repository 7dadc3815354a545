// The players behind the queue and the embedded-sound channel. SDL_mixer mixes on its own audio
// thread; nothing here is called from it: the end of a clip is seen by polling Mix_Playing.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "interno.h"
#include "mplib.h"

namespace mplib {

namespace {

using relogio = std::chrono::steady_clock;

constexpr int canalfila = 0;
constexpr int canalembutido = 1;

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

bool tentaabrir() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // The clips are recorded at 22050 Hz; a small buffer keeps the gap between clips short.
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 512) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(2);
  return true;
}

}  // namespace

bool abreaudio() {
  static int situacao = 0;  // 0 not tried, 1 open, -1 nothing opens
  if (situacao != 0) return situacao > 0;
  // A clip cut short on disk must be an error, not half a sentence.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  bool ok = tentaabrir();
  if (!ok) {
    // SDL never falls back to its dummy driver by itself; that driver keeps real-time pace, so
    // the game keeps the rhythm of its voice even with no sound card.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ok = tentaabrir();
    std::fprintf(stderr, "%s: nenhum dispositivo de áudio encontrado; o jogo segue sem som\n",
                 edicaoatual() == edicao::zumbarino ? "zumbarino" : "zumbar");
    std::fflush(stderr);
  }
  situacao = ok ? 1 : -1;
  return ok;
}

namespace interno {

bool lewav(const char* dados, std::size_t tamanho, std::chrono::microseconds& duracao,
           std::string& erro) {
  const auto* p = reinterpret_cast<const unsigned char*>(dados);
  if (tamanho == 0) {
    erro = "arquivo vazio";
    return false;
  }
  if (tamanho < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    erro = "não é um arquivo WAV";
    return false;
  }
  std::uint32_t taxabytes = 0;
  bool temfmt = false;
  std::size_t pos = 12;
  while (pos + 8 <= tamanho) {
    const unsigned char* c = p + pos;
    const std::uint32_t n = le32(c + 4);
    const std::size_t resta = tamanho - pos - 8;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (n < 16 || n > resta) {
        erro = "bloco fmt truncado";
        return false;
      }
      const std::uint16_t formato = le16(c + 8);
      // PCM, float, or the extensible header that wraps them.
      if (formato != 1 && formato != 3 && formato != 0xFFFE) {
        erro = "formato de áudio não suportado";
        return false;
      }
      taxabytes = le32(c + 16);
      if (le16(c + 10) == 0 || taxabytes == 0) {
        erro = "cabeçalho fmt inválido";
        return false;
      }
      temfmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      if (!temfmt) {
        erro = "bloco data antes do fmt";
        return false;
      }
      if (n > resta) {
        erro = "arquivo truncado";
        return false;
      }
      duracao = std::chrono::microseconds(static_cast<long long>(n) * 1000000 / taxabytes);
      return true;
    }
    if (n > resta) break;
    pos += 8 + n + (n & 1u);  // chunks are word aligned
  }
  erro = temfmt ? "sem bloco data" : "sem bloco fmt";
  return false;
}

bool grandedemais(const std::string& arquivo, std::string& erro) {
  std::error_code e;
  const std::uintmax_t n = std::filesystem::file_size(arquivo, e);
  if (e || n <= maiorclipe) return false;
  erro = "arquivo grande demais para um clipe (" + std::to_string(n / (1024 * 1024)) + " MB)";
  return true;
}

bool learquivo(const std::string& arquivo, std::chrono::microseconds& duracao, std::string& erro) {
  std::error_code e;
  const auto tipo = std::filesystem::status(arquivo, e).type();
  if (tipo == std::filesystem::file_type::not_found) {
    erro = "arquivo não encontrado";
    return false;
  }
  if (tipo == std::filesystem::file_type::directory) {
    erro = "é uma pasta, não um arquivo";
    return false;
  }
  if (grandedemais(arquivo, erro)) return false;
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) {
    erro = "não foi possível ler o arquivo";
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) {
    erro = "erro de leitura";
    return false;
  }
  return lewav(bytes.data(), bytes.size(), duracao, erro);
}

}  // namespace interno

namespace {

class sdl : public tocador {
 public:
  ~sdl() override { fecha(); }

  bool abre(const std::string& arquivo, std::string& erro) override {
    fecha();
    if (!abreaudio()) {
      erro = "sem dispositivo de áudio";
      return false;
    }
    std::error_code e;
    if (std::filesystem::is_directory(arquivo, e)) {
      erro = "é uma pasta, não um arquivo";
      return false;
    }
    if (interno::grandedemais(arquivo, erro)) return false;
    clip_ = Mix_LoadWAV(arquivo.c_str());
    if (!clip_) {
      erro = Mix_GetError();
      return false;
    }
    return true;
  }

  bool toca(std::string& erro) override {
    if (!clip_) {
      erro = "nenhum clipe aberto";
      return false;
    }
    if (Mix_PlayChannel(canalfila, clip_, 0) < 0) {
      erro = Mix_GetError();
      return false;
    }
    return true;
  }

  void para() override {
    if (clip_) Mix_HaltChannel(canalfila);
  }

  bool tocando() override { return clip_ && Mix_Playing(canalfila) != 0; }

 private:
  void fecha() {
    if (!clip_) return;
    Mix_HaltChannel(canalfila);
    Mix_FreeChunk(clip_);
    clip_ = nullptr;
  }
  Mix_Chunk* clip_ = nullptr;
};

class semsom : public tocador {
 public:
  bool abre(const std::string& arquivo, std::string& erro) override {
    aberto_ = false;
    tocando_ = false;
    if (!interno::learquivo(arquivo, duracao_, erro)) return false;
    aberto_ = true;
    return true;
  }

  bool toca(std::string& erro) override {
    if (!aberto_) {
      erro = "nenhum clipe aberto";
      return false;
    }
    inicio_ = relogio::now();
    tocando_ = true;
    return true;
  }

  void para() override { tocando_ = false; }

  bool tocando() override {
    if (tocando_ && relogio::now() - inicio_ >= duracao_) tocando_ = false;
    return tocando_;
  }

 private:
  bool aberto_ = false;
  bool tocando_ = false;
  std::chrono::microseconds duracao_{0};
  relogio::time_point inicio_{};
};

// The embedded channel. The chunk is kept until the next sound replaces it, since the mixer
// reads it while it plays.
struct embutido {
  Mix_Chunk* clip = nullptr;
  bool semsom = false;
  relogio::time_point fim{};
};

embutido& emb() {
  static embutido* e = new embutido;
  return *e;
}

void soltaembutido() {
  auto& e = emb();
  if (e.clip) {
    Mix_HaltChannel(canalembutido);
    Mix_FreeChunk(e.clip);
    e.clip = nullptr;
  }
  e.fim = relogio::time_point{};
}

}  // namespace

std::unique_ptr<tocador> tocadorsdl() { return std::make_unique<sdl>(); }

std::unique_ptr<tocador> tocadorsemsom() { return std::make_unique<semsom>(); }

void embutidossemsom(bool sim) {
  soltaembutido();
  emb().semsom = sim;
}

bool embutidotocando() {
  auto& e = emb();
  if (e.clip) return Mix_Playing(canalembutido) != 0;
  return relogio::now() < e.fim;
}

void tocaembutido(const std::string& nome, const QByteArray& wav, bool espera) {
  auto& e = emb();
  interno::anotaembutido(nome);
  soltaembutido();
  if (e.semsom || !abreaudio()) {
    // No device: the sound still takes its time, so the tile keeps its rhythm.
    std::chrono::microseconds d{0};
    std::string erro;
    if (!interno::lewav(wav.constData(), static_cast<std::size_t>(wav.size()), d, erro)) {
      interno::relata(nome, erro);
      return;
    }
    e.fim = relogio::now() + d;
    if (espera) std::this_thread::sleep_until(e.fim);
    return;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(wav.constData(), static_cast<int>(wav.size()));
  e.clip = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!e.clip) {
    interno::relata(nome, Mix_GetError());
    return;
  }
  if (Mix_PlayChannel(canalembutido, e.clip, 0) < 0) {
    interno::relata(nome, Mix_GetError());
    return;
  }
  // The tile holds the UI thread here on purpose, as the sound must end before the next one.
  if (espera)
    while (Mix_Playing(canalembutido) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

namespace interno {

void paraembutido() { soltaembutido(); }

}  // namespace interno

}  // namespace mplib
