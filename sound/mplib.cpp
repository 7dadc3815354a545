#include "mplib.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "interno.h"
#include "texto.h"

namespace mplib {

bool mudo = false;

namespace {

// Module-level for the whole process, as the game has one voice; reinicia() brings it back to
// the state at start. Deliberately never destroyed: the timer must not outlive the application
// object in a static destructor.
struct item {
  std::string nome;
  unsigned long numero;
  bool leitura;  // a clip of the earlier edition's tile read-out
};

struct estado {
  edicao ed = edicao::zumbar;
  bool criado = false;
  std::deque<item> fila;
  item tocando{"", 0, false};  // the clip that started last; leitura: one of a read-out
  unsigned long numeros = 0;   // the number of the last clip queued; never goes back
  // When the latest clips left the queue, by number, for the windows that ask questions.
  std::deque<std::pair<unsigned long, std::chrono::steady_clock::time_point>> saidas;
  std::unique_ptr<tocador> escolhido;  // handed in before creation
  std::unique_ptr<tocador> player;
  std::unique_ptr<tavanca> dono;
  std::unique_ptr<QTimer> timer;
  std::vector<registro> diario;
  std::set<std::string> relatados;
  unsigned long tiques = 0;
  bool pausa = true;  // the voice fell silent, or was cut, since the last clip started
  struct visto {
    bool existe;
    std::chrono::steady_clock::time_point quando;
  };
  std::map<std::string, visto> vistos;  // the last look-up on disk of each clip name
  // The folder the clips are looked up in, by path, as last seen while it was there, and when.
  std::string pasta;
  std::chrono::steady_clock::time_point pastavista{};
  bool semgravacoes = false;  // its loss was said
};

estado& st() {
  static estado* e = new estado;
  return *e;
}

// The journal serves tests, which clear it between cases; in a long session of play it keeps
// only the most recent entries, so it cannot grow without end.
constexpr std::size_t maxdiario = 200000;

// For tools that drive the real program from outside (tools/teclas): with ZUMBAR_DIARIO naming
// a file, every entry of the journal is also written there as it happens, with the wall-clock
// time in milliseconds, so that it can be set beside the times of the keys sent. Binary: the
// tools read one line per entry ending in a bare newline, on Windows too.
void traca(registro::tipo t, const std::string& nome) {
  static std::FILE* f = [] {
    const char* caminho = std::getenv("ZUMBAR_DIARIO");
    return caminho && *caminho ? std::fopen(caminho, "ab") : nullptr;
  }();
  if (!f) return;
  static const char* tipos[] = {"enfileirado", "iniciado", "falhou", "embutido"};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::fprintf(f, "%lld %s %s\n", static_cast<long long>(ms), tipos[t], nome.c_str());
  std::fflush(f);
}

void anota(registro::tipo t, const std::string& nome) {
  traca(t, nome);
  auto& d = st().diario;
  if (d.size() >= maxdiario) d.erase(d.begin(), d.begin() + maxdiario / 2);
  d.push_back({t, nome, std::chrono::steady_clock::now()});
}

const char* programa() { return st().ed == edicao::zumbarino ? "zumbarino" : "zumbar"; }

// Notes where the working folder is, at most once a second: a folder removed while the game
// sits in it has no path any more, and the path is what finds it again.
void notapasta(std::chrono::steady_clock::time_point agora) {
  auto& s = st();
  if (!s.pasta.empty() && agora - s.pastavista < std::chrono::seconds(1)) return;
  std::error_code e;
  const std::filesystem::path p = std::filesystem::current_path(e);
  if (e || p.empty()) return;
  s.pasta = p.string();
  s.pastavista = agora;
}

// A clip not found: when the working folder itself was removed (the process still sits in the
// dead folder, which no new file can enter), the folder is entered again by its path if a folder
// is back there; if not, that is said once, as at the start. True when the folder was entered.
bool pastaremovida() {
  std::error_code e;
  const std::uintmax_t ligacoes = std::filesystem::hard_link_count(".", e);
  return !e && ligacoes == 0;
}

bool voltapasta() {
  auto& s = st();
  std::error_code e;
  if (!pastaremovida() || s.pasta.empty()) return false;
  if (std::filesystem::is_directory(s.pasta, e)) {
    std::filesystem::current_path(s.pasta, e);
    if (!e) {
      s.semgravacoes = false;
      s.vistos.clear();
      return true;
    }
  }
  if (!s.semgravacoes) {
    s.semgravacoes = true;
    std::fprintf(stderr, "%s: nenhuma gravação encontrada na pasta %s; o jogo segue sem voz\n",
                 programa(), s.pasta.c_str());
    std::fflush(stderr);
  }
  return false;
}

// Every request looks the clip up on disk, so that a recording dropped in or taken away is
// heard or skipped from then on; only within a millisecond of a look-up of the same name does its
// answer stand. A move asks for its click that often, and the look-up costs more than the move.
bool existe(const std::string& nome) {
  if (nome.empty()) return false;
  const auto agora = std::chrono::steady_clock::now();
  auto& vistos = st().vistos;
  if (const auto v = vistos.find(nome);
      v != vistos.end() && agora - v->second.quando < std::chrono::milliseconds(1))
    return v->second.existe;
  std::error_code e;
  bool ha = std::filesystem::exists(nome, e);
  if (ha)
    notapasta(agora);
  else if (voltapasta())
    ha = std::filesystem::exists(nome, e);
  st().vistos[nome] = {ha, agora};
  return ha;
}

// Without an application object there is no event loop to tick the timer; the waits then tick
// the queue themselves. A timer is made as soon as an application exists.
void garantetimer() {
  auto& s = st();
  if (s.timer || !QCoreApplication::instance()) return;
  s.timer = std::make_unique<QTimer>();
  s.timer->setInterval(50);
  s.timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(s.timer.get(), &QTimer::timeout, s.dono.get(), &tavanca::avanca);
}

void paratimer() {
  if (st().timer) st().timer->stop();
}

// Starting the timer again restarts its period, so the next tick is a full 50 ms away.
void ligatimer() {
  garantetimer();
  if (st().timer) st().timer->start();
}

void iniciafala() {
  auto& s = st();
  mudo = false;
  s.player = s.escolhido ? std::move(s.escolhido) : tocadorsdl();
  s.dono = std::make_unique<tavanca>();
  garantetimer();
  s.fila.clear();
  s.criado = true;
}

void saiu(unsigned long numero) {
  auto& v = st().saidas;
  if (v.size() >= 64) v.pop_front();
  v.emplace_back(numero, std::chrono::steady_clock::now());
}

// The clips at the head of the queue that the player takes into the utterance it has begun.
void juntaseguintes() {
  auto& s = st();
  while (!s.fila.empty() && s.player->junta(s.fila.front().nome)) {
    const item it = s.fila.front();
    const std::string& nome = it.nome;
    s.fila.pop_front();
    s.tocando.nome = nome;
    saiu(it.numero);
    anota(registro::iniciado, nome);
    texto::iniciou(nome, false);
  }
}

void avancafila() {
  auto& s = st();
  if (falando()) {
    juntaseguintes();
    return;
  }
  if (s.fila.empty()) {
    s.pausa = true;
    return;
  }
  // The tile's read-out and the queue never talk over each other.
  if (interno::leiturasoando()) return;
  const item it = s.fila.front();
  const std::string& nome = it.nome;
  paratimer();
  s.fila.pop_front();
  s.tocando = it;
  std::string erro;
  bool ok = s.player->abre(nome, erro) && s.player->toca(erro);
  if (!ok && voltapasta()) {
    erro.clear();
    ok = s.player->abre(nome, erro) && s.player->toca(erro);
  }
  if (ok) {
    anota(registro::iniciado, nome);
    texto::iniciou(nome, s.pausa);
    s.pausa = false;
    saiu(it.numero);
    // The rest of a sentence that waited its turn goes with its first clip, not a word at a time.
    juntaseguintes();
  } else {
    // The clip has left the queue; the voice goes on with the next one at the next tick. The
    // loss of the whole folder is said once for all its clips.
    anota(registro::falhou, nome);
    if (!pastaremovida()) interno::relata(nome, erro);
    saiu(it.numero);
  }
  ligatimer();
}

void poenafila(const std::string& nome, bool leitura) {
  auto& s = st();
  s.fila.push_back({nome, ++s.numeros, leitura});
}

void enfileira(const std::string& nome, bool leitura = false) {
  if (!existe(nome)) return;
  if (!st().criado) iniciafala();
  paratimer();
  poenafila(nome, leitura);
  anota(registro::enfileirado, nome);
  ligatimer();
  avancafila();
}

}  // namespace

void tavanca::avanca() {
  ++st().tiques;
  avancafila();
  interno::avancaleitura();
}

void defineedicao(edicao e) { st().ed = e; }

edicao edicaoatual() { return st().ed; }

void usatocador(std::unique_ptr<tocador> p) {
  auto& s = st();
  if (s.criado) {
    if (s.player) s.player->para();
    s.player = std::move(p);
  } else {
    s.escolhido = std::move(p);
  }
}

void reinicia() {
  auto& s = st();
  if (s.player) s.player->para();
  s.timer.reset();
  s.dono.reset();
  s.player.reset();
  s.escolhido.reset();
  s.fila.clear();
  s.tocando = {"", 0, false};
  s.saidas.clear();
  s.diario.clear();
  s.relatados.clear();
  s.vistos.clear();
  s.pasta.clear();
  s.pastavista = {};
  s.semgravacoes = false;
  s.criado = false;
  s.ed = edicao::zumbar;
  s.tiques = 0;
  s.pausa = true;
  texto::limpa();
  mudo = false;
  interno::paraembutido();
  embutidossemsom(false);
  interno::reinicialeitor();
}

void falar(const std::string& nome) {
  if (mudo) return;
  enfileira(nome);
}

void falarsempre(const std::string& nome) { enfileira(nome); }

namespace {

void agora(const std::string& nome, bool leitura) {
  if (mudo) return;
  if (!nome.empty() && !existe(nome)) return;
  auto& s = st();
  if (!s.criado) iniciafala();
  paratimer();
  for (const item& i : s.fila) saiu(i.numero);
  s.fila.clear();
  if (falando()) s.player->para();
  s.pausa = true;
  interno::paraembutido();
  if (!nome.empty()) {
    poenafila(nome, leitura);
    anota(registro::enfileirado, nome);
  }
  ligatimer();
  avancafila();
}

}  // namespace

void falaragora(const std::string& nome) { agora(nome, false); }

void falaleitura(const std::vector<std::string>& nomes) {
  if (nomes.empty()) return;
  agora(nomes.front(), true);
  for (std::size_t i = 1; i < nomes.size(); ++i)
    if (!mudo) enfileira(nomes[i], true);
}

namespace {

// Drops every queued clip that matches and stops the one sounding if it matches too; the rest of
// the queue goes on.
void corta(const std::function<bool(const item&)>& casa) {
  auto& s = st();
  paratimer();
  for (auto i = s.fila.begin(); i != s.fila.end();) {
    if (casa(*i)) {
      saiu(i->numero);
      i = s.fila.erase(i);
    } else {
      ++i;
    }
  }
  if (casa(s.tocando) && falando()) {
    s.player->para();
    s.pausa = true;
  }
  ligatimer();
  avancafila();
}

}  // namespace

void calaleitura() {
  interno::paraembutido();
  if (!st().criado) return;
  corta([](const item& i) { return i.leitura; });
  // The read-out is cut, whether its clip was sounding or waiting.
  st().tocando.leitura = false;
}

void calaclipe(const std::string& nome) {
  if (!st().criado || nome.empty()) return;
  corta([&nome](const item& i) { return i.nome == nome; });
}

unsigned long ultimonumero() { return st().numeros; }

bool jacomecou(unsigned long n, std::chrono::steady_clock::time_point& quando) {
  const auto& s = st();
  for (const item& i : s.fila)
    if (i.numero == n) return false;
  quando = std::chrono::steady_clock::time_point{};
  for (const auto& [numero, t] : s.saidas)
    if (numero == n) quando = t;
  return true;
}

bool falando() {
  auto& s = st();
  return s.criado && s.player && s.player->tocando();
}

bool calado() {
  auto& s = st();
  if (!s.criado) return true;
  // The earlier edition only looked at the queue, so its waits end as the last clip starts.
  if (s.ed == edicao::zumbarino) return s.fila.empty();
  return s.fila.empty() && !falando();
}

std::size_t nafila() { return st().fila.size(); }

const std::vector<registro>& diario() { return st().diario; }

std::vector<std::string> iniciados() {
  std::vector<std::string> r;
  for (const auto& d : st().diario)
    if (d.t == registro::iniciado) r.push_back(d.nome);
  return r;
}

std::vector<std::string> enfileirados() {
  std::vector<std::string> r;
  for (const auto& d : st().diario)
    if (d.t == registro::enfileirado) r.push_back(d.nome);
  return r;
}

void limpadiario() { st().diario.clear(); }

namespace interno {

void relata(const std::string& nome, const std::string& erro) {
  if (!st().relatados.insert(nome).second) return;
  std::fprintf(stderr, "%s: não foi possível tocar \"%s\": %s\n", programa(), nome.c_str(),
               erro.c_str());
  std::fflush(stderr);
}

unsigned long tiques() { return st().tiques; }

bool timerativo() { return st().timer && st().timer->isActive(); }

void avancasemtimer() {
  if (!st().criado) return;
  ++st().tiques;
  avancafila();
  avancaleitura();
}

bool filasilenciosa() {
  auto& s = st();
  return !s.criado || (s.fila.empty() && !falando());
}

void anotaembutido(const std::string& nome) { anota(registro::embutido, nome); }

}  // namespace interno

}  // namespace mplib
