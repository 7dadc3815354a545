// The players behind the queue and the embedded-sound channel. SDL_mixer mixes on its own audio
// thread; nothing here is called from it: the end of a clip is seen by polling Mix_Playing.

#include <SDL.h>
#include <SDL_mixer.h>

#include <QCoreApplication>
#include <QTimer>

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
    // The file is closed here, not by the mixer: its loader leaves the file open when it refuses
    // one shorter than 12 bytes (or a MIDI file it cannot render), one descriptor each time the
    // clip is asked for, until no file can be opened at all.
    SDL_RWops* rw = SDL_RWFromFile(arquivo.c_str(), "rb");
    if (!rw) {
      erro = SDL_GetError();
      return false;
    }
    clip_ = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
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

// The embedded channel: one read-out at a time, its sounds joined into one chunk so that they
// follow each other without a gap whatever the UI thread is doing. The chunk is kept until the
// next read-out replaces it, since the mixer reads it while it plays.
struct parte {
  std::string nome;
  std::chrono::microseconds inicio{0};  // from the start of the read-out
};

struct embutido {
  Mix_Chunk* clip = nullptr;
  Uint8* pcm = nullptr;  // the joined sounds, owned here: the chunk only points at them
  bool semsom = false;
  std::vector<parte> partes;
  std::size_t anotadas = 0;  // parts already in the journal
  bool pendente = false;     // waits for the queue to fall silent
  std::vector<mplib::som> sons;  // of a waiting read-out
  relogio::time_point comeco{};
  relogio::time_point fim{};
  std::unique_ptr<QTimer> relogioanota;  // puts each part in the journal as it starts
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
  if (e.pcm) {
    SDL_free(e.pcm);
    e.pcm = nullptr;
  }
  if (e.relogioanota) e.relogioanota->stop();
  e.partes.clear();
  e.anotadas = 0;
  e.fim = relogio::time_point{};
}

bool soando() {
  auto& e = emb();
  if (e.clip) return Mix_Playing(canalembutido) != 0;
  return relogio::now() < e.fim;
}

// Writes to the journal the parts whose start has come, and waits for the next one.
void anotapartes() {
  auto& e = emb();
  const auto agora = relogio::now();
  while (e.anotadas < e.partes.size() && e.comeco + e.partes[e.anotadas].inicio <= agora)
    interno::anotaembutido(e.partes[e.anotadas++].nome);
  if (e.anotadas >= e.partes.size() || !QCoreApplication::instance()) return;
  if (!e.relogioanota) {
    e.relogioanota = std::make_unique<QTimer>();
    e.relogioanota->setSingleShot(true);
    e.relogioanota->setTimerType(Qt::PreciseTimer);
    QObject::connect(e.relogioanota.get(), &QTimer::timeout, [] { anotapartes(); });
  }
  const auto falta = e.comeco + e.partes[e.anotadas].inicio - agora;
  e.relogioanota->start(static_cast<int>(
      std::chrono::ceil<std::chrono::milliseconds>(falta).count()));
}

// Starts the sounds now, one after another. A sound that cannot be read is said on stderr and
// left out.
void inicia(const std::vector<mplib::som>& sons) {
  auto& e = emb();
  soltaembutido();
  e.pendente = false;
  e.sons.clear();
  std::chrono::microseconds total{0};
  const bool comsom = !e.semsom && abreaudio();
  std::vector<Mix_Chunk*> clipes;
  for (const auto& s : sons) {
    std::chrono::microseconds d{0};
    std::string erro;
    if (!interno::lewav(s.wav.constData(), static_cast<std::size_t>(s.wav.size()), d, erro)) {
      interno::relata(s.nome, erro);
      continue;
    }
    if (comsom) {
      SDL_RWops* rw = SDL_RWFromConstMem(s.wav.constData(), static_cast<int>(s.wav.size()));
      Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (!c) {
        interno::relata(s.nome, Mix_GetError());
        continue;
      }
      int freq = 0, canais = 0;
      Uint16 formato = 0;
      Mix_QuerySpec(&freq, &formato, &canais);
      const long long porseg = static_cast<long long>(freq) * canais * (SDL_AUDIO_BITSIZE(formato) / 8);
      d = std::chrono::microseconds(porseg > 0 ? c->alen * 1000000LL / porseg : 0);
      clipes.push_back(c);
    }
    e.partes.push_back({s.nome, total});
    total += d;
  }
  e.comeco = relogio::now();
  e.fim = e.comeco + total;
  if (comsom && !clipes.empty()) {
    Uint32 n = 0;
    for (Mix_Chunk* c : clipes) n += c->alen;
    e.pcm = static_cast<Uint8*>(SDL_malloc(n > 0 ? n : 1));
    Uint32 pos = 0;
    for (Mix_Chunk* c : clipes) {
      // An empty clip may have no buffer at all, and memcpy takes none even for no bytes.
      if (e.pcm && c->alen > 0) std::memcpy(e.pcm + pos, c->abuf, c->alen);
      pos += c->alen;
      Mix_FreeChunk(c);
    }
    e.clip = e.pcm ? Mix_QuickLoad_RAW(e.pcm, n) : nullptr;
    if (!e.clip || Mix_PlayChannel(canalembutido, e.clip, 0) < 0) {
      if (!e.partes.empty()) interno::relata(e.partes.front().nome, Mix_GetError());
      soltaembutido();
      return;
    }
    e.comeco = relogio::now();
    e.fim = e.comeco + total;
  }
  anotapartes();
}

}  // namespace

std::unique_ptr<tocador> tocadorsdl() { return std::make_unique<sdl>(); }

std::unique_ptr<tocador> tocadorsemsom() { return std::make_unique<semsom>(); }

void embutidossemsom(bool sim) {
  soltaembutido();
  emb().pendente = false;
  emb().sons.clear();
  emb().semsom = sim;
}

bool embutidotocando() { return emb().pendente || soando(); }

void le(std::vector<som> sons) {
  auto& e = emb();
  soltaembutido();
  e.sons = std::move(sons);
  e.pendente = !e.sons.empty();
  interno::avancaleitura();
}

void tocaembutido(const std::string& nome, const QByteArray& wav, bool espera) {
  inicia({som{nome, wav}});
  if (!espera) return;
  auto& e = emb();
  if (e.clip) {
    while (Mix_Playing(canalembutido) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } else {
    // Some platforms' sleeps wake a little before their deadline.
    while (relogio::now() < e.fim) std::this_thread::sleep_until(e.fim);
  }
  anotapartes();
}

namespace interno {

void paraembutido() {
  soltaembutido();
  emb().pendente = false;
  emb().sons.clear();
}

bool leiturasoando() { return soando(); }

void avancaleitura() {
  auto& e = emb();
  if (!e.pendente || !filasilenciosa()) return;
  const std::vector<som> sons = std::move(e.sons);
  inicia(sons);
}

}  // namespace interno

}  // namespace mplib
