#pragma once
// The way to a table of people from the selection window: create a table or join one by its
// code (or come back to the one left), the waiting room that says who sits where, the match in
// the game window, and back to the waiting room after it.
// Thread rule: UI thread only. Nothing waits on the network; the match's modal loop is started
// from a timer, never inside the socket's own signal, so its messages keep coming.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "cliente.h"

class QKeyEvent;
class QLineEdit;
class QSettings;
class TForm1;
class tlista;

class tsala : public QObject {
  Q_OBJECT
 public:
  // servidor: the server's address; ajustes: the settings file that keeps the ticket for a
  // later start (empty: the user's own settings).
  tsala(TForm1* f, const std::string& servidor, const std::string& ajustes);
  ~tsala() override;

  // "jogar com pessoas" was chosen: create, join, or come back.
  void abre();
  // The number of players for a table being created, and the player's name.
  void quantos(int jogadores, bool duplas);
  void nome(const std::string& n);
  // Back to the first question: the table left for good, or never reached.
  void larga();
  // Hides what is the table's; the first question is being asked again.
  void esconde();
  // Esc in the count or name question of a table of people: back to the table's question.
  void volta();

  rede::cliente& cliente() { return c_; }
  bool criando() const { return criando_; }
  bool nojogo() const { return passo_ == passo::jogo; }
  tlista* lstmesa;
  QLineEdit* edtcodigo;

 protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  enum class passo { fora, menu, codigo, quantos, nome, ligando, espera, arruma, jogo };

  void pergunta(const QString& rotulo, const std::vector<std::string>& clipes, QWidget* foco);
  void menu();
  void pedecodigo();
  void mensagem(const QJsonObject& m);
  void sentado(const QJsonObject& m);
  void lugares(const QJsonObject& m);
  void erro(const QJsonObject& m);
  void espera(bool novamente);
  // meuantes: this seat before the change, so the focus can follow the player to a new one.
  void preencheespera(int meuantes = 0);
  void perguntaarruma();
  void selecionaacao(int a);
  void voltadaconta();
  std::vector<std::string> mudancas(const QJsonObject& antes, const QJsonObject& agora) const;
  std::vector<std::string> clipesjogadores(int jogadores, bool duplas) const;
  void partida(const QJsonObject& m);
  void escolhe();
  bool teclalista(QKeyEvent* k);
  bool teclacodigo(QKeyEvent* k);
  void digitou(const QString& antes, const QString& agora);
  void liga();
  void guardabilhete();
  void esquecebilhete();
  std::vector<std::string> clipescodigo() const;
  std::vector<std::string> clipeslugar(const QJsonObject& a) const;
  std::vector<std::string> clipesdupla(int assento) const;

  TForm1* f_;
  rede::cliente c_;
  QString servidor_;
  std::unique_ptr<QSettings> ajustes_;
  passo passo_ = passo::fora;
  bool criando_ = false;
  bool voltando_ = false;
  int jogadores_ = 4;
  bool duplas_ = false;
  QString nome_, codigo_;
  QJsonObject lugares_;
  QJsonObject pendente_;  // a match's state that came before the seats
  bool ouviulugares_ = false;
  int meuassento_ = 0;  // this seat as the last `lugares` found it
  QString textocodigo_;  // the code as typed so far
};
