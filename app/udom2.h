#pragma once
// The game window: the table, the scoreboard button, the mute switch, the end-choice list and
// every key command of a match.
// Thread rule: UI thread only; a move runs inside the key handler and waits for the voice by
// re-entering the event loop, so any handler here may run inside another one's wait.

#include <QDialog>
#include <functional>

#include "edicao.h"

class QCheckBox;
class QJsonObject;
class QKeyEvent;
class QPushButton;
class QScrollArea;
class TForm2;
class TForm3;
class tguarda;
class tdomino;
class tlinhafala;
class tlista;
class tmesaremota;
class tpedradomino;

class Tfrmjogo : public QDialog {
  Q_OBJECT
 public:
  explicit Tfrmjogo(edicao e = edicao::zumbar, QWidget* owner = nullptr);
  ~Tfrmjogo() override;

  // The table, the buttons and the end-choice list lie on quadro (632 x 432), inside rolagem;
  // the status line linhafala lies under it, along the window's bottom edge.
  QScrollArea* rolagem;
  QWidget* quadro;
  tlinhafala* linhafala;
  tdomino* dom;
  QPushButton* cmdscore;
  QCheckBox* cmdmudo;
  tlista* lstqual;

  // The windows shown from here; the program sets them after creating them.
  TForm2* Form2 = nullptr;
  TForm3* Form3 = nullptr;

  int Tag = 0;  // 0: the next activation starts a match
  tpedradomino* pedraqual = nullptr;
  bool KeyPreview = true;

  edicao ed() const { return edicao_; }

  // A match at a server's table, heard from seat `assento`: the player's moves go out through envia; every server message is given to recebe in the order it came.
  void remoto(int assento, std::function<void(const QJsonObject&)> envia);
  void recebe(const QJsonObject& m);
  // After remoto(): the match as the table plays it; the window closes by itself once the
  // match's end has been said, with result 1, or 2 when the player closed it first, or 3 when
  // the table was lost (a message {"tipo":"perdida","motivo":"mesa"|"encerrada"} says so).
  tmesaremota* remota() const { return remota_; }

  void FormActivate();
  void FormCloseQuery();
  void FormKeyDown(QKeyEvent* e);
  bool FormKeyPress(QKeyEvent* e);  // true: the key is swallowed
  void domTerminateRodada();
  void domTerminatejogo();
  void cmdscoreClick();
  void cmdmudoClick();
  void lstqualClick();
  bool lstqualKeyPress(QKeyEvent* e);

  // Esc carries no command here.
  void reject() override {}

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void arruma();
  void mostrafoco(QWidget* w);
  void escolheponta(tpedradomino* t);
  void jogada(int ponta);
  // The end choice put away with no move: the turn it was for has gone.
  void cancelaescolha();
  void encerra(int resultado);

  edicao edicao_;
  tmesaremota* remota_ = nullptr;
  tguarda* guarda_;  // keys typed before "qual ponta?" began do not choose the end
  int resultado_ = 0;      // the modal result once the match is over
  bool fechando_ = false;  // the close handler is running
  bool fechada_ = false;   // closed while a turn was still unwinding
  // The earlier edition keeps no turn flag, so a key arriving inside a move's wait for the
  // voice would start a second move inside the first; this keeps it out.
  bool emjogada_ = false;
};
