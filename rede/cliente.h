#pragma once
// The game's side of a table of people: one connection to zumbar-servidor, kept up by itself.
// Thread rule: UI thread (any one thread with an event loop); nothing here ever waits, every
// answer comes back as a signal.

#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <vector>

#include "transporte.h"

namespace rede {

class cliente : public QObject {
  Q_OBJECT
 public:
  // How soon a lost connection is tried again, doubling from primeira to maxima, a quarter at
  // random on top so that a table's players do not all come back at the same instant; how long
  // an attempt may take; how often a quiet connection is checked with a ping (a connection
  // that answers nothing for three of them is given up as lost).
  struct ritmo {
    int primeira = 250;
    int maxima = 8000;
    int prazo = 10000;
    int ping = 5000;
  };

  explicit cliente(QObject* parent = nullptr);
  ~cliente() override;

  void defineritmo(const ritmo& r) { ritmo_ = r; }
  // For wss://: the certificates to trust, when not the system's.
  void definetls(const QSslConfiguration& c) { tls_ = c; }

  // Connects to url (ws:// or wss://) and says hello, and keeps connecting until desliga().
  void liga(const QUrl& url);
  // Closes for good and tries no more. The seat stays the player's at the server (a seated
  // player is played by the computer) until sai() or the table closes.
  void desliga();
  // Connected, and the server has answered the hello.
  bool pronto() const { return pronto_; }
  bool ligando() const { return ativo_; }

  // The client messages. Each returns the id it carries, which the server copies into its
  // answer or error. Before the server has answered the hello they wait for it; a move made
  // while a lost connection is being brought back is dropped (-1): the table will have moved
  // on by then, and the full state that follows the return says where it stands.
  int cria(const QString& nome, int jogadores, bool duplas = false);
  int entra(const QString& codigo, const QString& nome, int assento = 0);
  int volta(const QString& codigo, const QString& bilhete);
  int arruma(int jogadores, bool duplas = false, const QStringList& computadores = {});
  // Moves to a free seat before the match; the server answers with a new `sentado`.
  int muda(int assento);
  int comeca();
  int joga(const QString& pedra, int ponta, qint64 lance);
  int passa(qint64 lance);
  int estado();
  int sai();
  // Any client message, as the game window writes its moves; an id is added when it has none.
  int envia(QJsonObject m);

  // The seat as the server last said it; empty or 0 at no table.
  QString codigo() const { return codigo_; }
  int assento() const { return assento_; }
  bool criador() const { return criador_; }
  // The revision of the protocol the server said it speaks (1 when it did not say).
  int revisao() const { return revisao_; }
  bool sentado() const { return !bilhete_.isEmpty(); }
  // The ticket that takes the seat back. A secret: it is never written to a log or shown.
  QString bilhete() const { return bilhete_; }

 signals:
  // Every message of the server, in the order it came (its hello included).
  void mensagem(const QJsonObject& m);
  // The server answered a hello: the first connection, and again after every return.
  void conectado();
  // A connection that was up is lost; attempts to bring it back go on by themselves.
  void caiu();
  // The connection is back after caiu; with a seat, `volta` has gone out first.
  void voltou();
  // An attempt to connect failed (no server there, refused, a bad certificate); more follow.
  void falhou(const QString& motivo);
  // The server closed the connection on purpose (the seat was taken by another connection,
  // this client broke a limit, the version is not spoken, idle at no table): no more attempts.
  void encerrada(const QString& motivo);

 private:
  void tenta();
  void abriu(transporte* s);
  void perdida(transporte* s);
  void chegou(transporte* s, const QString& texto);
  void vigia();
  void reagenda();
  int manda(QJsonObject m);
  void escreve(const QJsonObject& m);

  transporte* s_ = nullptr;  // a new one for every attempt, so nothing of the last one lingers
  QTimer tentativa_;         // the next attempt
  QTimer prazo_;             // an attempt that takes too long
  QTimer ping_;
  ritmo ritmo_;
  std::optional<QSslConfiguration> tls_;
  QUrl url_;
  bool ativo_ = false;   // liga() until desliga()
  bool pronto_ = false;  // the server answered this connection's hello
  bool aberta_ = false;  // this connection got as far as the WebSocket handshake
  bool caido_ = false;   // caiu was said and voltou not yet
  int atraso_ = 0;
  int proximoid_ = 1;
  qint64 ultimavida_ = 0;          // ms since the epoch of the last sign of life
  std::vector<QJsonObject> fila_;  // waiting for the hello's answer
  QString codigo_, bilhete_;
  int assento_ = 0;
  bool criador_ = false;
  int revisao_ = 1;
};

}  // namespace rede
