// Fuzzes the DOSVOX games-menu entry on an arbitrary menu file. Whatever the file holds, the
// game must not crash or hang at start-up, and the user's menu must survive: apart from the one
// entry the game writes, every byte of the file stays as it was. The entry must also be where
// the next start looks for it, so a second start finds it and writes nothing.

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "dosvox.h"

namespace {

std::string arquivo;

// A broken property: said in words, then the fuzzer keeps the input that broke it.
[[noreturn]] void falha(const char* porque) {
  std::fprintf(stderr, "fuzz_dosvox: %s\n", porque);
  std::remove(arquivo.c_str());  // libFuzzer keeps the input itself
  std::abort();
}

std::string le() {
  std::ifstream f(arquivo, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void grava(const std::uint8_t* dados, std::size_t tamanho) {
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(dados), static_cast<std::streamsize>(tamanho));
  if (!f) falha("could not write the menu file to test");
}

bool so(const std::string& s, const char* permitidos) {
  return s.find_first_not_of(permitidos) == std::string::npos;
}

// An old value that reads as empty: blanks, or a pair of quotes around blanks.
bool valorvazio(std::string v) {
  const auto a = v.find_first_not_of(" \t");
  if (a == std::string::npos) return true;
  v = v.substr(a, v.find_last_not_of(" \t") + 1 - a);
  return v.size() == 2 && (v == "\"\"" || v == "''");
}

bool terminasemcaixa(const std::string& s, const std::string& p) {
  if (s.size() < p.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - p.size() + i])) !=
        std::tolower(static_cast<unsigned char>(p[i])))
      return false;
  return true;
}

// LF, or a lone CR, which also ends a line.
bool fimdelinha(char c) { return c == '\n' || c == '\r'; }

bool comeca(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

bool termina(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Whether depois is antes with the entry written under chave and nothing else touched: either
// an empty value of that key replaced in place, or one whole new line "chave=entry" (after a
// line ending supplied for a last line that had none, or under a new section at the end).
bool sotocouachave(const std::string& antes, const std::string& depois, const std::string& chave) {
  const std::string valor = dosvox::entrada;
  for (std::size_t e = depois.find(valor); e != std::string::npos; e = depois.find(valor, e + 1)) {
    const std::string frente = depois.substr(0, e);
    const std::string tras = depois.substr(e + valor.size());

    // In place: the key's old, empty value gave way to the entry on the same line.
    if (termina(frente, "=") && antes.size() >= frente.size() + tras.size() &&
        comeca(antes, frente) && termina(antes, tras)) {
      const std::string velho =
          antes.substr(frente.size(), antes.size() - frente.size() - tras.size());
      if (velho.find('\n') == std::string::npos && valorvazio(velho)) return true;
    }

    // In place: a line that held the key alone, without "=", which reads as an empty value.
    // Keys are found whatever their case, and the line keeps the key as it was written.
    if (terminasemcaixa(frente, chave + "=")) {
      const std::string chavesem = frente.substr(0, frente.size() - 1);
      if (antes.size() >= chavesem.size() + tras.size() && comeca(antes, chavesem) &&
          termina(antes, tras)) {
        const std::string velho =
            antes.substr(chavesem.size(), antes.size() - chavesem.size() - tras.size());
        if (velho.find_first_of("\r\n=") == std::string::npos && valorvazio(velho)) return true;
      }
    }

    // A new line of its own.
    const std::string inicio = chave + "=";
    if (e < inicio.size() || depois.compare(e - inicio.size(), inicio.size(), inicio) != 0)
      continue;
    std::size_t a = e - inicio.size();
    if (a > 0 && !fimdelinha(depois[a - 1])) continue;  // it must start a line
    // A file whose lines end in lone CRs gets its new lines ended the same way.
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
      if (tras.compare(0, eol.size(), eol) != 0) continue;
      const std::string resto = tras.substr(eol.size());
      const std::string antesdela = depois.substr(0, a);
      if (antesdela + resto == antes) return true;
      if (!resto.empty() || !termina(antesdela, eol)) continue;
      // At the very end, after a last line that had no line ending.
      const std::string semfim = antesdela.substr(0, antesdela.size() - eol.size());
      if (semfim == antes && !antes.empty() && !fimdelinha(antes.back())) return true;
      // Under a new section at the very end, after a line ending of its own when the last
      // line had none.
      const std::string secao = "[progjogos]" + eol;
      if (!termina(antesdela, secao)) continue;
      const std::string semsecao = antesdela.substr(0, antesdela.size() - secao.size());
      if (semsecao == antes && (antes.empty() || fimdelinha(antes.back()))) return true;
      if (termina(semsecao, eol) && semsecao.substr(0, semsecao.size() - eol.size()) == antes &&
          !antes.empty() && !fimdelinha(antes.back()))
        return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* pasta = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  arquivo = std::string(pasta) + "/fuzz_dosvox." + std::to_string(getpid()) + ".ini";
  std::atexit([] { std::remove(arquivo.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  grava(dados, tamanho);
  const std::string antes(reinterpret_cast<const char*>(dados), tamanho);
  bool avisou = false;
  const auto aviso = [&avisou](const std::string&) { avisou = true; };

  std::string chave;
  const auto r = dosvox::registra(arquivo, aviso, &chave);
  const std::string depois = le();
  switch (r) {
    case dosvox::resultado::semarquivo:
    case dosvox::resultado::falhou:
      falha("the menu file is there and writable, yet nothing was written");
    case dosvox::resultado::jaregistrado:
      if (depois != antes) falha("the entry was already there, yet the file changed");
      return 0;
    case dosvox::resultado::escrito:
      break;
  }
  if (avisou || !comeca(chave, "jogo")) falha("written, yet a warning or a key not jogoN");
  if (!sotocouachave(antes, depois, chave))
    falha("bytes outside the written entry changed, or the entry is not a line of its own");
  if (dosvox::levalor(depois, "progjogos", chave) != std::string(dosvox::entrada))
    falha("the written entry does not read back under its key");

  // The next start finds the entry and leaves the file alone.
  std::string outra;
  if (dosvox::registra(arquivo, aviso, &outra) != dosvox::resultado::jaregistrado)
    falha("a second start does not find the entry it wrote");
  if (le() != depois) falha("a second start changed the file");
  return 0;
}
