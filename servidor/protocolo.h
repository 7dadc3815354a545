#pragma once
// The messages between the game server and its clients: one JSON object per WebSocket text
// message. The reader turns a client's bytes into a request or into the reason it was refused;
// it never throws and accepts nothing it has not checked field by field, so the server can
// trust every request it acts on. docs/protocolo.md describes each message and field.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace protocolo {

inline constexpr int versao = 1;
// Additions within a version that older clients may ignore; the server's ola names the one it
// speaks. 2: `muda`, a seat changed for a free one before the match.
inline constexpr int revisao = 2;

// A tile as two pip values, the smaller first, so one tile has one spelling ("3-5").
struct pedra {
  int a = 0;
  int b = 0;
  bool operator==(const pedra&) const = default;
};
QString escreve(pedra p);
std::optional<pedra> lepedra(const QString& texto);

enum class tipo { ola, cria, entra, volta, arruma, comeca, joga, passa, estado, sai, muda };
QString nome(tipo t);

// A client's request, every field checked. Fields a type does not use keep their defaults.
struct pedido {
  tipo t = tipo::ola;
  std::optional<qint64> id;  // echoed in the answer, so a client can match them
  int versao = 0;            // ola
  QString nome;              // cria, entra: a roster name, lower case
  QString codigo;            // entra, volta: the table's code
  QString bilhete;           // volta: the seat's ticket
  int jogadores = 4;         // cria, arruma: 2, 3 or 4
  bool duplas = false;       // cria, arruma: four players in two pairs
  QStringList computadores;  // arruma: roster names for the seats nobody takes
  int assento = 0;           // entra: the seat wanted, 0 for any; muda: the seat to move to
  pedra p;                   // joga
  int ponta = 0;             // joga: 1 or 2, 0 to let the server choose when only one fits
  qint64 lance = -1;         // joga, passa: the last move the client has seen
  bool operator==(const pedido&) const = default;
};

// A refusal: a fixed code a client can turn into a sentence, and a reason in words.
struct erro {
  QString codigo;
  QString motivo;
};

struct lido {
  std::optional<pedido> p;
  erro e;  // when p is empty
  std::optional<qint64> id;  // the request's id when it could be read, even if refused
};

// Reads one message. limite is the largest message accepted, in bytes.
lido le(const QByteArray& mensagem, qsizetype limite);

// Writes a request as a client sends it; le(escreve(p)) gives p back.
QByteArray escreve(const pedido& p);

// The JSON text of a server message, compact.
QByteArray texto(const QJsonObject& o);
QJsonObject mensagemerro(const erro& e, const QString& pedido, std::optional<qint64> id);

// The thirteen names a player or a computer can sit under; each has a recording.
const QStringList& nomes();

}  // namespace protocolo
