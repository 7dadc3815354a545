#pragma once
// The desktop's speech service (speech-dispatcher), spoken to in its own text protocol over its
// Unix socket, on the event loop: nothing here ever waits for it. Every command's reply, the
// opening and every sentence's end are awaited within a bound; a service that closes the socket,
// or lets a bound pass, is lost: that is said once on stderr, the sentences in flight are lost to
// whoever sent them, and the service is tried again every few seconds until it answers.
// Thread rule: UI thread only; its socket and timer run on the event loop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "leitortela.h"

class QLocalSocket;
class QTimer;

namespace mplib {

class servicofala : public QObject {
  Q_OBJECT
 public:
  // programa: the name on stderr and in the client name the service shows.
  explicit servicofala(QString programa, limitesfala l = {});
  ~servicofala() override;

  // Where the service listens: SPEECHD_ADDRESS's unix_socket:PATH, or else the user's runtime
  // folder. Empty for an address this client cannot use.
  static QString endereco();

  // The speech rate to ask for, read again at each connection (the player may change it).
  void defineritmo(std::function<std::optional<int>()> ritmo);

  // True while a sentence can go to the service: it is connected, or being reached for the first
  // time (the sentence then waits for the connection). The first call starts the connection.
  bool disponivel();

  // Queues a sentence for the service; its number. A sentence is sent only after the one before
  // it was taken.
  unsigned long diz(const QString& frase);
  enum class situacao { falando, dita, perdida };
  situacao comoesta(unsigned long n) const;
  // Cancels the sentence at the service (or keeps it from being sent), before any sentence
  // queued after it is sent.
  void cancela(unsigned long n);

 private:
  enum class estado { nunca, abrindo, pronta, perdida };
  struct comando {
    enum tipo { ajuste, fala, texto, cancelamento, pulso } t;
    QByteArray linha;
    unsigned long frase = 0;
  };
  struct frase {
    long msg = -1;
    situacao s = situacao::falando;
    int letras = 0;
    std::chrono::steady_clock::time_point prazo{};  // set once the service has it
  };

  void conecta();
  // Drops the socket and whatever was queued for it; nothing of it is heard from again.
  void largasocket();
  void abresocket(const QString& caminho);
  // ausente: nothing listens at the address (the connection was refused).
  void perde(const char* motivo, bool ausente = false);
  void escreve();
  void chegou();
  void bloco(const std::vector<QByteArray>& linhas);
  void evento(int codigo, const std::vector<QByteArray>& linhas);
  void confere();
  void ligarelogio();
  std::chrono::steady_clock::time_point prazode(const frase& f) const;

  QString programa_;
  limitesfala l_;
  std::function<std::optional<int>()> ritmo_;
  estado e_ = estado::nunca;
  bool primeira_ = false;  // the connection being made is the first
  QLocalSocket* s_ = nullptr;
  QString esperado_;           // the socket of a service just started, not there yet
  unsigned long geracao_ = 0;  // of the socket: signals of an old one are ignored
  std::unique_ptr<QTimer> relogio_;
  std::deque<comando> fila_;
  bool esperando_ = false;  // the front of fila_ was written and awaits its reply
  std::chrono::steady_clock::time_point escrito_{};
  std::chrono::steady_clock::time_point abriu_{};
  std::chrono::steady_clock::time_point tentar_{};
  std::chrono::milliseconds espera_{};
  QByteArray entrada_;
  std::vector<QByteArray> linhas_;
  std::map<unsigned long, frase> frases_;
  unsigned long numero_ = 0;
  bool avisado_ = false;  // a loss was said, and no sentence has ended at the service since
};

}  // namespace mplib
