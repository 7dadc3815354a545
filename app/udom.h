#pragma once
// The selection window: how many players and which roster names, then the match, then again.
// Thread rule: UI thread only; its handlers queue their clips and return, except the hand-over,
// which runs the game window's modal loop inside the key handler that took the last name.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "edicao.h"
#include "musica.h"

class QKeyEvent;
class QLabel;
class Tfrmjogo;
class tguarda;
class tlista;
class tsala;

// What the selection window needs from the world; tests replace any of it.
struct ambiente {
  std::string dosvoxini;                          // the DOSVOX menu file; empty: none
  std::function<void(const std::string&)> avisa;  // a message box by default
  std::function<void()> encerra;                  // ends the event loop with code 0 by default
  std::unique_ptr<musica::tocador> mmp2;          // the earlier edition's music; SDL by default
  std::string arquivomusica = musica::tema;
  // Tables of people: the server's address (ws:// or wss://); empty, the first question offers
  // none. ajustes is the settings file that keeps a seat's ticket for a later start (empty: the
  // player's own settings).
  std::string servidor;
  std::string ajustes;
};
ambiente ambientepadrao();

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  TForm1(edicao e, ambiente amb);
  ~TForm1() override;

  QLabel* label1;
  tlista* lstnum;
  tlista* lstjog;

  // The selection state: the number of players and the names in slots 1..4, by seat.
  struct {
    int jogadores = 0;
    std::array<std::string, 5> nome;  // slot 0 unused
    // Four in pairs, seats 1 and 3 against 2 and 4: the partner is chosen second.
    bool duplas = false;
  } escolhidos;
  int contador = 0;
  int desvio = 0;

  // The prompts; the last, the partner's, is asked only in pairs.
  static const std::array<const char*, 6> textos;
  // The seat of the k-th name chosen, and the prompt asked after k names.
  int assento(int k) const;
  int pergunta(int k) const;

  void FormCreate();
  void FormActivate();
  // Says once on stderr when the working folder holds none of the game's recordings.
  void avisasemgravacoes();
  void FormCloseQuery();
  void registradosvox();
  void reinicia();
  void lstnumClick();
  void lstnumDblClick();
  void lstjogClick();
  void lstjogDblClick();

  edicao ed() const { return edicao_; }
  // Sizes label1 for its text: to the window's right edge, as many lines as the text needs.
  void ajustarotulo();

  // The game window; the program sets it right after creating it.
  Tfrmjogo* frmjogo = nullptr;

  // The way to a table of people; null when the game is built without it or has no server.
  tsala* sala() const { return sala_; }
  // The count list's answer that leads there, after the four of the local game.
  static constexpr int linhapessoas = 4;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void iniciapartida();
  void poerotulo(const QString& texto);
  int topolinha() const;
  void tocamusica();
  // The questions a table of people shares with the local game.
  void perguntaquantos();
  void perguntanome();
  // The game window was closed: the program ends.
  void fimdoprograma();
  bool voltadarede();
  friend class tsala;

  edicao edicao_;
  ambiente amb_;
  tguarda* guarda_;  // keys typed before a question began do not answer it
  // The first question of the dialogue has been queued: until then the lists take no key, so
  // that keys typed ahead of it never answer it.
  bool perguntou_ = false;
  bool ativada_ = false;
  bool encerrado_ = false;
  bool musicafalhou_ = false;
  tsala* sala_ = nullptr;
  bool rede_ = false;  // the count and the name are asked for a table of people
};
