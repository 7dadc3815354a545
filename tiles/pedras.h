#pragma once
// One domino tile on screen.
// Thread rule: UI thread only; the focus read-out is handed to the voice and never holds the
// thread, so the focus, the repaint and the keys that follow are handled at once.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "edicao.h"
#include "mplib.h"

class tpedradomino : public QWidget {
  Q_OBJECT
 public:
  explicit tpedradomino(QWidget* owner, edicao e = edicao::zumbar);

  bool Mute = false;                           // later edition only: the focus plays just the click
  std::function<void(tpedradomino*)> OnClick;  // the table binds it to repassaclique
  std::function<void(tpedradomino*)> OnNewclick;  // the table binds it to clicapedra
  std::function<void(tpedradomino*)> OnDblClick;  // raised by Enter in the later edition
  int dono = -1;  // -1 undealt, 0 on the table, 1..4 the seat that holds it
  // The hand holding it is the player's partner's (four in pairs), not an opponent's; the seat
  // sets it as the tile is dealt to it.
  bool doparceiro = false;

  bool vertical() const { return vertical_; }
  void setvertical(bool v);
  int valor1() const { return valor1_; }
  void setvalor1(int v) { valor1_ = v; }
  int valor2() const { return valor2_; }
  void setvalor2(int v) { valor2_ = v; }
  bool aberta() const { return aberta_; }
  void setaberta(bool a);
  edicao ed() const { return edicao_; }

  // A tab stop is walked by the Tab key; any tile still takes the focus when clicked.
  bool tabstop() const;
  void settabstop(bool t);
  // Gives the tile another parent and keeps it shown or hidden as it was: a Qt parent change
  // would hide it, and the hidden double blank of a three-player round must stay hidden.
  void mudapai(QWidget* pai);

  // Each drawing stores what it is given and asks for a paint; every paint shows the tile as
  // redesenha does, from its fields and the focus, with the focus mark while it is focused.
  void redesenha();
  void desenhavertical(int a, int b);
  void desenhahorizontal(int a, int b);
  void desenhaverso();
  void falavalores(int flag);
  void tocarecurso(const std::string& nome, int flag);
  void repassaclique(tpedradomino* sender);

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void desenha();

  edicao edicao_;
  bool vertical_ = true;
  int valor1_ = 0;
  int valor2_ = 0;
  bool aberta_ = false;
  bool montando_ = false;  // the focus read-out is being gathered
  std::vector<mplib::som> leitura_;
};

// The face-up tile of seat 1 that took the focus last, or none. The tile writes it; the table
// clears it at creation and at every shuffle and reads it on a mouse play.
extern tpedradomino* pedrafocada;
