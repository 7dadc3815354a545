/*
 * Turns the bytes of a client's message into a checked request, and writes requests and error
 * replies back as JSON. The function le checks size, JSON form, id and type in that order, then
 * hands the object to the reader that leitorde picks for the type. Readers share small helpers for
 * names, codes, table settings and move numbers, and stop at the first bad field, so one refusal
 * carries one reason. The request is stored in the result only after its reader succeeds, so a
 * refused message leaves p empty.
 */
#include "protocolo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace protocolo {

namespace {

struct tipodenome {
  const char* nome;
  tipo t;
};
// Searched in both directions: le goes from text to tipo, nome from tipo to text. A new type needs
// an entry here as well as a case in leitorde and in escreve.
constexpr tipodenome tipos[] = {
    {"ola", tipo::ola},       {"cria", tipo::cria},     {"entra", tipo::entra},
    {"volta", tipo::volta},   {"arruma", tipo::arruma}, {"comeca", tipo::comeca},
    {"joga", tipo::joga},     {"passa", tipo::passa},   {"estado", tipo::estado},
    {"sai", tipo::sai},       {"muda", tipo::muda},
};

erro falta(const char* campo) {
  return {"campo", QStringLiteral("the field \"%1\" is missing").arg(QLatin1String(campo))};
}

erro errado(const char* campo, const char* como) {
  return {"campo", QStringLiteral("the field \"%1\" must be %2")
                       .arg(QLatin1String(campo), QLatin1String(como))};
}

// A whole number in [menor, maior]; JSON has only doubles, so 3.5 or 1e300 are refused here.
std::optional<qint64> inteiro(const QJsonValue& v, qint64 menor, qint64 maior) {
  // A number sent as a string, such as "3", stops here; nothing is converted.
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
  // The range test has to precede the cast, because converting a double that does not fit in
  // qint64 is undefined behaviour.
  if (d < static_cast<double>(menor) || d > static_cast<double>(maior)) return std::nullopt;
  return static_cast<qint64>(d);
}

// Compares with the characters 0 to 9 directly, so digits of other scripts, which QChar::isDigit
// would accept, are refused.
bool sodigitos(const QString& s, int tamanho) {
  if (s.size() != tamanho) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Capital A to F are refused, so a ticket has a single spelling.
bool hexminusculo(const QString& s, int tamanho) {
  if (s.size() != tamanho) return false;
  for (QChar c : s)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

// Each reader below fills its fields of p from o, or returns why it cannot.
using leitor = std::optional<erro> (*)(const QJsonObject& o, pedido& p);

// A missing name gives the code "campo", while a wrong one gives "nome" and lists the accepted
// names. The comparison is case-sensitive: "Bambu" is refused.
std::optional<erro> lenome(const QJsonObject& o, pedido& p) {
  const QJsonValue v = o.value(QLatin1String("nome"));
  if (v.isUndefined()) return falta("nome");
  if (!v.isString() || !nomes().contains(v.toString()))
    return erro{"nome", QStringLiteral("the name must be one of: %1").arg(nomes().join(u' '))};
  p.nome = v.toString();
  return std::nullopt;
}

// The code stays a string so that leading zeros survive: "01234" is valid, the number 1234 is not.
std::optional<erro> lecodigo(const QJsonObject& o, pedido& p) {
  const QJsonValue v = o.value(QLatin1String("codigo"));
  if (v.isUndefined()) return falta("codigo");
  if (!v.isString() || !sodigitos(v.toString(), 5)) return errado("codigo", "five digits");
  p.codigo = v.toString();
  return std::nullopt;
}

// Shared by cria and arruma. With obrigatorio false a missing player count keeps the default of 4;
// duplas may be left out in both cases and then stays false.
std::optional<erro> lemesa(const QJsonObject& o, pedido& p, bool obrigatorio) {
  const QJsonValue j = o.value(QLatin1String("jogadores"));
  if (j.isUndefined()) {
    if (obrigatorio) return falta("jogadores");
  } else {
    const auto n = inteiro(j, 2, 4);
    if (!n) return errado("jogadores", "2, 3 or 4");
    p.jogadores = static_cast<int>(*n);
  }
  const QJsonValue d = o.value(QLatin1String("duplas"));
  if (!d.isUndefined()) {
    if (!d.isBool()) return errado("duplas", "true or false");
    p.duplas = d.toBool();
  }
  // Tested after both fields are settled, because they depend on each other: 3 players with duplas
  // true is refused, while a cria with duplas true and no count passes as 4 players.
  if (p.duplas && p.jogadores != 4)
    return erro{"duplas", QStringLiteral("pairs are played by four players")};
  return std::nullopt;
}

std::optional<erro> lelance(const QJsonObject& o, pedido& p) {
  const QJsonValue v = o.value(QLatin1String("lance"));
  if (v.isUndefined()) return falta("lance");
  const auto n = inteiro(v, 0, 1'000'000'000);
  if (!n) return errado("lance", "a whole number, 0 or more");
  p.lance = *n;
  return std::nullopt;
}

std::optional<erro> nada(const QJsonObject&, pedido&) { return std::nullopt; }

// The number is only read and bounded here; it is not compared with the constant versao.
std::optional<erro> leola(const QJsonObject& o, pedido& p) {
  const QJsonValue v = o.value(QLatin1String("versao"));
  if (v.isUndefined()) return falta("versao");
  const auto n = inteiro(v, 0, 1'000'000);
  if (!n) return errado("versao", "a whole number");
  p.versao = static_cast<int>(*n);
  return std::nullopt;
}

std::optional<erro> lecria(const QJsonObject& o, pedido& p) {
  if (auto e = lenome(o, p)) return e;
  return lemesa(o, p, false);
}

std::optional<erro> leentra(const QJsonObject& o, pedido& p) {
  if (auto e = lecodigo(o, p)) return e;
  if (auto e = lenome(o, p)) return e;
  const QJsonValue a = o.value(QLatin1String("assento"));
  if (!a.isUndefined()) {
    // Zero is accepted and means the same as leaving the field out: any seat will do.
    const auto n = inteiro(a, 0, 4);
    if (!n) return errado("assento", "a seat from 1 to 4, or 0 for any");
    p.assento = static_cast<int>(*n);
  }
  return std::nullopt;
}

// Unlike in entra, the seat is required and 0 is refused, since a move needs a definite
// destination.
std::optional<erro> lemuda(const QJsonObject& o, pedido& p) {
  const QJsonValue a = o.value(QLatin1String("assento"));
  if (a.isUndefined()) return falta("assento");
  const auto n = inteiro(a, 1, 4);
  if (!n) return errado("assento", "a seat from 1 to 4");
  p.assento = static_cast<int>(*n);
  return std::nullopt;
}

std::optional<erro> levolta(const QJsonObject& o, pedido& p) {
  if (auto e = lecodigo(o, p)) return e;
  const QJsonValue v = o.value(QLatin1String("bilhete"));
  if (v.isUndefined()) return falta("bilhete");
  // Only the form is checked, 32 lowercase hexadecimal digits; whether a seat holds this ticket is
  // not decided here.
  if (!v.isString() || !hexminusculo(v.toString(), 32))
    return errado("bilhete", "the ticket given when the seat was taken");
  p.bilhete = v.toString();
  return std::nullopt;
}

std::optional<erro> learruma(const QJsonObject& o, pedido& p) {
  if (auto e = lemesa(o, p, true)) return e;
  const QJsonValue v = o.value(QLatin1String("computadores"));
  if (v.isUndefined()) return std::nullopt;
  const char* como = "a list of at most three different roster names";
  if (!v.isArray() || v.toArray().size() > 3) return errado("computadores", como);
  for (const QJsonValue& n : v.toArray()) {
    // Checking against the names already appended catches repeats: in ["bambu","bambu"] the second
    // one is refused.
    if (!n.isString() || !nomes().contains(n.toString()) ||
        p.computadores.contains(n.toString()))
      return errado("computadores", como);
    p.computadores.append(n.toString());
  }
  return std::nullopt;
}

std::optional<erro> lejoga(const QJsonObject& o, pedido& p) {
  const QJsonValue v = o.value(QLatin1String("pedra"));
  if (v.isUndefined()) return falta("pedra");
  // A value that is not a string and a string that is not a tile both end as an empty t, so they
  // get the same error.
  const auto t = v.isString() ? lepedra(v.toString()) : std::nullopt;
  if (!t) return errado("pedra", "a tile written as two values 0 to 6, such as \"3-5\"");
  p.p = *t;
  const QJsonValue a = o.value(QLatin1String("ponta"));
  if (!a.isUndefined()) {
    // An explicit 0 passes and equals the default, leaving partida::joga to refuse a tile that
    // fits two different ends.
    const auto n = inteiro(a, 0, 2);
    if (!n) return errado("ponta", "1 or 2");
    p.ponta = static_cast<int>(*n);
  }
  return lelance(o, p);
}

leitor leitorde(tipo t) {
  switch (t) {
    case tipo::ola: return leola;
    case tipo::cria: return lecria;
    case tipo::entra: return leentra;
    case tipo::volta: return levolta;
    case tipo::arruma: return learruma;
    case tipo::joga: return lejoga;
    case tipo::passa: return lelance;
    case tipo::muda: return lemuda;
    case tipo::comeca:
    case tipo::estado:
    case tipo::sai: return nada;
  }
  return nada;
}

}  // namespace

QString escreve(pedra p) { return QStringLiteral("%1-%2").arg(p.a).arg(p.b); }

// Accepts either order and returns the smaller value first, so "5-3" becomes {3, 5}. The length is
// checked before indexing, and a character below '0' gives a negative number that the range test
// rejects.
std::optional<pedra> lepedra(const QString& texto) {
  if (texto.size() != 3 || texto[1] != u'-') return std::nullopt;
  const int a = texto[0].unicode() - u'0';
  const int b = texto[2].unicode() - u'0';
  if (a < 0 || a > 6 || b < 0 || b > 6) return std::nullopt;
  return a <= b ? pedra{a, b} : pedra{b, a};
}

QString nome(tipo t) {
  for (const tipodenome& n : tipos)
    if (n.t == t) return QLatin1String(n.nome);
  return {};
}

lido le(const QByteArray& mensagem, qsizetype limite) {
  lido r;
  // Size comes first, so an oversized message is refused without being parsed.
  if (mensagem.size() > limite) {
    r.e = {"grande", QStringLiteral("a message may be at most %1 bytes").arg(limite)};
    return r;
  }
  QJsonParseError pe{};
  const QJsonDocument doc = QJsonDocument::fromJson(mensagem, &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
    r.e = {"json", QStringLiteral("a message must be one JSON object")};
    return r;
  }
  const QJsonObject o = doc.object();
  // The id is read before the type and the other fields so that a later refusal can still carry
  // it. A bad id is itself an error and leaves r.id empty.
  const QJsonValue id = o.value(QLatin1String("id"));
  if (!id.isUndefined()) {
    r.id = inteiro(id, 0, 2'147'483'647);
    if (!r.id) {
      r.e = errado("id", "a whole number from 0 to 2147483647");
      return r;
    }
  }
  const QJsonValue t = o.value(QLatin1String("tipo"));
  if (t.isUndefined()) {
    r.e = falta("tipo");
    return r;
  }
  const tipodenome* achado = nullptr;
  for (const tipodenome& n : tipos)
    if (t.isString() && t.toString() == QLatin1String(n.nome)) achado = &n;
  if (!achado) {
    r.e = {"tipo", QStringLiteral("unknown message type")};
    return r;
  }
  pedido p;
  p.t = achado->t;
  p.id = r.id;
  if (auto e = leitorde(p.t)(o, p)) {
    r.e = *e;
    return r;
  }
  r.p = p;
  return r;
}

QByteArray escreve(const pedido& p) {
  QJsonObject o;
  o.insert(QLatin1String("tipo"), nome(p.t));
  // JSON numbers are doubles; the ids that le accepts, up to 2147483647, are represented exactly.
  if (p.id) o.insert(QLatin1String("id"), static_cast<double>(*p.id));
  switch (p.t) {
    case tipo::ola: o.insert(QLatin1String("versao"), p.versao); break;
    case tipo::cria:
    case tipo::arruma:
      if (p.t == tipo::cria) o.insert(QLatin1String("nome"), p.nome);
      o.insert(QLatin1String("jogadores"), p.jogadores);
      o.insert(QLatin1String("duplas"), p.duplas);
      if (!p.computadores.isEmpty())
        o.insert(QLatin1String("computadores"), QJsonArray::fromStringList(p.computadores));
      break;
    case tipo::entra:
      o.insert(QLatin1String("codigo"), p.codigo);
      o.insert(QLatin1String("nome"), p.nome);
      // Zero is left out because leentra fills in the same value when the field is absent; ponta
      // in joga follows the same rule.
      if (p.assento) o.insert(QLatin1String("assento"), p.assento);
      break;
    case tipo::volta:
      o.insert(QLatin1String("codigo"), p.codigo);
      o.insert(QLatin1String("bilhete"), p.bilhete);
      break;
    case tipo::joga:
      o.insert(QLatin1String("pedra"), escreve(p.p));
      if (p.ponta) o.insert(QLatin1String("ponta"), p.ponta);
      o.insert(QLatin1String("lance"), static_cast<double>(p.lance));
      break;
    case tipo::passa: o.insert(QLatin1String("lance"), static_cast<double>(p.lance)); break;
    case tipo::muda: o.insert(QLatin1String("assento"), p.assento); break;
    case tipo::comeca:
    case tipo::estado:
    case tipo::sai: break;
  }
  return texto(o);
}

QByteArray texto(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QJsonObject mensagemerro(const erro& e, const QString& pedido, std::optional<qint64> id) {
  QJsonObject o{{QLatin1String("tipo"), QLatin1String("erro")},
                {QLatin1String("erro"), e.codigo},
                {QLatin1String("motivo"), e.motivo}};
  // The request's type and id are added only when known, for instance not for a message that was
  // not valid JSON.
  if (!pedido.isEmpty()) o.insert(QLatin1String("pedido"), pedido);
  if (id) o.insert(QLatin1String("id"), static_cast<double>(*id));
  return o;
}

const QStringList& nomes() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const QStringList lista{"bambu",  "dardo", "espora", "faisca", "gaviao",
                                 "jabuti", "lontra", "marreco", "nevoa", "pipoca",
                                 "quati",  "tucano", "vagalume"};
  return lista;
}

}  // namespace protocolo
