// Fuzzes the server's message reader. Whatever a client sends, the reader must not crash or
// hang; a refusal carries one of the documented codes and a reason; and a request it accepts
// is one it can write back and read again as the same request, so nothing half-read gets
// through to a table.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "protocolo.h"

namespace {

[[noreturn]] void falha(const char* porque) {
  std::fprintf(stderr, "fuzz_protocolo: %s\n", porque);
  std::abort();
}

const char* const codigos[] = {"json", "grande", "tipo", "campo", "nome", "duplas"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const QByteArray m(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
  const protocolo::lido r = protocolo::le(m, 4096);
  if (!r.p) {
    bool conhecido = false;
    for (const char* c : codigos) conhecido |= r.e.codigo == QLatin1String(c);
    if (!conhecido) falha("a refusal with a code the protocol does not name");
    if (r.e.motivo.isEmpty()) falha("a refusal without a reason");
    return 0;
  }
  if (m.size() > 4096) falha("a message over the limit was read");
  const QByteArray escrito = protocolo::escreve(*r.p);
  const protocolo::lido outra = protocolo::le(escrito, 1 << 20);
  if (!outra.p) falha("a request read could not be read again once written");
  if (!(*outra.p == *r.p)) falha("a request written and read again changed");
  return 0;
}
