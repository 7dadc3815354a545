#pragma once
// A client of the game server for tests: a real WebSocket on the loopback that keeps every
// message it receives, and, as a scripted person, can play its seat by itself. Qt's WebSocket
// where the game's client has it; our own transport where the game's client goes over that
// (the Windows edition, which has no Qt WebSockets).

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <optional>
#include <vector>

#ifdef ZUMBAR_SOQUETE_PROPRIO
#include "soquete.h"
#else
#include <QWebSocket>
#endif

namespace teste {

// The application the event loop needs, made once.
void aplicacao();

// Runs the event loop until pronto() or ms pass; true when pronto(). It sleeps between events
// (a tick wakes it to look at the clock), so a waiting test leaves the machine to the others.
template <typename F>
bool ate(F pronto, int ms = 10000) {
  QDeadlineTimer prazo(ms);
  QTimer tique;
  tique.start(20);
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

class cliente : public QObject {
  Q_OBJECT
 public:
#ifdef ZUMBAR_SOQUETE_PROPRIO
  using ligacao = rede::soquete;
#else
  using ligacao = QWebSocket;
#endif

  explicit cliente(QObject* parent = nullptr);
  ~cliente() override;

  bool liga(const QUrl& url, std::optional<QSslConfiguration> tls = std::nullopt, int ms = 5000);
  void manda(const QJsonObject& o);
  void mandatexto(const QString& t);
  void fecha();
  bool ligado() const;

  // Waits for the next message of that type after the last one waited for; empty on timeout.
  QJsonObject espera(const QString& tipo, int ms = 5000);
  // Every message received of that type so far.
  std::vector<QJsonObject> todas(const QString& tipo) const;

  // Says hello and creates or joins a table; returns the `sentado`.
  QJsonObject ola();
  QJsonObject cria(const QString& nome, int jogadores, bool duplas = false);
  QJsonObject entra(const QString& codigo, const QString& nome);

  // Plays by itself whenever it is its seat's turn: the first tile that fits, on end 1 when it
  // fits both; a pass only when nothing fits.
  bool automatico = false;
  int pausa = 0;  // ms it waits before each move it makes by itself

  // Makes one move now if it is this seat's turn, as automatico would.
  void jogaum();

  std::vector<QJsonObject> recebidas;
  QByteArray bruto;  // every byte of every text message, in order
  QStringList mao;
  int assento = 0;
  qint64 lance = 0;
  int vez = 0;
  int pontas[2] = {-1, -1};
  QString codigo, bilhete;
  bool acabou = false;
  int erros = 0;
  ligacao s;

 private:
  void chegou(const QString& t);
  void talvezjogue();
  size_t cursor_ = 0;
};

// A tile as "a-b" with the smaller value first.
QString normal(const QString& pedra);

}  // namespace teste
