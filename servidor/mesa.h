#pragma once
// A table of the server: its seats, who sits where, and its match. It knows nothing of the
// network: it answers requests of a seat and hands every message for a seat to envia, which the
// server routes to that seat's connection (or drops when the seat has none).

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "partida.h"
#include "protocolo.h"

namespace servidor {

enum class quem { livre, pessoa, computador };

struct lugar {
  quem q = quem::livre;
  QString nome;
  QString bilhete;        // a person's ticket; empty for the others
  quint64 conexao = 0;    // the person's connection, 0 when away
  bool saiu = false;      // left for good: the computer plays it to the end of the match
};

class mesa {
 public:
  using envio = std::function<void(quint64 conexao, const QString& mensagem)>;

  mesa(QString codigo, int jogadores, bool duplas, envio envia, quint64 semente);

  const QString& codigo() const { return codigo_; }

  // Seats a person; returns the seat or an error. The first seated person is the creator.
  struct sentou {
    int assento = 0;
    protocolo::erro e;
  };
  // id is the request's, copied into the `sentado` that answers it.
  sentou senta(const QString& nome, int assento, quint64 conexao,
               std::optional<qint64> id = std::nullopt);
  sentou volta(const QString& bilhete, quint64 conexao, quint64* antiga,
               std::optional<qint64> id = std::nullopt);

  // A request of the person at assento; the answer (or an error) goes out through envia.
  void pede(int assento, const protocolo::pedido& p);
  // The seat's connection is gone: the computer plays for it until it comes back.
  void desligou(int assento);

  bool alguemligado() const;
  int pessoas() const;
  const lugar& assento(int a) const { return lugares_[static_cast<size_t>(a - 1)]; }
  const partida* jogo() const { return partida_.get(); }
  qint64 lances() const { return lance_; }

 private:
  void responde(int assento, QJsonObject o, const protocolo::pedido& p);
  void recusa(int assento, const protocolo::erro& e, const protocolo::pedido& p);
  void manda(int assento, const QJsonObject& o);
  void atodos(const QJsonObject& o);
  void atodos(const QString& texto);
  void mandalugares();
  void mandaestado(int assento, std::optional<qint64> id);
  QJsonObject estadode(int assento) const;

  void arruma(int assento, const protocolo::pedido& p);
  void comeca(int assento, const protocolo::pedido& p);
  void joga(int assento, const protocolo::pedido& p);
  void sai(int assento, const protocolo::pedido& p);
  void muda(int assento, const protocolo::pedido& p);
  void trocalugar(int de, int para);
  void mandasentado(int assento, std::optional<qint64> id = std::nullopt);
  bool livre(int assento) const;

  void novarodada();
  void publica(int assento, const jogada& j, bool computador);
  void anda();
  bool pelocomputador(int assento) const;
  QString fase() const;

  QString codigo_;
  int jogadores_;
  bool duplas_;
  envio envia_;
  quint64 semente_;
  std::array<lugar, 4> lugares_;
  QStringList computadores_;
  int criador_ = 0;
  std::unique_ptr<partida> partida_;
  qint64 lance_ = 0;
  bool andando_ = false;
  bool anunciada_ = false;  // the end of the current round has been sent
  bool terminada_ = false;  // the end of the match has been sent
};

// A ticket: 128 bits from the system's generator, as 32 hexadecimal digits.
QString novobilhete();
// Compares two tickets in a time that does not depend on where they differ.
bool mesmobilhete(const QString& a, const QString& b);

}  // namespace servidor
